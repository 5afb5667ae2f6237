// The text half of the read context: text objects and their matrices,
// font selection with encodings and ToUnicode maps, and showing text as
// text groups.
#include "io/pdf/PVVectorReadContext.h"

#include "io/pdf/PVPDFCMapTranslator.h"
#include "io/pdf/PVPDFTextEncodings.h"

#include "graphics/kinds/PVTextGroupGraphic.h"

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"

#include <algorithm>
#include <cmath>

using platform::AffineTransform;
using platform::Point;
using platform::TransformStruct;

namespace {

// Glyphs are laid out at the effective size within these, then scaled to
// it: the text engine gives no usable glyphs beyond the largest, nor exact
// ones at vanishing sizes.
constexpr double kSmallestLayoutSize = 0.5;

bool isInvertibleTransform(const TransformStruct& m)
{
  const double determinant = m.m11 * m.m22 - m.m12 * m.m21;
  return std::isfinite(determinant) && determinant != 0;
}

bool isFiniteTransform(const TransformStruct& m)
{
  return std::isfinite(m.m11) && std::isfinite(m.m12) && std::isfinite(m.m21) && std::isfinite(m.m22) &&
         std::isfinite(m.tX) && std::isfinite(m.tY);
}

// A BaseFont of a subset ("ABCDEF+Name") names the font after the plus.
std::string withoutSubsetPrefix(const std::string& baseFont)
{
  return baseFont.size() >= 7 && baseFont[6] == '+' ? baseFont.substr(7) : baseFont;
}

// The string encoding of a font's "Encoding" when no ToUnicode map reads
// its codes. Without an encoding, one-byte codes are StandardEncoding's.
unsigned encodingForFont(const platform::PDFObject& encoding)
{
  const std::optional<std::string> name = encoding.name();
  if (!name)
    return encoding.isNull() ? kPDFStandardStringEncoding : kISOLatin1StringEncoding;
  if (*name == "MacRomanEncoding")
    return kMacOSRomanStringEncoding;
  if (*name == "WinAnsiEncoding")
    return kWindowsLatin1StringEncoding;
  if (*name == "StandardEncoding")
    return kPDFStandardStringEncoding;
  if (*name == "Identity-H")
    return kUnicodeStringEncoding;
  return kISOLatin1StringEncoding;
}

// The installed font of that name, else (substituted) whichever serif the
// system's match for "Times" gives, as "Times Roman" resolves.
platform::FontMatch faceForFontName(const std::string& name, double size)
{
  if (std::optional<platform::Font> font = platform::Font::named(name, size))
    return {*font, false};
  return {platform::Font::matching("Times", size).font, true};
}

}  // namespace

void PVVectorReadContext::beginText()
{
  textMatrix_ = AffineTransform();
  textLineMatrix_ = AffineTransform();
}

void PVVectorReadContext::endText()
{
  if (textClippingPath_.elementCount() > 1) {
    if (currentState().clipPaths.size() < kMaxClipPaths)
      currentState().addClipPath(textClippingPath_);
    else
      hasUnreadableData_ = true;
  }
  textClippingPath_.removeAllPoints();
}

void PVVectorReadContext::setTextMatrix(const AffineTransform& matrix)
{
  textMatrix_ = matrix;
  textLineMatrix_ = matrix;
}

void PVVectorReadContext::translateTextPoint(Point offset)
{
  textMatrix_.prependTransform(AffineTransform::translation(offset.x, offset.y));
}

void PVVectorReadContext::translateLineMatrix(Point offset)
{
  textLineMatrix_.prependTransform(AffineTransform::translation(offset.x, offset.y));
  textMatrix_ = textLineMatrix_;
}

void PVVectorReadContext::selectFont(const std::string& resourceName, double size,
                                     const platform::PDFContentStream& stream)
{
  const platform::PDFObject font = stream.resource("Font", resourceName);
  const std::pair<int, int> fontID = font.objectID();
  if (const auto known = selectedFonts_.find(fontID); known != selectedFonts_.end()) {
    const SelectedFont& selected = known->second;
    if (selected.substituted)
      hasSubstitutedFonts_ = true;
    applyFont(selected.face, size, selected.encoding, selected.translator);
    return;
  }
  const std::string name = withoutSubsetPrefix(font.get("BaseFont").name().value_or(""));
  const platform::PDFObject encoding = font.get("Encoding");
  const bool twoByteCodes = encoding.name() == "Identity-H";

  // A ToUnicode map reads the codes whatever the encoding says.
  std::shared_ptr<PVPDFCMapTranslator> translator;
  if (const platform::PDFObject map = font.get("ToUnicode"); map.isStream()) {
    const auto key = std::pair{map.objectID(), twoByteCodes};
    if (const auto it = translators_.find(key); it != translators_.end() && key.first != std::pair{0, 0}) {
      translator = it->second;
    } else {
      const std::uint64_t maxBytes = std::min(kMaxCMapBytes, budget_ ? budget_->bytesLeft() : kMaxCMapBytes);
      const std::optional<platform::PDFObject::StreamData> data = map.streamData(maxBytes);
      if (data && data->format == platform::PDFObject::StreamFormat::Raw &&
          (!budget_ || budget_->chargeBytes(data->bytes.size())))
        translator = std::make_shared<PVPDFCMapTranslator>(
            std::string_view(reinterpret_cast<const char*>(data->bytes.data()), data->bytes.size()), twoByteCodes);
      if (!translator || translator->overBounds())
        hasUnreadableData_ = true;
      translators_[key] = translator;
    }
  }
  const unsigned stringEncoding = translator ? kUnicodeStringEncoding : encodingForFont(encoding);
  const platform::FontMatch match = faceForFontName(name, size);
  if (match.substituted)
    hasSubstitutedFonts_ = true;
  applyFont(match.font, size, stringEncoding, translator);
  // Fonts written into the page itself have no object to know them by.
  if (fontID != std::pair{0, 0})
    selectedFonts_.emplace(fontID, SelectedFont{match.font, match.substituted, stringEncoding, std::move(translator)});
}

void PVVectorReadContext::setFont(const std::string& fontName, double size, unsigned encoding,
                                  std::shared_ptr<PVPDFCMapTranslator> translator)
{
  const platform::FontMatch match = faceForFontName(fontName, size);
  if (match.substituted)
    hasSubstitutedFonts_ = true;
  applyFont(match.font, size, encoding, std::move(translator));
}

void PVVectorReadContext::applyFont(const platform::Font& face, double size, unsigned encoding,
                                    std::shared_ptr<PVPDFCMapTranslator> translator)
{
  PVVectorReadContextRecord& state = currentState();
  state.font = std::make_shared<const platform::Font>(face.withSize(size));
  state.fontSize = size;
  state.stringEncoding = encoding;
  state.cMapTranslator = std::move(translator);
}

std::u16string PVVectorReadContext::decodeString(const std::string& bytes)
{
  std::size_t length = bytes.size();
  if (length > kMaxShownStringBytes) {
    length = kMaxShownStringBytes;
    hasUnreadableData_ = true;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (PVPDFCMapTranslator* translator = currentState().cMapTranslator.get()) {
    std::u16string text = translator->stringFromBytes(data, length);
    if (translator->overBounds())
      hasUnreadableData_ = true;
    return text;
  }
  return decodePDFString({data, length}, currentState().stringEncoding);
}

void PVVectorReadContext::showText(const std::u16string& text)
{
  const PVVectorReadContextRecord& state = currentState();
  if (text.empty() || !state.font || !currentOpenGroup_ || conversionStopped())
    return;
  // Laying text out is the slowest work here: a code mapped to a long
  // text, or a long string shown by a form run many times, is stopped by
  // the count of characters before it is laid out.
  if (text.size() > limits_.laidOutCharacters - std::min(limits_.laidOutCharacters, charactersLaidOut_)) {
    stopConversion("more than " + countText(limits_.laidOutCharacters) + " characters of text would be laid out");
    return;
  }
  charactersLaidOut_ += text.size();
  // Text before "BT", at size 0 or under a singular CTM has no size or no
  // way back to user space: it is not shown and the pen stays.
  const TransformStruct& tm = textMatrix_.transformStruct();
  const double effectiveSize = std::fabs(state.fontSize) * std::hypot(tm.m21, tm.m22);
  const TransformStruct& ctm = state.ctm.transformStruct();
  if (!std::isfinite(effectiveSize) || effectiveSize == 0 || !isInvertibleTransform(ctm) ||
      !std::isfinite(state.horizontalScaling))
    return;

  const double layoutSize = std::clamp(effectiveSize, kSmallestLayoutSize, platform::Font::kMaxFontSize);
  // Laid-out lengths become text-space lengths by this factor.
  const double toTextSpace = state.fontSize / layoutSize;
  platform::TextAttributes attributes;
  attributes.font = state.font->withSize(layoutSize);
  // Character spacing is in text space, like the glyph advances.
  attributes.kern = state.characterSpacing / toTextSpace;
  const platform::AttributedString string = platform::AttributedString::fromUtf16(text, attributes);

  AffineTransform placement = AffineTransform::scaling(toTextSpace * state.horizontalScaling / 100, toTextSpace);
  // The rise lifts the baseline in text space.
  placement.appendTransform(AffineTransform::translation(0, state.textRise));
  placement.appendTransform(textMatrix_);
  placement.appendTransform(state.ctm);
  if (!isFiniteTransform(placement.transformStruct()))
    return;

  PVTextGroupGraphic::PDFTextState paint;
  if (state.fillColor)
    paint.fillColor = inDocumentSpace(*state.fillColor, state.fillAlpha);
  paint.fillAlpha = state.fillAlpha;
  paint.strokeColor = inDocumentSpace(state.strokeColor, state.strokeAlpha);
  paint.strokeAlpha = state.strokeAlpha;
  paint.lineWidth = xformedLineWidth();
  paint.blendMode = state.blendMode;
  paint.textRenderingMode = state.textRenderingMode;

  Point advance;
  // Past the path cap the outlines no longer join the clip.
  platform::BezierPath unusedClip;
  const bool clipHasRoom = static_cast<std::size_t>(textClippingPath_.elementCount()) < kMaxPathElements;
  if (!clipHasRoom && state.textRenderingMode >= 4)
    hasUnreadableData_ = true;
  // One long text takes long to lay out: it is given the time the scans
  // have left, and gives nothing when that runs out.
  std::shared_ptr<PVTextGroupGraphic> group = PVTextGroupGraphic::makeFromPDFText(
      string, placement, advance, clipHasRoom ? textClippingPath_ : unusedClip, true, paint, scanLimits_.deadline);
  if (!group && !hasTimeFor({}))
    return;

  // The advance comes back on the page; the text matrix moves in user space.
  AffineTransform linear(TransformStruct{ctm.m11, ctm.m12, ctm.m21, ctm.m22, 0, 0});
  linear.invert();
  const Point userAdvance = linear.transformPoint(advance);
  if (std::isfinite(userAdvance.x) && std::isfinite(userAdvance.y))
    textMatrix_.appendTransform(AffineTransform::translation(userAdvance.x, userAdvance.y));
  // The layout's advance ends at the last glyph; PDF spaces after it too.
  translateTextPoint({state.characterSpacing * state.horizontalScaling / 100, 0});

  if (group && state.textRenderingMode != 3 && state.textRenderingMode != 7)
    finishGraphic(group, kBytesPerGraphic + text.size() * kBytesPerCharacter);
}
