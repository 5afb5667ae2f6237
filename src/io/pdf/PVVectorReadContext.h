#pragma once
// The state of one PDF page being turned into graphics: the stack of
// graphics-state records, the path under construction, the open groups
// and the problems met. The operator handlers (PVPDFOperatorTable) call it;
// every painting operator ends in one graphic, clipped by the clips in
// effect and added to the innermost open group, unless it lies outside the
// page's crop box.
//
// A hostile file cannot make it run away: forms nest at most kMaxFormDepth
// deep and never through themselves, path elements, clips, saved levels
// and new dash names are capped; past such a cap the rest is skipped and a
// problem flag says so. Each of those caps holds alone, but their product
// does not: a clip of many elements copied into each of many graphics, a
// long text drawn again and again by a form. So what the conversion makes
// is bounded as a whole: each graphic is charged to the read budget with
// the clips copied into it before it is made, the clip elements copied and
// the characters laid out are counted, and the scans end at the budget's
// time. Past one of these the conversion stops, with the reason.

#include "io/pdf/PVVectorReadContextRecord.h"

#include "platform/color/ColorSpace.h"
#include "platform/pdf/PDFContentScanner.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/values/Geometry.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <span>
#include <utility>
#include <vector>

class PVGraphic;
class PVGroupGraphic;

namespace platform {
class Image;
}

class PVVectorReadContext {
public:
  static constexpr std::size_t kMaxFormDepth = 32;
  // Forms that each draw the next twice stand for 2^depth runs in a few
  // lines.
  static constexpr std::uint64_t kMaxFormRuns = 100000;
  static constexpr std::uint64_t kMaxOperators = 5000000;
  // Operands of every operator, array elements included.
  static constexpr std::uint64_t kMaxOperands = 50000000;
  static constexpr std::uint64_t kMaxGraphics = 1000000;
  static constexpr std::size_t kMaxPathElements = 1000000;
  static constexpr std::size_t kMaxClipPaths = 1000;
  static constexpr std::size_t kMaxStateDepth = 1000;
  static constexpr std::size_t kMaxNewDashNames = 32;
  static constexpr std::uint64_t kMaxImagePixels = std::uint64_t{256} << 20;
  static constexpr std::size_t kMaxShownStringBytes = 65536;
  // The largest ToUnicode map read.
  static constexpr std::uint64_t kMaxCMapBytes = std::uint64_t{64} << 20;

  // What one conversion may make in all.
  struct Limits {
    // Clip path elements copied into the graphics made.
    std::uint64_t copiedClipElements = 10000000;
    // Characters of text laid out.
    std::uint64_t laidOutCharacters = 1000000;
  };

  // Colour-matches a decoded image to the document.
  using ImageMatcher = std::function<platform::Image(const platform::Image&, const platform::ColorSpacePtr&)>;

  PVVectorReadContext(platform::ColorSpacePtr documentColorSpace, ImageMatcher matcher);
  // Its colour-space cache charges it by address.
  PVVectorReadContext(const PVVectorReadContext&) = delete;
  PVVectorReadContext& operator=(const PVVectorReadContext&) = delete;

  const platform::ColorSpacePtr& documentColorSpace() const { return documentColorSpace_; }
  void setReadBudget(platform::ReadBudget* budget) { budget_ = budget; }
  platform::ReadBudget* readBudget() const { return budget_; }
  platform::PDFScanLimits& scanLimits() { return scanLimits_; }
  void setLimits(const Limits& limits) { limits_ = limits; }
  const Limits& limits() const { return limits_; }

  // Ends the scans after the current operator: the conversion is given up,
  // `what` says why ("more than 10 clip elements would be copied").
  void stopConversion(const std::string& what);
  // Gives the conversion up when the scans ended at one of their limits;
  // true when they did.
  bool stopAtScanLimit();
  bool conversionStopped() const { return scanLimits_.reached != platform::PDFScanLimits::Limit::None; }
  // Whether work of about `step` may still begin before the scans' deadline;
  // when not, the conversion stops for its time. The scans read the clock
  // between operators, and one operator can take minutes (many large clips
  // copied into a graphic, a long text laid out): those ask between their
  // steps.
  bool hasTimeFor(std::chrono::steady_clock::duration step);
  // Why conversions were given up, each reason once, in the order met;
  // kept like the problem flags.
  const std::vector<std::string>& stopReasons() const { return stopReasons_; }

  // --- Groups --------------------------------------------------------------------
  void beginGroup();
  // The outermost group, moved by minus the crop box's origin, when it
  // was the last one open; otherwise nothing.
  std::shared_ptr<PVGroupGraphic> endGroup();
  // An outer group carrying the blend mode and fill alpha in effect; what
  // is drawn inside starts at alpha 1 and Normal.
  void beginTransparencyGroup();
  void endTransparencyGroup();
  void setCropBox(const platform::Rect& box) { cropBox_ = box; }
  const platform::Rect& cropBox() const { return cropBox_; }
  // Where the page's default space lands in what is read (the page moved
  // by minus its crop box's origin): patterns are placed in that space,
  // whatever the CTM.
  void setPageTransform(const platform::AffineTransform& transform) { pageTransform_ = transform; }
  const platform::AffineTransform& pageTransform() const { return pageTransform_; }
  // One fresh record, no groups; the problem flags stay.
  void clearAndResetContext();

  // --- State ---------------------------------------------------------------------
  void saveState();
  void restoreState();
  std::size_t stateDepth() const { return stateStack_.size(); }
  PVVectorReadContextRecord& currentState() { return *stateStack_.back(); }
  const PVVectorReadContextRecord& currentState() const { return *stateStack_.back(); }
  // Prepends: the new matrix applies first. A singular or non-finite one
  // changes nothing.
  void concatenateTransform(const platform::AffineTransform& transform);

  void setFillColorSpace(PVVRColorSpacePtr space) { currentState().fillColorSpace = std::move(space); }
  void setStrokeColorSpace(PVVRColorSpacePtr space) { currentState().strokeColorSpace = std::move(space); }
  void setFillColor(const platform::Color& color) { currentState().fillColor = color; }
  void setStrokeColor(const platform::Color& color) { currentState().strokeColor = color; }
  // A gradient clears the fill colour: the fill comes from it alone.
  void setGradientFill(std::shared_ptr<PVGradientFill> gradient);
  void setFillUnsupportedColor();
  void setStrokeUnsupportedColor();
  void setFillAlpha(double alpha) { currentState().fillAlpha = alpha; }
  void setStrokeAlpha(double alpha) { currentState().strokeAlpha = alpha; }
  void setBlendMode(std::int32_t mode) { currentState().blendMode = mode; }
  void setLineWidth(double width) { currentState().lineWidth = width; }
  void setLineCapStyle(unsigned cap) { currentState().lineCapStyle = cap; }
  void setLineJoinStyle(unsigned join) { currentState().lineJoinStyle = join; }
  // Registers the name with the application's dash manager first; a name
  // it refuses, or one past the cap of new names, leaves the line solid.
  void setLineDashName(const std::string& name);

  // --- Path construction (operand coordinates) -------------------------------
  void moveToPoint(platform::Point p);
  void lineToPoint(platform::Point p);
  void curveToPoint(platform::Point end, platform::Point control1, platform::Point control2);
  // "v": the current point is the first control point; nothing on an
  // empty path.
  void curveToPointRepeatInitial(platform::Point end, platform::Point control2);
  // "y": the end point is also the second control point.
  void curveToPointRepeatFinal(platform::Point end, platform::Point control1);
  void closePath();
  void appendRectToPath(const platform::Rect& rect);
  void clearPath();
  const platform::BezierPath& currentPath() const { return currentPath_; }
  bool currentPathClosed() const { return currentPathClosed_; }

  // --- Painting and clipping --------------------------------------------------------
  void fillPath(platform::WindingRule rule = platform::WindingRule::NonZero);
  void strokePath();
  void fillAndStrokePath(platform::WindingRule rule = platform::WindingRule::NonZero);
  void clip(platform::WindingRule rule = platform::WindingRule::NonZero);
  // "sh": the crop box painted with the gradient, placed by the CTM. The
  // fill colour and alpha play no part; with no gradient the box carries
  // no paint.
  void shadeRegion(std::shared_ptr<PVGradientFill> gradient);
  // The gradient of a shading dictionary or stream (gradientFillFromPDFShading),
  // a copy of its own for each call; none when it cannot be converted. A
  // shading object painted again is converted only once.
  std::shared_ptr<PVGradientFill> gradientOfShading(const platform::PDFObject& shading);

  // --- Colour spaces ------------------------------------------------------------------
  // As colorSpaceFromPDFName and colorSpaceFromPDFArray, each ICC profile
  // read and parsed once, its bytes charged to the read budget.
  PVVRColorSpacePtr colorSpaceNamed(const std::string& name, const platform::PDFContentStream* stream);
  PVVRColorSpacePtr colorSpaceOfArray(const platform::PDFObject& array);

  // --- Text ----------------------------------------------------------------------------
  // Text objects: the matrices are zero until the first "BT", so text shown
  // before it has no size and is not shown.
  void beginText();
  // A text clip of more than one element becomes a clip path.
  void endText();
  void setTextMatrix(const platform::AffineTransform& matrix);
  // A move in text space: prepended to the text matrix.
  void translateTextPoint(platform::Point offset);
  // Prepended to the text line matrix, which the text matrix then copies.
  void translateLineMatrix(platform::Point offset);
  const platform::AffineTransform& textMatrix() const { return textMatrix_; }
  const platform::BezierPath& textClippingPath() const { return textClippingPath_; }
  void setLeading(double leading) { currentState().leading = leading; }
  double leading() const { return currentState().leading; }
  void setCharacterSpacing(double spacing) { currentState().characterSpacing = spacing; }
  void setTextRise(double rise) { currentState().textRise = rise; }
  void setTextRenderingMode(std::int64_t mode) { currentState().textRenderingMode = mode; }
  std::int64_t textRenderingMode() const { return currentState().textRenderingMode; }
  void setHorizontalScaling(double percent) { currentState().horizontalScaling = percent; }
  double fontSize() const { return currentState().fontSize; }
  unsigned stringEncoding() const { return currentState().stringEncoding; }
  const std::shared_ptr<PVPDFCMapTranslator>& cMapTranslator() const { return currentState().cMapTranslator; }
  // "Tf": the font resource's face, encoding and ToUnicode map.
  void selectFont(const std::string& resourceName, double size, const platform::PDFContentStream& stream);
  // The installed font of that name, else the one "Times Roman" resolves
  // to and the substituted-fonts flag.
  void setFont(const std::string& fontName, double size, unsigned encoding,
               std::shared_ptr<PVPDFCMapTranslator> translator);
  // A shown string's bytes as text, by the translator or the encoding; at
  // most kMaxShownStringBytes of them are read.
  std::u16string decodeString(const std::string& bytes);
  // Lays the text out in the current font and places it by the text
  // matrix and the CTM; the text matrix moves on by its advance.
  void showText(const std::u16string& text);

  // --- Forms and images ---------------------------------------------------------------
  // Runs a form as PDF does: saved state, its /Matrix, clipped to its
  // /BBox, inside a group (two for a transparency group).
  void drawForm(const platform::PDFObject& form, const platform::PDFContentStream& parent,
                const platform::PDFOperatorTable& table);
  void drawImage(const platform::PDFObject& image);
  void imageWithData(std::span<const std::uint8_t> data, std::int64_t width, std::int64_t height,
                     std::int64_t bitsPerComponent, bool isJpeg, const PVVRColorSpace& colorSpace,
                     const std::vector<std::uint8_t>* smaskData, bool invertMask);
  void stencilWithData(std::span<const std::uint8_t> data, std::int64_t width, std::int64_t height);

  // --- Problems -------------------------------------------------------------------------
  bool hasSubstitutedFonts() const { return hasSubstitutedFonts_; }
  bool hasUnsupportedShading() const { return hasUnsupportedShading_; }
  bool hasUnsupportedColorSpace() const { return hasUnsupportedColorSpace_; }
  bool hasUnsupportedImage() const { return hasUnsupportedImage_; }
  bool hasUnreadableData() const { return hasUnreadableData_; }
  void setHasSubstitutedFonts() { hasSubstitutedFonts_ = true; }
  void setHasUnsupportedShading() { hasUnsupportedShading_ = true; }
  void setHasUnsupportedColorSpace() { hasUnsupportedColorSpace_ = true; }
  void setHasUnsupportedImage() { hasUnsupportedImage_ = true; }
  void setHasUnreadableData() { hasUnreadableData_ = true; }

private:
  // What a graphic, a path element and a laid-out character take, near
  // enough for the read budget: a graphic's object, attributes and entry
  // in its group; an element's kind, index and up to three points; a
  // character's glyph and its share of the laid-out text.
  static constexpr std::uint64_t kBytesPerGraphic = 1024;
  static constexpr std::uint64_t kBytesPerPathElement = 56;
  static constexpr std::uint64_t kBytesPerCharacter = 256;
  // 1234567 as "1,234,567".
  static std::string countText(std::uint64_t count);
  static std::uint64_t pathBytes(const platform::BezierPath& path);
  // The time a conversion may take, as "60 s".
  std::string secondsText() const;
  // Takes `bytes` from the read budget; false, the conversion stopped,
  // when too few are left.
  bool chargeBytes(std::uint64_t bytes);

  double xformedLineWidth() const;
  // `ownBytes`: what the graphic itself takes, the clips copied into it
  // aside.
  void finishGraphic(const std::shared_ptr<PVGraphic>& graphic, std::uint64_t ownBytes);
  // Takes what a graphic about to be made costs from the conversion's
  // bounds; false, the conversion stopped, when it would pass one. A group
  // copies each clip into each of its `clipCopies` members.
  bool chargeGraphic(std::uint64_t ownBytes, std::uint64_t clipCopies = 1);
  // The graphics a clip added to `graphic` is copied into: a group's
  // members, 1 for any other.
  static std::uint64_t clipCopiesOf(const PVGraphic& graphic);
  void paintPath(bool fill, bool stroke, platform::WindingRule rule);
  bool pathHasRoom();
  // The current transform scaled so that a w × h pixel grid maps onto the
  // unit square, then blend mode and finishing.
  void placeImageGraphic(const std::shared_ptr<PVGraphic>& graphic, std::int64_t width, std::int64_t height);
  bool chargeImage(std::uint64_t bytes);
  // `color` in the document's space, its alpha multiplied by `alpha`.
  platform::Color inDocumentSpace(const platform::Color& color, double alpha) const;

  std::vector<std::shared_ptr<PVVectorReadContextRecord>> stateStack_;
  platform::BezierPath currentPath_;
  std::shared_ptr<PVGroupGraphic> currentOpenGroup_;
  std::vector<std::shared_ptr<PVGroupGraphic>> groupStack_;
  platform::Rect cropBox_;
  platform::AffineTransform pageTransform_;
  bool hasSubstitutedFonts_ = false;
  bool hasUnsupportedShading_ = false;
  bool hasUnsupportedColorSpace_ = false;
  bool hasUnsupportedImage_ = false;
  bool hasUnreadableData_ = false;
  bool currentPathClosed_ = false;
  platform::ColorSpacePtr documentColorSpace_;
  ImageMatcher matcher_;

  // Bounds of one conversion.
  platform::ReadBudget* budget_ = nullptr;
  platform::PDFScanLimits scanLimits_;
  Limits limits_;
  std::vector<std::string> stopReasons_;
  std::uint64_t clipElementsCopied_ = 0;
  std::uint64_t charactersLaidOut_ = 0;
  std::uint64_t graphicsMade_ = 0;
  std::uint64_t formRuns_ = 0;
  std::size_t newDashNames_ = 0;
  // The forms on the current chain, by object, so that none draws itself.
  std::vector<std::pair<int, int>> formChain_;
  // "q" refused past the depth cap, each answered by one "Q".
  std::size_t skippedSaves_ = 0;
  // The depth a "Q" may not go below: the form's own saved level.
  std::size_t stateFloor_ = 0;
  // What each open transparency group put aside, innermost last.
  struct TransparencySlot {
    double fillAlpha;
    double strokeAlpha;
    std::int32_t blendMode;
  };
  std::vector<TransparencySlot> transparencySlots_;

  platform::AffineTransform textMatrix_{platform::TransformStruct{0, 0, 0, 0, 0, 0}};
  platform::AffineTransform textLineMatrix_{platform::TransformStruct{0, 0, 0, 0, 0, 0}};
  platform::BezierPath textClippingPath_;
  // Translators already read, by ToUnicode stream and code width: every
  // "Tf" of a font would otherwise read its map again.
  std::map<std::pair<std::pair<int, int>, bool>, std::shared_ptr<PVPDFCMapTranslator>> translators_;
  // What "Tf" made of each font dictionary, by its object: pages select
  // a few fonts again and again, and each is resolved once.
  struct SelectedFont {
    platform::Font face;  // at the size first selected
    bool substituted = false;
    unsigned encoding = 0;
    std::shared_ptr<PVPDFCMapTranslator> translator;
  };
  std::map<std::pair<int, int>, SelectedFont> selectedFonts_;
  void applyFont(const platform::Font& face, double size, unsigned encoding,
                 std::shared_ptr<PVPDFCMapTranslator> translator);
  // Colour spaces of ICC profiles already read, by profile stream: every
  // "cs" of a space would otherwise read and parse its profile again.
  PVVRICCSpaces iccSpaces_;
  // Gradients already converted, by shading object (none for those that
  // cannot be).
  std::map<std::pair<int, int>, std::shared_ptr<const PVGradientFill>> shadingGradients_;
};
