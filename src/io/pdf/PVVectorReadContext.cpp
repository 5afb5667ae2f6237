/*
 * Turns drawing operators into graphics: state calls change the top record of stateStack_,
 * painting calls build a graphic from that record, and finishGraphic() puts it into the innermost
 * open group. beginGroup() and endGroup() nest, and the outermost endGroup() hands back the
 * finished tree. Memory and graphics are charged as the work goes on; a refused charge or a passed
 * deadline is marked in scanLimits_ and stops the whole conversion, while a problem with one item
 * sets a flag and the rest goes on. clearAndResetContext() readies the context for the next
 * conversion.
 */
#include "io/pdf/PVVectorReadContext.h"

#include "io/pdf/PVPDFShading.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/images/Bitmap.h"
#include "platform/images/Image.h"
#include "platform/images/ImageDecoder.h"
#include "platform/values/CNumbers.h"

#include <algorithm>
#include <cmath>
#include <string>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

// The largest data one image stream may decode to.
constexpr std::uint64_t kMaxImageStreamBytes = std::uint64_t{1} << 30;

bool isFinitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Finite entries are not enough: 1e200 times 1e200 overflows, so the determinant is tested for
// being finite as well as for not being zero.
bool isUsableTransform(const platform::TransformStruct& m)
{
  for (double v : {m.m11, m.m12, m.m21, m.m22, m.tX, m.tY})
    if (!std::isfinite(v))
      return false;
  const double determinant = m.m11 * m.m22 - m.m12 * m.m21;
  return std::isfinite(determinant) && determinant != 0;
}

// The transform of a form's /Matrix, or nothing when it is not six finite
// numbers.
std::optional<AffineTransform> matrixOf(const platform::PDFObject& array)
{
  if (array.count() != 6)
    return std::nullopt;
  double v[6];
  for (std::size_t i = 0; i < 6; ++i) {
    const std::optional<double> n = array.at(i).number();
    if (!n)
      return std::nullopt;
    v[i] = *n;
  }
  return AffineTransform(platform::TransformStruct{v[0], v[1], v[2], v[3], v[4], v[5]});
}

// The array may name any two opposite corners: [10 20 4 8] gives the origin (4, 8) and a size of 6
// by 12.
std::optional<Rect> rectOf(const platform::PDFObject& array)
{
  if (array.count() != 4)
    return std::nullopt;
  double v[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<double> n = array.at(i).number();
    if (!n)
      return std::nullopt;
    v[i] = *n;
  }
  return Rect(std::min(v[0], v[2]), std::min(v[1], v[3]), std::fabs(v[2] - v[0]), std::fabs(v[3] - v[1]));
}

// Bytes of 1-bit rows, 1 for set bits, expanded to one 8-bit grey sample
// per pixel (the platform's bitmaps hold 8 or 16 bits a sample).
std::optional<platform::Bitmap> grayFromBits(std::span<const std::uint8_t> data, int width, int height)
{
  std::optional<platform::Bitmap> bitmap =
      platform::Bitmap::create(width, height, platform::ColorSpace::deviceGray(), false);
  if (!bitmap)
    return std::nullopt;
  // Each row starts on a whole byte: a width of 10 takes 2 bytes, and pixel 10 of a wider row is
  // bit 5 of the second byte, as the highest bit comes first. The size of the data is not checked
  // here; callers must have made sure that height rows are there.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = data.data() + static_cast<std::size_t>(y) * rowBytes;
    std::uint8_t* out = bitmap->mutableRow(y);
    for (int x = 0; x < width; ++x)
      out[x] = (in[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
  }
  return bitmap;
}

}  // namespace

PVVectorReadContext::PVVectorReadContext(platform::ColorSpacePtr documentColorSpace, ImageMatcher matcher)
    : documentColorSpace_(documentColorSpace ? std::move(documentColorSpace) : platform::ColorSpace::genericRGB()),
      matcher_(std::move(matcher))
{
  // The first record belongs to the page itself. restoreState() leaves it on the stack, so
  // currentState() has a record to refer to from here on.
  stateStack_.reserve(10);
  groupStack_.reserve(10);
  stateStack_.push_back(PVVectorReadContextRecord::vectorReadContextRecord());
  // The hook holds this object's address, so the context must stay where it was constructed.
  iccSpaces_.charge = [this](std::uint64_t bytes) { return chargeBytes(bytes); };
}

// --- Bounds of a conversion ---------------------------------------------------------

std::string PVVectorReadContext::countText(std::uint64_t count)
{
  std::string digits = std::to_string(count);
  // Works from the right, so that a comma put in does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567.
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, ",");
  return digits;
}

std::uint64_t PVVectorReadContext::pathBytes(const BezierPath& path)
{
  return static_cast<std::uint64_t>(path.elementCount()) * kBytesPerPathElement;
}

std::string PVVectorReadContext::secondsText() const
{
  const double seconds = budget_ ? budget_->limits().conversionSeconds : 0;
  // Whole seconds from 10 up, two significant digits below: 12.6 reads as 13 s and 0.25 as 0.25 s.
  if (seconds >= 10)
    return countText(static_cast<std::uint64_t>(std::lround(seconds))) + " s";
  return platform::formatC("%.2g s", seconds);
}

void PVVectorReadContext::stopConversion(const std::string& what)
{
  // The first reason stands for the conversion; what fails afterwards as a consequence adds none.
  // The search below also keeps a reason from being listed again when a later conversion stops for
  // the same cause.
  if (conversionStopped())
    return;
  scanLimits_.reached = platform::PDFScanLimits::Limit::Handler;
  std::string reason = "The PDF is too complex to convert: " + what + ".";
  if (std::find(stopReasons_.begin(), stopReasons_.end(), reason) == stopReasons_.end())
    stopReasons_.push_back(std::move(reason));
}

// Puts a limit the scanner ran into, or a deadline hasTimeFor() found too close, into words. True
// means that the conversion has stopped, whether just now or earlier.
bool PVVectorReadContext::stopAtScanLimit()
{
  using Limit = platform::PDFScanLimits::Limit;
  const Limit reached = scanLimits_.reached;
  std::string what;
  switch (reached) {
  case Limit::None:
    return false;
  case Limit::Handler:
    return true;  // its reason is noted
  case Limit::Operators:
    what = "it has more than " + countText(kMaxOperators) + " operators";
    break;
  case Limit::Operands:
    what = "it has more than " + countText(kMaxOperands) + " operands";
    break;
  case Limit::OperandRun:
    what = "more than " + countText(scanLimits_.maxOperandRun) + " operands come before one operator, or more than " +
           countText(scanLimits_.maxArrayElements) + " in one array";
    break;
  case Limit::ContentBytes:
    what = "its contents take more than " + countText(scanLimits_.maxContentBytes >> 20) + " MB";
    break;
  case Limit::Time:
    what = "converting it takes more than the " + secondsText() + " a conversion may take";
    break;
  }
  // Cleared before the call, since stopConversion() does nothing for a conversion it finds stopped
  // already. It then marks Handler, so asking again returns true without a second reason.
  scanLimits_.reached = Limit::None;
  stopConversion(what);
  return true;
}

bool PVVectorReadContext::hasTimeFor(std::chrono::steady_clock::duration step)
{
  if (conversionStopped())
    return false;
  // This looks ahead: with 3 s left, a step expected to take 4 s is refused before it begins.
  // Without a deadline the time is not limited.
  if (!scanLimits_.deadline || std::chrono::steady_clock::now() + step < *scanLimits_.deadline)
    return true;
  // Said in words by stopAtScanLimit(), as when the scans find it.
  scanLimits_.reached = platform::PDFScanLimits::Limit::Time;
  return false;
}

bool PVVectorReadContext::chargeBytes(std::uint64_t bytes)
{
  if (conversionStopped())
    return false;
  // Without a budget nothing is counted. With one, a refusal stops the whole conversion and not
  // just the item that asked.
  if (!budget_ || budget_->chargeBytes(bytes))
    return true;
  stopConversion("it would take more than the " + countText(budget_->limits().bytes >> 20) +
                 " MB of memory a conversion may take");
  return false;
}

// Accounts for a graphic and for the copies of the current clip paths it will carry. The two
// counters go up after the bytes are granted, so a refused graphic leaves them as they were.
bool PVVectorReadContext::chargeGraphic(std::uint64_t ownBytes, std::uint64_t clipCopies)
{
  if (conversionStopped())
    return false;
  if (graphicsMade_ >= kMaxGraphics) {
    stopConversion("it would make more than " + countText(kMaxGraphics) + " graphics");
    return false;
  }
  std::uint64_t clipElements = 0;
  for (const auto& clipPath : currentState().clipPaths)
    clipElements += static_cast<std::uint64_t>(clipPath->elementCount());
  // The inner minimum keeps the unsigned subtraction from wrapping when the limit is lower than
  // what has been copied already.
  const std::uint64_t left = limits_.copiedClipElements - std::min(limits_.copiedClipElements, clipElementsCopied_);
  // Compared by division: the product may pass what 64 bits hold.
  if (clipElements > 0 && clipCopies > left / clipElements) {
    stopConversion("more than " + countText(limits_.copiedClipElements) + " clip elements would be copied");
    return false;
  }
  clipElements *= clipCopies;
  if (!chargeBytes(ownBytes + clipElements * kBytesPerPathElement))
    return false;
  clipElementsCopied_ += clipElements;
  ++graphicsMade_;
  return true;
}

// --- Groups ---------------------------------------------------------------------

void PVVectorReadContext::beginGroup()
{
  // Opened all the same when refused: the scan that stops ends it.
  chargeBytes(kBytesPerGraphic);
  // currentOpenGroup_ is the same group as the top of groupStack_; whatever changes one has to
  // change the other.
  currentOpenGroup_ = PVGroupGraphic::make();
  groupStack_.push_back(currentOpenGroup_);
}

// Only the outermost group is returned. An inner one is added to its parent, and the null result
// then means that groups are still open; with no group open the result is null too.
std::shared_ptr<PVGroupGraphic> PVVectorReadContext::endGroup()
{
  if (groupStack_.empty())
    return nullptr;
  std::shared_ptr<PVGroupGraphic> closed = std::move(groupStack_.back());
  groupStack_.pop_back();
  if (!groupStack_.empty()) {
    currentOpenGroup_ = groupStack_.back();
    currentOpenGroup_->addGraphic(closed);
    return nullptr;
  }
  currentOpenGroup_ = nullptr;
  // Done once, on the outermost group, because its members move with it. A crop box whose corner
  // is at (20, 30) shifts the graphics by (-20, -30).
  if (cropBox_.minX() != 0 || cropBox_.minY() != 0)
    closed->xformMe(AffineTransform::translation(-cropBox_.minX(), -cropBox_.minY()),
                    kXformTranslateAndResetBounds + kXformScalesLineWidths);
  return closed;
}

void PVVectorReadContext::beginTransparencyGroup()
{
  PVVectorReadContextRecord& state = currentState();
  beginGroup();
  // The group takes over the blend mode and opacity, and the state starts afresh for its members.
  // At an opacity of 0.5 they would otherwise be drawn at 0.5 inside a group at 0.5, which shows
  // as 0.25.
  currentOpenGroup_->setBlendMode(state.blendMode);
  currentOpenGroup_->setAlpha(state.fillAlpha);
  transparencySlots_.push_back({state.fillAlpha, state.strokeAlpha, state.blendMode});
  state.fillAlpha = 1;
  state.strokeAlpha = 1;
  state.blendMode = 0;
}

void PVVectorReadContext::endTransparencyGroup()
{
  endGroup();
  if (transparencySlots_.empty())
    return;
  // Each group keeps its own slot: an inner group must not lose the outer
  // one's values.
  const TransparencySlot slot = transparencySlots_.back();
  transparencySlots_.pop_back();
  PVVectorReadContextRecord& state = currentState();
  state.fillAlpha = slot.fillAlpha;
  state.strokeAlpha = slot.strokeAlpha;
  state.blendMode = slot.blendMode;
}

// Clears what belongs to one conversion. The stop reasons and the flags for unreadable data and
// unsupported images are left alone, so that problems from earlier conversions can still be
// reported.
void PVVectorReadContext::clearAndResetContext()
{
  stateStack_.clear();
  // Pushed back at once, as currentState() needs a record on the stack.
  stateStack_.push_back(PVVectorReadContextRecord::vectorReadContextRecord());
  currentOpenGroup_ = nullptr;
  groupStack_.clear();
  transparencySlots_.clear();
  formChain_.clear();
  skippedSaves_ = 0;
  stateFloor_ = 0;
  formRuns_ = 0;
  graphicsMade_ = 0;
  clipElementsCopied_ = 0;
  charactersLaidOut_ = 0;
  newDashNames_ = 0;
  scanLimits_.reached = platform::PDFScanLimits::Limit::None;
  currentPath_.removeAllPoints();
  currentPathClosed_ = false;
  textMatrix_ = AffineTransform(platform::TransformStruct{0, 0, 0, 0, 0, 0});
  textLineMatrix_ = textMatrix_;
  textClippingPath_.removeAllPoints();
  translators_.clear();
  selectedFonts_.clear();
  // These gradients are found by object ID, and an ID means something else in the next PDF, so
  // none may outlive its conversion. The same goes for the colour spaces kept by stream.
  shadingGradients_.clear();
  iccSpaces_.byStream.clear();
}

// --- State ------------------------------------------------------------------------

void PVVectorReadContext::saveState()
{
  if (stateStack_.size() >= kMaxStateDepth) {
    // Counted, so that its "Q" pops nothing saved before it.
    ++skippedSaves_;
    hasUnreadableData_ = true;
    return;
  }
  stateStack_.push_back(currentState().copy());
}

// Saves that were skipped are the innermost ones, so their restores come first and are used up
// before anything is popped. With stateFloor_ at 4, a restore at a depth of 4 does nothing, and
// one at 5 pops.
void PVVectorReadContext::restoreState()
{
  if (skippedSaves_ > 0) {
    --skippedSaves_;
    return;
  }
  // Nor may a form's "Q" take back what was saved before the form.
  if (stateStack_.size() > std::max<std::size_t>(1, stateFloor_))
    stateStack_.pop_back();
}

void PVVectorReadContext::concatenateTransform(const AffineTransform& transform)
{
  if (!isUsableTransform(transform.transformStruct()))
    return;
  AffineTransform ctm = currentState().ctm;
  ctm.prependTransform(transform);
  // Two usable transforms can have an unusable product: scaling by 1e-100 twice gives a
  // determinant that underflows to 0. The old transform then stays in force.
  if (isUsableTransform(ctm.transformStruct()))
    currentState().ctm = ctm;
}

void PVVectorReadContext::setGradientFill(std::shared_ptr<PVGradientFill> gradient)
{
  // A gradient replaces the plain colour. A null one leaves the colour in place, so clearing the
  // gradient does not take away a fill colour set before.
  if (gradient)
    currentState().fillColor.reset();
  currentState().gradientFill = std::move(gradient);
}

void PVVectorReadContext::setFillUnsupportedColor()
{
  currentState().fillColor = platform::Color::calibratedRGB(0, 0, 0, 0.25);
}

void PVVectorReadContext::setStrokeUnsupportedColor()
{
  currentState().strokeColor = platform::Color::calibratedRGB(0, 0, 0, 0.25);
}

void PVVectorReadContext::setLineDashName(const std::string& name)
{
  // Names go into the settings' shared dash manager and stay there after the conversion, hence the
  // bound on new ones. Names it knows already cost nothing, and past the bound the line is drawn
  // solid.
  if (PVLineDashManager* dashes = PVSettingsHub::shared().lineDashManager(); dashes && !dashes->lineDashNamed(name)) {
    if (newDashNames_ >= kMaxNewDashNames) {
      hasUnreadableData_ = true;
      currentState().lineDashName.reset();
      return;
    }
    // A name the manager refuses (a pattern of more lengths than it
    // takes) draws solid, and is not kept: every graphic would carry a
    // copy of it. "0 " is no pattern either, but short and harmless.
    if (dashes->addLineDashWithName(name).empty()) {
      currentState().lineDashName.reset();
      if (name != "0 ")
        return;
    } else {
      ++newDashNames_;
    }
  }
  currentState().lineDashName = name;
}

// --- Path construction ------------------------------------------------------------

bool PVVectorReadContext::pathHasRoom()
{
  // At the bound the path stops growing but is still painted with what it has, and the data is
  // noted as unreadable.
  if (static_cast<std::size_t>(currentPath_.elementCount()) < kMaxPathElements)
    return true;
  hasUnreadableData_ = true;
  return false;
}

void PVVectorReadContext::moveToPoint(Point p)
{
  if (isFinitePoint(p) && pathHasRoom())
    currentPath_.moveTo(p);
}

void PVVectorReadContext::lineToPoint(Point p)
{
  // A segment needs a point to start from, so one that comes before the first move is left out.
  if (currentPath_.isEmpty())
    return;
  if (isFinitePoint(p) && pathHasRoom())
    currentPath_.lineTo(p);
}

void PVVectorReadContext::curveToPoint(Point end, Point control1, Point control2)
{
  if (currentPath_.isEmpty())
    return;
  if (isFinitePoint(end) && isFinitePoint(control1) && isFinitePoint(control2) && pathHasRoom())
    currentPath_.curveTo(end, control1, control2);
}

void PVVectorReadContext::curveToPointRepeatInitial(Point end, Point control2)
{
  // The operator v uses the current point as first control point. An empty path has no such point,
  // so this is tested before it is asked for.
  if (currentPath_.isEmpty())
    return;
  curveToPoint(end, currentPath_.currentPoint(), control2);
}

void PVVectorReadContext::curveToPointRepeatFinal(Point end, Point control1)
{
  // The operator y lets the end point serve as second control point; curveToPoint() makes the
  // checks.
  curveToPoint(end, control1, end);
}

void PVVectorReadContext::closePath()
{
  if (currentPath_.isEmpty() || !pathHasRoom())
    return;
  currentPath_.closePath();
  // The flag is for the whole path: one closed subpath or rectangle sets it, and it holds until
  // clearPath().
  currentPathClosed_ = true;
}

void PVVectorReadContext::appendRectToPath(const Rect& rect)
{
  if (!isFinitePoint(rect.origin) || !std::isfinite(rect.width()) || !std::isfinite(rect.height()) ||
      !pathHasRoom())
    return;
  currentPath_.appendRect(rect);
  currentPathClosed_ = true;
}

void PVVectorReadContext::clearPath()
{
  currentPath_.removeAllPoints();
  currentPathClosed_ = false;
}

// --- Painting and clipping ----------------------------------------------------------

double PVVectorReadContext::xformedLineWidth() const
{
  const platform::TransformStruct& m = currentState().ctm.transformStruct();
  // The mean of the lengths to which the two unit vectors are stretched: a width of 3 under a
  // scale of 2 by 4 becomes 3 * (2 + 4) / 2 = 9. A rotation alone leaves the width unchanged.
  const double width = currentState().lineWidth * (std::hypot(m.m11, m.m12) + std::hypot(m.m21, m.m22)) / 2;
  return std::isfinite(width) ? width : 1;
}

platform::Color PVVectorReadContext::inDocumentSpace(const platform::Color& color, double alpha) const
{
  // Colours the operators set are opaque, so this is the alpha the "ca" or
  // "CA" gives; the colour of an unsupported space keeps its own 0.25.
  const platform::Color withAlpha = color.withAlphaComponent(color.alphaComponent() * alpha);
  // A colour that cannot be converted is kept in its own space, with the alpha applied.
  return withAlpha.colorUsingColorSpace(documentColorSpace_).value_or(withAlpha);
}

// Builds one graphic from the path and the current record. Whatever comes of it, the path is
// cleared at the end, as a PDF painting operator ends its path; otherwise the next operator would
// paint the old segments again.
void PVVectorReadContext::paintPath(bool fill, bool stroke, platform::WindingRule rule)
{
  const PVVectorReadContextRecord& state = currentState();
  if (!currentPath_.isEmpty()) {
    PVPathGraphic::Attributes attributes;
    // The path is kept in the coordinates of the operators and meets the transform here. The line
    // width is a plain number the path's transform does not reach, so it is scaled separately
    // below.
    attributes.path = currentPath_.transformed(state.ctm);
    attributes.path.setWindingRule(rule);
    if (fill && state.fillColor)
      attributes.fillColor = inDocumentSpace(*state.fillColor, state.fillAlpha);
    if (fill)
      attributes.specialFill = state.gradientFill;
    if (stroke)
      attributes.strokeColor = inDocumentSpace(state.strokeColor, state.strokeAlpha);
    attributes.isClosed = currentPathClosed_;
    attributes.lineWidth = xformedLineWidth();
    attributes.lineCapStyle = state.lineCapStyle;
    attributes.lineJoinStyle = state.lineJoinStyle;
    attributes.lineDashName = state.lineDashName;
    attributes.blendMode = state.blendMode;
    // The opacities for fill and stroke are in the colours already; an alpha here as well would
    // apply them twice.
    attributes.alpha = 1;
    attributes.isNonColorway = true;
    // A fill can come with neither colour nor gradient, for example after a gradient was cleared.
    // It would show nothing, so no graphic is made or charged.
    if (attributes.fillColor || attributes.specialFill || attributes.strokeColor) {
      const std::uint64_t bytes = kBytesPerGraphic + pathBytes(attributes.path) +
                                  (attributes.lineDashName ? attributes.lineDashName->size() * 2 : 0);
      // Charged before the graphic is made, so that a graphic past the
      // bounds takes nothing.
      if (chargeGraphic(bytes))
        finishGraphic(PVPathGraphic::make(attributes), 0);
    }
  }
  clearPath();
}

void PVVectorReadContext::fillPath(platform::WindingRule rule) { paintPath(true, false, rule); }

void PVVectorReadContext::strokePath() { paintPath(false, true, platform::WindingRule::NonZero); }

void PVVectorReadContext::fillAndStrokePath(platform::WindingRule rule) { paintPath(true, true, rule); }

void PVVectorReadContext::clip(platform::WindingRule rule)
{
  if (currentState().clipPaths.size() >= kMaxClipPaths) {
    hasUnreadableData_ = true;
    return;
  }
  // Stored in page coordinates, so that a later change of the transform does not move the clip.
  // The path under construction stays, as a painting operator may still need it.
  BezierPath path = currentPath_.transformed(currentState().ctm);
  path.setWindingRule(rule);
  currentState().addClipPath(std::move(path));
}

// Changes the gradient it is given, so the caller must pass one that nobody else uses;
// gradientOfShading() returns such a one.
void PVVectorReadContext::shadeRegion(std::shared_ptr<PVGradientFill> gradient)
{
  const PVVectorReadContextRecord& state = currentState();
  if (gradient)
    gradient->xformMe(state.ctm);
  PVPathGraphic::Attributes attributes;
  // The operator sh paints everything inside the clip, so the rectangle covers the crop box and
  // the clips that finishGraphic() adds cut it to shape.
  attributes.path = BezierPath::withRect(cropBox_);
  attributes.specialFill = std::move(gradient);
  attributes.isClosed = true;
  attributes.lineWidth = 0;
  attributes.lineCapStyle = state.lineCapStyle;
  attributes.lineJoinStyle = state.lineJoinStyle;
  attributes.blendMode = state.blendMode;
  attributes.alpha = 1;
  attributes.isNonColorway = true;
  if (chargeGraphic(kBytesPerGraphic + pathBytes(attributes.path)))
    finishGraphic(PVPathGraphic::make(attributes), 0);
}

std::shared_ptr<PVGradientFill> PVVectorReadContext::gradientOfShading(const platform::PDFObject& shading)
{
  const std::pair<int, int> id = shading.objectID();
  // A shading written in place has no object ID. Two of them would share one entry in the map, so
  // they are converted each time.
  if (id == std::pair{0, 0})
    return gradientFillFromPDFShading(shading, documentColorSpace_);
  auto it = shadingGradients_.find(id);
  // A failed conversion is stored as null, so it is not tried again. Callers get a copy, because
  // shadeRegion() transforms the gradient and would spoil the stored one for the next use.
  if (it == shadingGradients_.end())
    it = shadingGradients_.emplace(id, gradientFillFromPDFShading(shading, documentColorSpace_)).first;
  return it->second ? std::make_shared<PVGradientFill>(*it->second) : nullptr;
}

// Counts the graphics inside a group at any depth, since each carries its own copy of the clips:
// two paths beside a group of three give 5. An empty group counts as 1.
std::uint64_t PVVectorReadContext::clipCopiesOf(const PVGraphic& graphic)
{
  const auto* group = dynamic_cast<const PVGroupGraphic*>(&graphic);
  if (!group)
    return 1;
  std::uint64_t copies = 0;
  for (const std::shared_ptr<PVGraphic>& member : group->graphics())
    copies += clipCopiesOf(*member);
  return std::max<std::uint64_t>(copies, 1);
}

void PVVectorReadContext::finishGraphic(const std::shared_ptr<PVGraphic>& graphic, std::uint64_t ownBytes)
{
  // With no group open there is nowhere to put the graphic, and it is dropped without a charge.
  if (!graphic || !currentOpenGroup_)
    return;
  // Those charged before they were made pass 0.
  if (ownBytes > 0 && !chargeGraphic(ownBytes, clipCopiesOf(*graphic)))
    return;
  // A dropped graphic leaves the registry as it goes: its entry is weak.
  if (!intersectsRect(graphic->totalBbox(), cropBox_))
    return;
  // Each clip makes the graphic measure itself again under all its clips
  // so far, so each takes longer than the one before: the next is not
  // begun when the time the last one took would pass the deadline.
  auto last = std::chrono::steady_clock::now();
  // Forecasts the next clip by the time since the previous call: if the last one took 0.2 s and
  // 0.1 s is left, the answer is no. The exchange starts the clock for the next round.
  const auto keepGoing = [this, &last] {
    const auto now = std::chrono::steady_clock::now();
    return hasTimeFor(now - std::exchange(last, now));
  };
  // On a false result the graphic is left out of the group, since with part of its clips it would
  // show areas that should be hidden.
  if (!graphic->addClips(currentState().clipPaths, keepGoing))
    return;
  currentOpenGroup_->addGraphic(graphic);
}

// --- Forms ----------------------------------------------------------------------------

void PVVectorReadContext::drawForm(const platform::PDFObject& form, const platform::PDFContentStream& parent,
                                   const platform::PDFOperatorTable& table)
{
  const std::pair<int, int> id = form.objectID();
  // Three bounds: on nesting, on runs in total, and against a form that draws itself through
  // others. The total is needed as well as the depth: a form drawing a second one 100 times, which
  // draws a third 100 times, gives 10,000 runs at a depth of three.
  if (formChain_.size() >= kMaxFormDepth || formRuns_ >= kMaxFormRuns ||
      (id != std::pair<int, int>(0, 0) && std::find(formChain_.begin(), formChain_.end(), id) != formChain_.end())) {
    hasUnreadableData_ = true;
    return;
  }
  formChain_.push_back(id);
  ++formRuns_;
  // The path under construction is not the form's to paint.
  BezierPath outerPath;
  std::swap(outerPath, currentPath_);
  const bool outerClosed = std::exchange(currentPathClosed_, false);

  // A form's unbalanced "q" and "Q" stay inside it.
  const std::size_t entryDepth = stateDepth();
  const std::size_t entrySkippedSaves = skippedSaves_;
  const std::size_t entryFloor = stateFloor_;
  saveState();
  // The floor is set after the save, so the form's own record is protected too: entered at depth
  // 3, the form works at 4, and its surplus restores pop nothing.
  stateFloor_ = stateDepth();
  if (const std::optional<AffineTransform> matrix = matrixOf(form.get("Matrix")))
    concatenateTransform(*matrix);
  // The box is given in the form's coordinates, so it must be transformed after the form's matrix
  // has joined the current transform. A malformed box adds no clip.
  if (const std::optional<Rect> box = rectOf(form.get("BBox")))
    currentState().addClipPath(BezierPath::withRect(*box).transformed(currentState().ctm));
  const bool transparency = form.get("Group").get("S").name() == "Transparency";
  if (transparency)
    beginTransparencyGroup();
  beginGroup();
  platform::PDFScanner scanner(platform::PDFContentStream::forForm(form, parent), table, this);
  // A limit reached ends the page's scan too, and stops the conversion.
  if (scanner.scan(scanLimits_) != platform::PDFScanResult::Finished && !conversionStopped())
    hasUnreadableData_ = true;
  endGroup();
  // Closed in the reverse order of opening, and before the records are popped, because the saved
  // opacities go back into the current one.
  if (transparency)
    endTransparencyGroup();
  // Popped directly: restoreState() would stop at the form's floor and use up skipped saves first.
  while (stateDepth() > entryDepth)
    stateStack_.pop_back();
  skippedSaves_ = entrySkippedSaves;
  stateFloor_ = entryFloor;

  currentPath_ = std::move(outerPath);
  currentPathClosed_ = outerClosed;
  formChain_.pop_back();
}

// --- Images ---------------------------------------------------------------------------

bool PVVectorReadContext::chargeImage(std::uint64_t bytes)
{
  return chargeBytes(bytes);
}

// Checks the image's dictionary, decodes its data within the byte bounds, and hands it to
// stencilWithData() or imageWithData(). An image that cannot be converted sets the unsupported
// flag and leaves no graphic.
void PVVectorReadContext::drawImage(const platform::PDFObject& image)
{
  const std::optional<long long> width = image.get("Width").integer();
  const std::optional<long long> height = image.get("Height").integer();
  std::optional<long long> bits = image.get("BitsPerComponent").integer();
  // An image mask may leave out its depth, which can only be 1.
  if (!bits && !image.get("ImageMask").isNull())
    bits = 1;
  // Each side is tested alone first, so that absurdly large sides do not reach the multiplication.
  if (!width || !height || !bits || *width <= 0 || *height <= 0 ||
      static_cast<std::uint64_t>(*width) > kMaxImagePixels || static_cast<std::uint64_t>(*height) > kMaxImagePixels ||
      static_cast<std::uint64_t>(*width) * static_cast<std::uint64_t>(*height) > kMaxImagePixels) {
    hasUnsupportedImage_ = true;
    return;
  }
  PVVRColorSpacePtr space;
  const platform::PDFObject spaceObject = image.get("ColorSpace");
  if (const std::optional<std::string> name = spaceObject.name())
    space = colorSpaceNamed(*name, nullptr);
  else if (spaceObject.isArray())
    space = colorSpaceOfArray(spaceObject);

  // The decoder gets the smaller of the fixed bound and what the budget has left, because a small
  // compressed stream can unpack to far more than may be held.
  const std::uint64_t maxBytes = std::min(kMaxImageStreamBytes, budget_ ? budget_->bytesLeft() : kMaxImageStreamBytes);
  // One bit per pixel without a colour space is a stencil: the bits say where to paint, and the
  // current fill colour says with what.
  if (!space && *bits == 1) {
    std::optional<platform::PDFObject::StreamData> data = image.streamData(maxBytes);
    if (!data || data->format != platform::PDFObject::StreamFormat::Raw || !chargeImage(data->bytes.size())) {
      hasUnsupportedImage_ = true;
      return;
    }
    stencilWithData(data->bytes, *width, *height);
    return;
  }
  bool convertible = (*bits == 1 || *bits == 8) && space && space->type() != PVVRColorSpace::kUnsupported &&
                     space->type() != PVVRColorSpace::kPattern;
  std::optional<std::vector<std::uint8_t>> maskData;
  bool invertMask = false;
  const platform::PDFObject smask = image.get("SMask");
  if (convertible && smask.isStream()) {
    const platform::PDFObject decode = smask.get("Decode");
    const std::optional<double> d0 = decode.at(0).number(), d1 = decode.at(1).number();
    // A Decode of [1 0] turns the mask's meaning round. A missing or incomplete one counts as the
    // normal direction.
    invertMask = d0 && d1 && *d0 > *d1;
    // The mask must match the image pixel for pixel, as both are read with the same index. One
    // that does not fit makes the image unsupported instead of letting it show without its
    // transparency.
    convertible = smask.get("BitsPerComponent").integer() == 8 && smask.get("Width").integer() == width &&
                  smask.get("Height").integer() == height;
    std::optional<platform::PDFObject::StreamData> data;
    if (convertible)
      data = smask.streamData(maxBytes);
    convertible = data && data->format == platform::PDFObject::StreamFormat::Raw && chargeImage(data->bytes.size());
    if (convertible)
      maskData = std::move(data->bytes);
  }
  std::optional<platform::PDFObject::StreamData> data;
  if (convertible)
    data = image.streamData(maxBytes);
  // Unconvertible images arrive here without data, so this one test covers them, failed decoding
  // and a refused charge.
  if (!data || !chargeImage(data->bytes.size())) {
    hasUnsupportedImage_ = true;
    return;
  }
  imageWithData(data->bytes, *width, *height, *bits, data->format != platform::PDFObject::StreamFormat::Raw, *space,
                maskData ? &*maskData : nullptr, invertMask);
}

// Takes JPEG data through the decoder, one-bit data through grayFromBits(), and copies eight-bit
// samples itself. Each way ends in an image or in nothing, and the common part below reports the
// failure or places the graphic.
void PVVectorReadContext::imageWithData(std::span<const std::uint8_t> data, std::int64_t width, std::int64_t height,
                                        std::int64_t bitsPerComponent, bool isJpeg, const PVVRColorSpace& colorSpace,
                                        const std::vector<std::uint8_t>* smaskData, bool invertMask)
{
  if (bitsPerComponent != 1 && bitsPerComponent != 8)
    return;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::optional<platform::Bitmap> bitmap;
  std::optional<platform::Image> image;
  if (isJpeg) {
    platform::ImageDecodeResult decoded = platform::decodeImageData(data);
    if (decoded.ok())
      image = std::move(decoded.value());
  } else if (bitsPerComponent == 1) {
    // Data too short for its rows makes no bitmap, since the reading loop would run past the end.
    if (data.size() >= (w + 7) / 8 * h)
      bitmap = grayFromBits(data, static_cast<int>(width), static_cast<int>(height));
  } else {
    const std::int64_t n = colorSpace.numComponents();
    const platform::ColorSpacePtr space = colorSpace.imageColorSpace();
    // Other counts have no image space here: nothing is made for them.
    if ((n == 1 || n == 3 || n == 4) && space && data.size() >= w * h * static_cast<std::size_t>(n) &&
        (!smaskData || smaskData->size() >= w * h))
      bitmap = platform::Bitmap::create(static_cast<int>(width), static_cast<int>(height), space, smaskData != nullptr);
    if (bitmap) {
      // With a mask, alpha follows the colour samples: for RGB, pixel 5 takes samples 20 to 22 and
      // its alpha goes to 23.
      const std::size_t samples = static_cast<std::size_t>(n) + (smaskData ? 1 : 0);
      for (std::size_t y = 0; y < h; ++y) {
        std::uint8_t* out = bitmap->mutableRow(static_cast<int>(y));
        const std::uint8_t* in = data.data() + y * w * static_cast<std::size_t>(n);
        for (std::size_t x = 0; x < w; ++x) {
          std::copy_n(in + x * static_cast<std::size_t>(n), n, out + x * samples);
          if (smaskData) {
            const std::uint8_t m = (*smaskData)[y * w + x];
            // The platform's bitmaps keep alpha straight, unmultiplied.
            out[x * samples + static_cast<std::size_t>(n)] = invertMask ? static_cast<std::uint8_t>(255 - m) : m;
          }
        }
      }
    }
  }
  if (bitmap) {
    if (!colorSpace.profileData().empty())
      bitmap->assignProfileData(colorSpace.profileData());
    image = platform::Image::withBitmap(std::move(*bitmap));
  }
  if (!image) {
    hasUnsupportedImage_ = true;
    return;
  }
  if (matcher_)
    image = matcher_(*image, documentColorSpace_);
  std::shared_ptr<PVFullColorBitmapGraphic> graphic = PVFullColorBitmapGraphic::withImage(std::move(*image));
  if (!graphic) {
    hasUnsupportedImage_ = true;
    return;
  }
  placeImageGraphic(graphic, width, height);
}

void PVVectorReadContext::stencilWithData(std::span<const std::uint8_t> data, std::int64_t width, std::int64_t height)
{
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::optional<platform::Bitmap> bitmap;
  if (data.size() >= (w + 7) / 8 * h)
    bitmap = grayFromBits(data, static_cast<int>(width), static_cast<int>(height));
  if (!bitmap) {
    hasUnsupportedImage_ = true;
    return;
  }
  const PVVectorReadContextRecord& state = currentState();
  // While a gradient is the fill there is no plain colour, and the stencil is painted black.
  const platform::Color fill =
      inDocumentSpace(state.fillColor.value_or(platform::Color::calibratedRGB(0, 0, 0)), state.fillAlpha);
  std::shared_ptr<PVOneColorBitmapGraphic> graphic =
      PVOneColorBitmapGraphic::withImage(platform::Image::withBitmap(std::move(*bitmap)), fill, true);
  if (!graphic) {
    hasUnsupportedImage_ = true;
    return;
  }
  placeImageGraphic(graphic, width, height);
}

void PVVectorReadContext::placeImageGraphic(const std::shared_ptr<PVGraphic>& graphic, std::int64_t width,
                                            std::int64_t height)
{
  // PDF draws an image into the unit square, while the graphic measures itself in pixels, so the
  // axes are divided by width and height. A 400 by 50 image under a scale of 200 by 100 gets
  // factors 0.5 and 2, which puts its far corner (400, 50) at (200, 100). Neither side may be
  // zero; drawImage() has refused those.
  platform::TransformStruct m = currentState().ctm.transformStruct();
  m.m11 /= static_cast<double>(width);
  m.m12 /= static_cast<double>(width);
  m.m21 /= static_cast<double>(height);
  m.m22 /= static_cast<double>(height);
  graphic->xformMe(AffineTransform(m), 0);
  graphic->setBlendMode(currentState().blendMode);
  // Its pixels were charged as they were decoded.
  finishGraphic(graphic, kBytesPerGraphic);
}

// --- Colour spaces --------------------------------------------------------------------

PVVRColorSpacePtr PVVectorReadContext::colorSpaceNamed(const std::string& name,
                                                       const platform::PDFContentStream* stream)
{
  // iccSpaces_ goes along here and below, so that what is read for ICC spaces can be charged to
  // this conversion through its hook.
  return colorSpaceFromPDFName(name, stream, &iccSpaces_);
}

PVVRColorSpacePtr PVVectorReadContext::colorSpaceOfArray(const platform::PDFObject& array)
{
  return colorSpaceFromPDFArray(array, &iccSpaces_);
}
