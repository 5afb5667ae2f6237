#include "graphics/kinds/PVPathGraphic.h"

#include "graphics/paint/CopiedColors.h"
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/services/PVSettingsHub.h"
#include "graphics/paint/PVFillBase.h"
#include "graphics/display/SelectionHilite.h"

#include "geometry/PVBezierUtilities.h"
#include "geometry/PathDrawingAids.h"
#include "geometry/PathOffsetting.h"
#include "geometry/StrokeBounds.h"
#include "geometry/VectorFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Rect;

namespace {

constexpr double kMinimumSide = 0.001;

// A path of moves alone outlines no area and has no line to stroke.
bool onlyMovesTo(const BezierPath& path)
{
  for (int i = 0; i < path.elementCount(); ++i)
    if (path.elementAtIndex(i) != platform::PathElement::MoveTo)
      return false;
  return true;
}
// Gradients drawn into PDF become images at 300 dpi.
constexpr double kPDFGradientScale = 300.0 / 72;

// Each side at least kMinimumSide, widened about its centre.
Rect withMinimumSides(Rect box)
{
  if (box.size.width < kMinimumSide) {
    box.origin.x -= (kMinimumSide - box.size.width) / 2;
    box.size.width = kMinimumSide;
  }
  if (box.size.height < kMinimumSide) {
    box.origin.y -= (kMinimumSide - box.size.height) / 2;
    box.size.height = kMinimumSide;
  }
  return box;
}

bool isLineStyle(std::uint64_t value)
{
  return value <= 2;
}


}  // namespace

// --- Making ------------------------------------------------------------

std::shared_ptr<PVPathGraphic> PVPathGraphic::make(const Attributes& attributes)
{
  return makeIn(attributes, currentSerialNumRegistry(), currentColorTable());
}

std::shared_ptr<PVPathGraphic> PVPathGraphic::make(const Attributes& attributes, const PVContextInfo& context)
{
  return makeIn(attributes, context.serialNumRegistry, context.colorTable.get());
}

std::shared_ptr<PVPathGraphic> PVPathGraphic::makeIn(const Attributes& attributes,
                                                     const std::shared_ptr<PVObjectSerialNumRegistry>& registry,
                                                     PVColorwayManager* table)
{
  auto graphic = createNumberedIn<PVPathGraphic>(registry);
  // The colours to hold depend on the flag.
  graphic->setIsNonColorway(attributes.isNonColorway);
  graphic->initialize(attributes, attributes.path, graphic->colorToHold(attributes.strokeColor, table),
                      graphic->colorToHold(attributes.fillColor, table), table);
  return graphic;
}

PVPathGraphic::SamePaintMaker::SamePaintMaker(const Attributes& attributes)
    : attributes_(attributes), registry_(currentSerialNumRegistry()), table_(currentColorTable())
{
}

std::shared_ptr<PVPathGraphic> PVPathGraphic::SamePaintMaker::start()
{
  auto graphic = createNumberedIn<PVPathGraphic>(registry_);
  graphic->setIsNonColorway(attributes_.isNonColorway);
  // The colours to hold depend only on the flag and the table, alike for
  // every graphic: the first graphic's serve all of them.
  if (!colorsConverted_) {
    strokeColor_ = graphic->colorToHold(attributes_.strokeColor, table_);
    fillColor_ = graphic->colorToHold(attributes_.fillColor, table_);
    colorsConverted_ = true;
  }
  graphic->pathArray_.emplace_back();
  return graphic;
}

void PVPathGraphic::SamePaintMaker::finish(PVPathGraphic& graphic, const std::optional<Rect>& pathBounds)
{
  graphic.initializeAroundPath(attributes_, strokeColor_, fillColor_, table_, pathBounds);
}

void PVPathGraphic::initialize(const Attributes& attributes, const BezierPath& path,
                               std::optional<PVColorValue> strokeColor, std::optional<PVColorValue> fillColor,
                               PVColorwayManager* table)
{
  pathArray_.assignOne(path);
  initializeAroundPath(attributes, std::move(strokeColor), std::move(fillColor), table);
}

void PVPathGraphic::initializeAroundPath(const Attributes& attributes, std::optional<PVColorValue> strokeColor,
                                         std::optional<PVColorValue> fillColor, PVColorwayManager* table,
                                         const std::optional<Rect>& pathBounds)
{
  flags_.put(flagStruct::kHasEditableSpline, true);
  flags_.put(flagStruct::kIsPath, true);
  flags_.put(flagStruct::kSoftEdges, attributes.softEdges);
  flags_.put(flagStruct::kIsNonColorway, attributes.isNonColorway);
  flags_.put(flagStruct::kClosed, attributes.isClosed);
  flags_.put(flagStruct::kHasShadow, attributes.shadow.has_value());
  flags_.put(flagStruct::kStroked, strokeColor.has_value());
  flags_.put(flagStruct::kFilled, fillColor.has_value());

  BezierPath& held = pathArray_.front();
  if (isLineStyle(attributes.lineCapStyle))
    held.setLineCapStyle(static_cast<platform::LineCap>(attributes.lineCapStyle));
  if (isLineStyle(attributes.lineJoinStyle))
    held.setLineJoinStyle(static_cast<platform::LineJoin>(attributes.lineJoinStyle));

  if (attributes.shadow)
    shadow_ = std::make_unique<PVShadow>(*attributes.shadow, attributes.isNonColorway, table);
  if (attributes.specialFill)
    specialFill_ = specialFillToHold(*attributes.specialFill, table);
  flags_.put(flagStruct::kHasSpecialFill, specialFill_ != nullptr);
  holdColor(strokeColor_, std::move(strokeColor));
  holdColor(fillColor_, std::move(fillColor));

  putStyleName(kStartArrow, attributes.startArrowName);
  putStyleName(kEndArrow, attributes.endArrowName);
  putStyleName(kLineDash, attributes.lineDashName);
  maxLineWidth_ = attributes.lineWidth;
  blendMode_ = attributes.blendMode;
  alpha_ = std::isfinite(attributes.alpha) ? attributes.alpha : 1;
  resetBoundsKnowing(pathBounds);
}

std::shared_ptr<PVSpecialFill> PVPathGraphic::specialFillToHold(const PVSpecialFill& fill,
                                                                PVColorwayManager* table) const
{
  std::shared_ptr<PVSpecialFill> held = fill.copyMe();
  if (!held)
    return nullptr;
  if (isNonColorway())
    held->convertToNonColorway();
  else if (table)
    held->convertToColorwayWithColorwayManager(*table);
  return held;
}


// --- Line style names -------------------------------------------------------------

const std::optional<std::string>& PVPathGraphic::styleName(NameSlot slot) const
{
  static const std::optional<std::string> none;
  return names_ ? (*names_).*slot : none;
}

void PVPathGraphic::putStyleName(NameSlot slot, std::optional<std::string> value)
{
  if (!names_ && !value)
    return;
  if (!names_)
    names_ = std::make_unique<LineStyleNames>();
  (*names_).*slot = std::move(value);
  if (!names_->startArrow && !names_->endArrow && !names_->lineDash)
    names_.reset();
}

// --- Bounds ------------------------------------------------------------------------

void PVPathGraphic::resetBounds()
{
  resetBoundsKnowing(std::nullopt);
}

void PVPathGraphic::resetBoundsKnowing(const std::optional<Rect>& pathBounds)
{
  if (pathArray_.empty()) {
    setBbox(withMinimumSides(Rect()));
    return;
  }
  const BezierPath& path = pathArray_.front();
  const int elements = path.elementCount();
  const bool stroked = flags_.stroked();
  Rect box;
  if (!stroked && !softEdges() && elements > 2) {
    box = pathBounds ? *pathBounds : path.bounds();
    if (hasClips()) {
      const std::optional<Rect> clipped = clippedRectangleBox();
      box = clipped ? *clipped : renderedBox(box);
    }
  } else if (std::optional<Rect> outline = strokedBoxFromGeometry()) {
    box = *outline;
  } else if (!stroked && !softEdges() && onlyMovesTo(path)) {
    // Nothing to paint (a space of a text): the empty box rendering finds.
    box = Rect(maximumRenderedBox().origin, {});
  } else {
    box = renderedBox(maximumRenderedBox());
  }
  setBbox(withMinimumSides(box));
}

std::optional<Rect> PVPathGraphic::strokedBoxFromGeometry()
{
  // Soft edges, clips and hairlines (one device pixel whatever the scale)
  // are left to drawing.
  if (!flags_.stroked() || softEdges() || hasClips())
    return std::nullopt;
  setLineDash();  // the dash the stroke will be drawn with
  const BezierPath& path = pathArray_.front();
  std::optional<Rect> box = strokeBounds(path, maxLineWidth_);
  if (!box || !std::isfinite(box->minX()) || !std::isfinite(box->maxX()) || !std::isfinite(box->minY()) ||
      !std::isfinite(box->maxY()))
    return std::nullopt;  // drawing copes with points beyond reach
  if (flags_.filled() || flags_.hasSpecialFill())
    box = platform::unionRect(*box, path.bounds());
  if (!isClosed()) {
    std::optional<BezierPath> startArrow;
    std::optional<BezierPath> endArrow;
    getArrowheadPaths(startArrow, endArrow);
    if (startArrow)
      box = platform::unionRect(*box, startArrow->bounds());
    if (endArrow)
      box = platform::unionRect(*box, endArrow->bounds());
  }
  return box;
}

Rect PVPathGraphic::maximumRenderedBox()
{
  return maximumRenderedBoxAround(pathArray_.front().bounds());
}

Rect PVPathGraphic::maximumRenderedBoxAround(const Rect& pathBox)
{
  const BezierPath& path = pathArray_.front();
  const int elements = path.elementCount();
  const bool stroked = flags_.stroked();
  PVSettingsHub& hub = PVSettingsHub::shared();
  double margin = softEdges() ? hub.softEdgeInfo().totalWidthIncrement() / 2 + kMinimumSide : kMinimumSide;
  if (elements == 2)
    margin *= 2;
  if (stroked) {
    // Mitred corners reach out up to half the miter limit in line widths.
    const bool mitred = path.lineJoinStyle() == platform::LineJoin::Miter && elements > 2;
    margin += maxLineWidth_ * (mitred ? std::max(1.0, path.miterLimit() / 2) : 1.0);
  }
  Rect box = outsetRectCopy(pathBox, margin);
  if (stroked && !isClosed()) {
    // Arrowheads reach several line widths beyond the path's ends.
    std::optional<BezierPath> startArrow;
    std::optional<BezierPath> endArrow;
    getArrowheadPaths(startArrow, endArrow);
    if (startArrow)
      box = platform::unionRect(box, startArrow->bounds());
    if (endArrow)
      box = platform::unionRect(box, endArrow->bounds());
  }
  return box;
}

Rect PVPathGraphic::renderedBox(const Rect& maximumBbox)
{
  // What is found must be the painted shape whatever the graphic's
  // opacity (the shadow is never measured).
  const double savedAlpha = alpha_;
  alpha_ = 1;
  const Rect rendered = approximateBboxByRenderingUsingMaximumBbox(maximumBbox);
  alpha_ = savedAlpha;
  return rendered;
}

Rect PVPathGraphic::pathBbox() const
{
  Rect box = withMinimumSides(pathArray_.empty() ? Rect() : pathArray_.front().bounds());
  if (hasClips())
    box = platform::intersectionRect(box, bbox());
  return box;
}

// --- Fill and stroke -------------------------------------------------------------------

std::uint64_t PVPathGraphic::fillType() const
{
  if (flags_.filled())
    return 1;
  if (flags_.hasSpecialFill() && specialFill_ && specialFill_->specialFillType() == 1)
    return 2;
  return 0;
}

void PVPathGraphic::dropFill()
{
  if (fillColor_)
    holdColor(fillColor_, std::nullopt);
  flags_.put(flagStruct::kFilled, false);
  if (specialFill_ && !resourcesReleased())
    specialFill_->releaseResources();
  specialFill_.reset();
  flags_.put(flagStruct::kHasSpecialFill, false);
}

void PVPathGraphic::setFill(const std::optional<Color>& color)
{
  if (color && !isClosed())
    return;
  if (!color && !flags_.stroked())
    return;
  dropFill();
  if (!color)
    return;
  flags_.put(flagStruct::kFilled, true);
  holdColor(fillColor_, colorToHold(color));
}

void PVPathGraphic::setFill(const std::shared_ptr<PVSpecialFill>& specialFill)
{
  if (!specialFill) {
    setFill(std::optional<Color>());
    return;
  }
  if (!isClosed())
    return;
  std::shared_ptr<PVSpecialFill> held = specialFillToHold(*specialFill, currentColorTable());
  if (!held)
    return;
  dropFill();
  specialFill_ = std::move(held);
  flags_.put(flagStruct::kHasSpecialFill, true);
}

void PVPathGraphic::setStrokeColor(const std::optional<Color>& color)
{
  if (!color && !flags_.filled() && !flags_.hasSpecialFill())
    return;
  PVGraphic::setStrokeColor(color);
}

void PVPathGraphic::setOwnerIsTextGroup(bool on)
{
  flags_.put(flagStruct::kOwnerIsTextGroup, on);
  flags_.put(flagStruct::kHasEditableSpline, !on);
}

void PVPathGraphic::setLineJoinStyle(std::uint64_t join)
{
  if (pathArray_.empty() || !isLineStyle(join))
    return;
  pathArray_.front().setLineJoinStyle(static_cast<platform::LineJoin>(join));
  resetBounds();
}

void PVPathGraphic::setLineCapStyle(std::uint64_t cap)
{
  if (pathArray_.empty() || !isLineStyle(cap))
    return;
  pathArray_.front().setLineCapStyle(static_cast<platform::LineCap>(cap));
  resetBounds();
}

std::uint64_t PVPathGraphic::lineJoinStyle() const
{
  return pathArray_.empty() ? 0 : static_cast<std::uint64_t>(pathArray_.front().lineJoinStyle());
}

std::uint64_t PVPathGraphic::lineCapStyle() const
{
  return pathArray_.empty() ? 0 : static_cast<std::uint64_t>(pathArray_.front().lineCapStyle());
}

void PVPathGraphic::setStartArrowName(const std::optional<std::string>& name)
{
  if (isClosed())
    return;
  putStyleName(kStartArrow, name);
  resetBounds();
}

void PVPathGraphic::setEndArrowName(const std::optional<std::string>& name)
{
  if (isClosed())
    return;
  putStyleName(kEndArrow, name);
  resetBounds();
}

void PVPathGraphic::setLineDashName(const std::optional<std::string>& name)
{
  putStyleName(kLineDash, name);
  resetBounds();
}

void PVPathGraphic::reportOtherAttributes(AttributeRecord& record) const
{
  const std::uint64_t type = flags_.filled() ? 1 : flags_.hasSpecialFill() ? 2 : 0;
  record.mergeFill(type, type == 1 ? fillColor() : std::nullopt,
                   type == 2 ? dynamic_cast<const PVGradientFill*>(specialFill_.get()) : nullptr);
  record.mergeCommonStroke(flags_.stroked(), strokeColor(), maxLineWidth_, styleName(kLineDash), lineJoinStyle());
  if (isClosed()) {
    record.allowsFill = true;
    record.allowsGradientFill = true;
  } else {
    record.mergeOpenStroke(lineCapStyle(), styleName(kStartArrow), styleName(kEndArrow));
    record.allowsOpenStroke = true;
  }
  record.allowsStroke = true;
  record.allowsSoftEdges = true;
  record.mergeSoftEdges(softEdges());
}

// --- Drawing -------------------------------------------------------------------------------

bool PVPathGraphic::usesTransparencyLayer() const
{
  // Parts that overlap must cast one shadow and blend as one shape.
  const bool arrowheads = styleName(kStartArrow).has_value() || styleName(kEndArrow).has_value();
  const bool shadowOverParts = hasShadow() && ((flags_.filled() && flags_.stroked()) || hasClips() ||
                                               flags_.hasSpecialFill() || arrowheads);
  return shadowOverParts || (blendMode_ != 0 && arrowheads) || alpha_ < 1;
}

namespace {

// The picking pass lends the stored path the width of the stroke it draws;
// this puts the stored width back, so that what a save writes never
// depends on whether or how the graphic was drawn.
class LineWidthLoan {
public:
  explicit LineWidthLoan(BezierPath& path) : path_(path), width_(path.lineWidth()) {}
  ~LineWidthLoan() { path_.setLineWidth(width_); }
  LineWidthLoan(const LineWidthLoan&) = delete;
  LineWidthLoan& operator=(const LineWidthLoan&) = delete;

private:
  BezierPath& path_;
  double width_;
};

}  // namespace

void PVPathGraphic::drawMe(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect)
{
  drawWithFrame(context, options, rect, usesTransparencyLayer(),
                [this, &options](GraphicsContext& c) { drawContent(c, options); });
}

namespace {

// The upright rectangle a path of four straight sides outlines, if it is one.
std::optional<Rect> uprightRectOf(const BezierPath& path)
{
  std::vector<platform::Point> corners;
  for (int i = 0; i < path.elementCount(); ++i) {
    const BezierPath::Element e = path.element(i);
    if (e.kind == platform::PathElement::ClosePath)
      continue;
    if (e.kind == platform::PathElement::CurveTo || (e.kind == platform::PathElement::MoveTo && i != 0))
      return std::nullopt;
    corners.push_back(e.points[0]);
  }
  if (corners.size() == 5 && corners.back() == corners.front())
    corners.pop_back();
  if (corners.size() != 4)
    return std::nullopt;
  // Each side level or upright, turning at every corner.
  std::array<bool, 4> level{};
  for (std::size_t i = 0; i < 4; ++i) {
    const platform::Point& a = corners[i];
    const platform::Point& b = corners[(i + 1) % 4];
    level[i] = a.y == b.y && a.x != b.x;
    const bool upright = a.x == b.x && a.y != b.y;
    if (!level[i] && !upright)
      return std::nullopt;
    if (i > 0 && level[i] == level[i - 1])
      return std::nullopt;
  }
  // Opposite corners span it.
  const platform::Point& a = corners[0];
  const platform::Point& b = corners[2];
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}  // namespace

std::optional<Rect> PVPathGraphic::clippedRectangleBox() const
{
  // Paint fainter than this may leave no pixel that rendering would find.
  constexpr double kSurelyVisibleAlpha = 2.0 / 255;
  if (pathArray_.size() != 1 || softEdges() || flags_.stroked())
    return std::nullopt;
  if (flags_.filled()) {
    if (fillDrawingColor().alphaComponent() < kSurelyVisibleAlpha)
      return std::nullopt;
  } else {
    // A gradient paints all of the path where its stops are visible and its
    // ends apart.
    const auto* gradient = dynamic_cast<const PVGradientFill*>(specialFill_.get());
    if (!flags_.hasSpecialFill() || !gradient || isGuideline() || gradient->startPoint() == gradient->endPoint())
      return std::nullopt;
    for (const auto& stop : gradient->gradientColors())
      if (!(stop->nsColor().alphaComponent() >= kSurelyVisibleAlpha))
        return std::nullopt;
  }
  std::optional<Rect> box = uprightRectOf(pathArray_.front());
  if (!box || !clips())
    return std::nullopt;
  for (const BezierPath& clip : *clips()) {
    const std::optional<Rect> clipBox = uprightRectOf(clip);
    if (!clipBox)
      return std::nullopt;
    const Rect inside = platform::intersectionRect(*box, *clipBox);
    // Nothing painted: an empty box where the path's starts, as rendering gives.
    if (!(inside.width() > 0 && inside.height() > 0))
      return Rect(pathArray_.front().bounds().origin, {});
    box = inside;
  }
  return box;
}

std::optional<Rect> PVPathGraphic::opaqueInteriorRect() const
{
  // Only a plain fill of one flat, opaque colour, under no clip and
  // composited over what lies beneath unchanged, leaves nothing of it
  // showing; a stroke or soft edge drawn with it lies over the fill.
  if (!isVisible() || pathArray_.size() != 1 || !flags_.filled() || flags_.hasSpecialFill() || hasClips() ||
      alpha_ < 1 || blendMode_ != 0 || fillDrawingColor().toRGBA().alpha < 1)
    return std::nullopt;
  return uprightRectOf(pathArray_.front());
}

void PVPathGraphic::drawContent(GraphicsContext& context, const PVDrawOptions& options)
{
  if (pathArray_.empty())
    return;
  // The tiles of one display draw a graphic on several threads at once, so
  // the width and dash of each stroke go on this thread's copy of the path,
  // never on the stored one; what a save writes stays as it was, too.
  thread_local BezierPath path;
  path = pathArray_.front();
  if (flags_.filled() || (flags_.hasSpecialFill() && isGuideline()))
    drawFill(context, path, fillDrawingColor());
  else if (flags_.hasSpecialFill() && specialFill_)
    drawSpecialFill(context, options, path);
  if (flags_.stroked())
    drawStroke(context, path, strokeDrawingColor());
}

Color PVPathGraphic::fillDrawingColor() const
{
  if (isGuideline())
    return PVSettingsHub::shared().guidelineColor();
  return fillColor_ ? fillColor_->nsColorConsideringOveride() : Color::black();
}

Color PVPathGraphic::strokeDrawingColor() const
{
  if (isGuideline())
    return PVSettingsHub::shared().guidelineColor();
  return strokeColor_ ? strokeColor_->nsColorConsideringOveride() : Color::black();
}

void PVPathGraphic::drawFill(GraphicsContext& context, BezierPath& path, const Color& color)
{
  PVSettingsHub& hub = PVSettingsHub::shared();
  if (softEdges() && !flags_.stroked() && hub.renderingQuality() >= 2) {
    const PVSoftEdgeInfo& info = hub.softEdgeInfo();
    path.setLineDash({}, 0);  // a fill's soft edge is solid whatever dash the path last had
    for (std::int64_t shade = 0; shade < info.numShades(); ++shade) {
      context.setStrokeColor(info.colorForShade(shade, color));
      path.setLineWidth(info.widthIncrementForShade(shade));
      context.strokePath(path);
    }
  }
  context.setFillColor(color);
  context.fillPath(path);
}

void PVPathGraphic::drawSpecialFill(GraphicsContext& context, const PVDrawOptions& options, const BezierPath& path)
{
  context.saveGraphicsState();
  context.clipToPath(path);
  if (options.drawingToPDF)
    specialFill_->drawMeForPDF(context, bbox(), kPDFGradientScale);
  else
    specialFill_->drawMe(context, options);
  context.restoreGraphicsState();
}

void PVPathGraphic::drawStroke(GraphicsContext& context, BezierPath& path, const Color& color)
{
  PVSettingsHub& hub = PVSettingsHub::shared();
  applyLineDash(path);
  double reduction = 0;
  if (softEdges() && hub.renderingQuality() >= 2) {
    // The shades widen the stroke, so the stroke itself narrows to keep its
    // apparent width, unless it is too thin to narrow.
    const PVSoftEdgeInfo& info = hub.softEdgeInfo();
    const double narrowing = 0.55 * info.totalWidthIncrement();
    reduction = maxLineWidth_ - narrowing < 0.01 ? 0 : narrowing;
    for (std::int64_t shade = 0; shade < info.numShades(); ++shade) {
      context.setStrokeColor(info.colorForShade(shade, color));
      path.setLineWidth(maxLineWidth_ - reduction + info.widthIncrementForShade(shade));
      context.strokePath(path);
    }
  }
  context.setStrokeColor(color);
  path.setLineWidth(maxLineWidth_ - reduction);
  context.strokePath(path);
  if (!isClosed()) {
    context.setFillColor(color);
    drawArrowheads(context);
  }
}

void PVPathGraphic::drawArrowheads(GraphicsContext& context)
{
  std::optional<BezierPath> startArrow;
  std::optional<BezierPath> endArrow;
  getArrowheadPaths(startArrow, endArrow);
  if (startArrow)
    context.fillPath(*startArrow);
  if (endArrow)
    context.fillPath(*endArrow);
}

void PVPathGraphic::setLineDash()
{
  if (!pathArray_.empty())
    applyLineDash(pathArray_.front());
}

void PVPathGraphic::applyLineDash(BezierPath& path) const
{
  const PVLineDashManager* dashes = PVSettingsHub::shared().lineDashManager();
  if (styleName(kLineDash) && dashes)
    dashes->setLineDashNamed(*styleName(kLineDash), path);
  else
    path.setLineDash({}, 0);
}

void PVPathGraphic::drawMeWithAlternatePath(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect,
                                            const BezierPath& path)
{
  const bool hadPath = !pathArray_.empty();
  BezierPath saved = hadPath ? pathArray_.front() : BezierPath();
  if (hadPath)
    pathArray_.front() = path;
  else
    pathArray_.push_back(path);
  const Rect savedBox = exchangeBboxForDrawing(hugeRect());
  drawMe(context, options, rect);
  exchangeBboxForDrawing(savedBox);
  if (hadPath)
    pathArray_.front() = std::move(saved);
  else
    pathArray_.clear();
}

void PVPathGraphic::drawMeWithSpecialFillOverride(GraphicsContext& context, const PVDrawOptions& options,
                                                  const std::shared_ptr<PVSpecialFill>& fill, const Rect& rect)
{
  const bool wasFilled = flags_.filled();
  const bool hadSpecialFill = flags_.hasSpecialFill();
  std::shared_ptr<PVSpecialFill> savedFill = specialFill_;
  flags_.put(flagStruct::kFilled, false);
  flags_.put(flagStruct::kHasSpecialFill, true);
  specialFill_ = fill;
  drawMe(context, options, rect);
  specialFill_ = std::move(savedFill);
  flags_.put(flagStruct::kFilled, wasFilled);
  flags_.put(flagStruct::kHasSpecialFill, hadSpecialFill);
}

void PVPathGraphic::objectIDDrawMe(GraphicsContext& context, const PVDrawOptions&, const Rect& rect)
{
  if (pathArray_.empty() || !platform::intersectsRect(bbox(), rect))
    return;
  BezierPath& path = pathArray_.front();
  const LineWidthLoan loan(path);
  context.saveGraphicsState();
  if (clipPaths_) {
    for (const BezierPath& clip : *clipPaths_)
      context.clipToPath(clip);
  }
  if (flags_.filled() || flags_.hasSpecialFill()) {
    context.setFillColor(fillObjectIDColor());
    context.fillPath(path);
  }
  if (flags_.stroked()) {
    context.setStrokeColor(strokeObjectIDColor());
    path.setLineWidth(maxLineWidth_);
    setLineDash();
    context.strokePath(path);
    if (!isClosed()) {
      context.setFillColor(strokeObjectIDColor());
      drawArrowheads(context);
    }
  }
  context.restoreGraphicsState();
}

namespace {

// Whether the highlight of `outline` stays well inside `rect`, so that a
// clip to it would cut nothing: a large selection's highlights are mostly
// drawn whole, and a clip adds about a tenth to the cost of one. The
// highlight reaches past the path by half its width, more at a mitred
// corner, and by a pixel of antialiasing; two pixels are kept to spare.
bool hiliteLiesInside(const BezierPath& outline, const Rect& rect)
{
  const double pixel = PVSettingsHub::shared().currentMainViewPixelWidth();
  const double miter = std::isfinite(outline.miterLimit()) ? std::max(outline.miterLimit(), 1.5) : 1.5;
  const double reach = (0.75 * miter + 3) * pixel;
  return platform::containsRect(rect, outsetRectCopy(outline.bounds(), reach));
}

}  // namespace

void PVPathGraphic::selectedDrawMe(GraphicsContext& context, const PVDrawOptions&, const Rect& rect)
{
  if (!isVisible() || pathArray_.empty() || !platform::intersectsRect(bbox(), rect))
    return;
  context.saveGraphicsState();
  context.setBlendMode(0);
  BezierPath outline = pathArray_.front();
  if (clipPaths_ || !hiliteLiesInside(outline, rect))
    context.clipToRect(rect);
  if (clipPaths_) {
    for (const BezierPath& clip : *clipPaths_)
      context.clipToPath(clip);
  }
  strokePathAsHilite(outline, context);
  if (clipPaths_ && (flags_.filled() || flags_.hasSpecialFill())) {
    // Shows where the clips cut the fill.
    context.clipToPath(pathArray_.front());
    for (BezierPath clip : *clipPaths_)
      strokePathAsHilite(clip, context);
  }
  context.restoreGraphicsState();
}


// --- Copying and transforming ------------------------------------------------------------

std::shared_ptr<PVGraphic> PVPathGraphic::copyMe()
{
  return copyIn(currentSerialNumRegistry(), currentColorTable());
}

std::shared_ptr<PVPathGraphic> PVPathGraphic::copyForReading(const PVContextInfo& context) const
{
  return copyIn(context.serialNumRegistry, context.colorTable.get());
}

std::shared_ptr<PVPathGraphic> PVPathGraphic::copyIn(const std::shared_ptr<PVObjectSerialNumRegistry>& registry,
                                                     PVColorwayManager* table) const
{
  Attributes attributes;
  attributes.specialFill = specialFill_;
  attributes.isClosed = isClosed();
  attributes.lineWidth = maxLineWidth_;
  attributes.lineCapStyle = lineCapStyle();
  attributes.lineJoinStyle = lineJoinStyle();
  attributes.startArrowName = styleName(kStartArrow);
  attributes.endArrowName = styleName(kEndArrow);
  attributes.lineDashName = styleName(kLineDash);
  attributes.softEdges = softEdges();
  attributes.blendMode = blendMode_;
  attributes.alpha = alpha_;
  attributes.isNonColorway = isNonColorway();

  auto copy = createNumberedIn<PVPathGraphic>(registry);
  static const BezierPath noPath;
  copy->initialize(attributes, pathArray_.empty() ? noPath : pathArray_.front(),
                   colorForCopy(strokeColor_, isNonColorway(), table), colorForCopy(fillColor_, isNonColorway(), table),
                   table);
  if (pathArray_.empty()) {
    copy->pathArray_.clear();
    copy->resetBounds();
  }
  if (shadow_) {
    copy->shadow_ = shadowForCopy(*shadow_, isNonColorway(), table);
    copy->flags_.put(flagStruct::kHasShadow, true);
  }
  copy->setHasClips(hasClips());
  copy->setIsGuideline(isGuideline());
  if (clipPaths_) {
    for (const BezierPath& clip : *clipPaths_)
      copy->addClip(clip);
  }
  return copy;
}

void PVPathGraphic::xformGeometry(const platform::AffineTransform& transform, int type)
{
  if (!pathArray_.empty())
    pathArray_.front().transformUsing(transform);
  if (clipPaths_) {
    for (BezierPath& clip : *clipPaths_)
      clip.transformUsing(transform);
  }
  if (specialFill_)
    specialFill_->xformMe(transform);
  if (xformScalesLineWidths(type))
    maxLineWidth_ *= lineWidthScaleFactor(transform);
}

void PVPathGraphic::xformMe(const platform::AffineTransform& transform, int type)
{
  xformGeometry(transform, type);
  updateBboxAfterXform(transform, type);
}

namespace {

// How far into a path object its line join and mitre limit end, which a
// stroke's box reads besides the handle on the points. A guess wider than
// the object only costs a line fetched in vain.
constexpr std::ptrdiff_t kPathStrokeFieldsEnd = 48;

}  // namespace

void PVPathGraphic::prefetchGeometry(int depth) const
{
  // Each line asked for holds a fill buffer until it arrives, and a walk
  // over a selection that the caches no longer hold is bounded by how many
  // lines it has on the way: only the lines a step reads are asked for.
  if (depth <= 1) {
    // The path's points handle, the clips' handle and the box, which the
    // step writes, lie on three lines of the graphic; a stroke's box also
    // reads the path's join and mitre limit a little further on.
    __builtin_prefetch(&pathArray_.front());
    if (flags_.stroked())
      __builtin_prefetch(reinterpret_cast<const char*>(&pathArray_.front()) + kPathStrokeFieldsEnd - 1);
    __builtin_prefetch(&clipPaths_);
    __builtin_prefetch(&cachedBbox(), 1);
    return;
  }
  // The path lies in the graphic: nothing more to fetch before its points.
  if (depth == 2 || pathArray_.empty())
    return;
  const BezierPath& path = pathArray_.front();
  // Every line of the points, which the step rewrites.
  const std::span<const platform::Point> points = path.elements().allPoints();
  if (points.empty())
    return;
  prefetchCacheLines<1>(points.data(), points.size_bytes());
}

void PVPathGraphic::prefetchForRelease() const
{
  if (pathArray_.empty())
    return;
  const std::span<const platform::Point> points = pathArray_.front().elements().allPoints();
  if (points.empty())
    return;
  // Giving a block back reads the allocator's word just before it and
  // writes its first bytes.
  const char* block = reinterpret_cast<const char*>(points.data());
  __builtin_prefetch(block - sizeof(std::size_t), 1);
  __builtin_prefetch(block, 1);
}

void PVPathGraphic::xformMeWithCoveringBox(const platform::AffineTransform& transform, int type)
{
  const int code = baseXformType(type);
  if (code == kXformMove || code == kXformReflect || pathArray_.empty()) {
    xformMe(transform, type);
    return;
  }
  xformGeometry(transform, type);
  // The control points' box holds the curves without finding where they
  // turn; a plain fill draws nothing beyond its path.
  const BezierPath& path = pathArray_.front();
  const Rect pathBox = path.controlPointBounds();
  const bool plainFill = !flags_.stroked() && !softEdges() && !hasClips() && path.elementCount() > 2;
  setBbox(withMinimumSides(plainFill ? pathBox : maximumRenderedBoxAround(pathBox)));
}

void PVPathGraphic::offsetMe(double distance)
{
  if (!isClosed() || pathArray_.empty())
    return;
  BezierPath& path = pathArray_.front();
  offsetBezierPath(path, distance);
  setBbox(outsetRectCopy(path.bounds(), maxLineWidth_ / 2));
}

// --- Geometry --------------------------------------------------------------------------------

platform::Point PVPathGraphic::pointOnGraphic() const
{
  return pathArray_.empty() ? platform::Point() : pathArray_.front().currentPoint();
}

void PVPathGraphic::setInterestingPoints(std::vector<std::shared_ptr<PVInterestingPoint>>& points, const Rect& rect,
                                         platform::Size size)
{
  if (pathArray_.empty() || !platform::intersectsRect(bbox(), rect))
    return;
  ::setInterestingPoints(pathArray_.front(), points, size);
}

const BezierPath* PVPathGraphic::getPath() const
{
  return pathArray_.empty() ? nullptr : &pathArray_.front();
}

void PVPathGraphic::setPath(const BezierPath& path)
{
  if (pathArray_.empty())
    pathArray_.push_back(path);
  else
    pathArray_.front() = path;
  resetBounds();
}

void PVPathGraphic::getArrowheadPaths(std::optional<BezierPath>& startArrow,
                                      std::optional<BezierPath>& endArrow) const
{
  startArrow.reset();
  endArrow.reset();
  if ((!styleName(kStartArrow) && !styleName(kEndArrow)) || pathArray_.empty())
    return;
  const PVArrowheadManager* arrowheads = PVSettingsHub::shared().arrowheadManager();
  if (!arrowheads)
    return;
  platform::Point first;
  platform::Point firstDirection;
  platform::Point last;
  platform::Point lastDirection;
  ::getFirstPoint(pathArray_.front(), first, firstDirection, last, lastDirection);
  if (styleName(kStartArrow))
    startArrow = arrowheads->pathForArrowheadNamed(*styleName(kStartArrow), first, firstDirection, maxLineWidth_,
                                                   PVArrowhead::Start);
  if (styleName(kEndArrow))
    endArrow = arrowheads->pathForArrowheadNamed(*styleName(kEndArrow), last, lastDirection, maxLineWidth_,
                                                 PVArrowhead::EndOfPath);
}

void PVPathGraphic::getFirstPoint(platform::Point& first, platform::Point& last) const
{
  first = last = platform::Point();
  if (isClosed() || pathArray_.empty())
    return;
  ::getFirstPoint(pathArray_.front(), first, last);
}
