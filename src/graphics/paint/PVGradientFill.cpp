/*
 * Paints a gradient from a list of colour stops by turning them into a flat record of components,
 * which the shading's colour function reads. Stop edits change the stops first, then rebuild the
 * record in place, so shadings already handed out see the new colours. Points and kind enter only
 * when a shading is made, and the transform is applied to the context around it. Copies of
 * non-colorway fills may share one stop list, so code that reads goes through stopsForReading()
 * and code that changes stops calls ownStops() first. Colorway fills also observe their table
 * colours, and a notification rebuilds the record.
 */
#include "graphics/paint/PVGradientFill.h"

#include "graphics/paint/ColorAdditions.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/VectorFunctions.h"

#include "platform/values/BezierPath.h"
#include "platform/images/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>
#include <set>

using platform::AffineTransform;
using platform::Color;
using platform::ColorSpace;
using platform::ColorSpacePtr;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;

namespace {

// Serves for t values, equal-mix fractions and, in radians, for axial directions.
constexpr double kSameValuesTolerance = 0.01;
constexpr double kMinFittingSide = 0.001;

// Coincident points give 0, since atan2(0, 0) is 0, so a fill with no length counts as pointing
// along positive x.
double angleOf(Point start, Point end)
{
  return std::atan2(end.y - start.y, end.x - start.x);
}

// p in the graphic's coordinates mapped back into the fill's own; a
// singular transform leaves nothing to undo, so p is kept.
Point throughInverse(const AffineTransform& xform, Point p)
{
  // Inverted on a copy, because invert() works in place and the caller's transform has to stay as
  // it is.
  AffineTransform inverse = xform;
  return inverse.invert() ? inverse.transformPoint(p) : p;
}

// The intent at which a picture of a fill stores its colours.
platform::RenderingIntent pictureIntent()
{
  // A settings number that names no known intent falls back to the default one.
  return platform::renderingIntentFromInteger(PVSettingsHub::shared().renderingIntent())
      .value_or(platform::RenderingIntent::Default);
}

// The spaces a picture of a fill can be made in.
bool canHoldPicture(const ColorSpacePtr& space)
{
  // No space at all reads as Unknown and is refused below along with every model other than the
  // three listed.
  const platform::ColorSpaceModel model = space ? space->model() : platform::ColorSpaceModel::Unknown;
  return model == platform::ColorSpaceModel::Gray || model == platform::ColorSpaceModel::RGB ||
         model == platform::ColorSpaceModel::CMYK;
}

// `color` as a picture in `pictureSpace` shows it: the picture is drawn in
// generic RGB, keeps its samples in its own space, converted at
// `storingIntent`, and is drawn from that space at `drawingIntent`.
std::optional<platform::RGBA> asPictureShowsIt(const Color& color, const ColorSpacePtr& pictureSpace,
                                               platform::RenderingIntent storingIntent,
                                               platform::RenderingIntent drawingIntent)
{
  const platform::RGBA& drawn = color.toRGBA();
  // Each step runs only if the one before gave a colour, so a failure anywhere in the chain comes
  // out as nullopt at the end.
  const std::optional<Color> pixel =
      Color::fromComponents(ColorSpace::genericRGB(), {drawn.red, drawn.green, drawn.blue, drawn.alpha});
  const std::optional<Color> stored = pixel ? pixel->colorUsingColorSpace(pictureSpace, storingIntent) : std::nullopt;
  const std::optional<Color> shown =
      stored ? stored->colorUsingColorSpace(ColorSpace::genericRGB(), drawingIntent) : std::nullopt;
  if (!shown)
    return std::nullopt;
  return shown->toRGBA();
}

// For a radial fill the distance between the points becomes the radius, so running from centre to
// corner makes the circle pass through all four corners. A 40 by 30 rect at the origin gives (20,
// 15) and (40, 30), a radius of 25.
void fittedPoints(const Rect& rect, bool radial, double angle, Point& start, Point& end)
{
  if (radial) {
    start = Point{rect.midX(), rect.midY()};
    end = Point{rect.maxX(), rect.maxY()};
  } else {
    ellipseDiameterAtAngle(start, end, angle, rect);
  }
}

}  // namespace

// --- Making ----------------------------------------------------------------------

PVGradientFill::PVGradientFill(const Color& startColor, const Color& endColor, Point startPoint, Point endPoint,
                               std::uint64_t gradientType, ColorSpacePtr space, bool isNonColorway)
    : startPoint_(startPoint), endPoint_(endPoint), gradientType_(gradientType)
{
  isNonColorway_ = isNonColorway;
  // Has to come before the stops are made: colorInFillSpace() converts into nsColorSpace_, which
  // is not set until here.
  setColorSpace(space);
  gradientColors_.push_back(std::make_shared<PVGradientColor>(colorInFillSpace(startColor), 0, 0.5, isNonColorway));
  gradientColors_.push_back(std::make_shared<PVGradientColor>(colorInFillSpace(endColor), 1, 0.5, isNonColorway));
  commonFinishInit();
}

// Members missing from the initialiser list start fresh on purpose. The copy gets a component
// record of its own, so rebuilding the original's does not recolour it, and no observers, since
// those of the original call back into the original.
PVGradientFill::PVGradientFill(const PVGradientFill& other)
    : PVSpecialFill(other),
      startPoint_(other.startPoint_),
      endPoint_(other.endPoint_),
      gradientType_(other.gradientType_),
      nsColorSpace_(other.nsColorSpace_),
      numComponents_(other.numComponents_),
      xform_(other.xform_)
{
  resourcesReleased_ = false;
  if (isNonColorway_) {
    copyNonColorwayStops(other);
    return;
  }
  // Used only for comparison with the owners of the stops' colours, never dereferenced, so having
  // no current table is fine.
  PVColorwayManager* currentTable = PVSettingsHub::shared().currentColorwayManager().get();
  for (const std::shared_ptr<PVGradientColor>& stop : other.stopsForReading()) {
    // Null for a stop that is non-colorway or has no table colour; such a stop takes the by-value
    // branch below.
    std::shared_ptr<PVColor> entry = stop->isNonColorway() ? nullptr : stop->color().pvColor();
    // Within one table the copy uses the very same colours; only a copy into
    // another table has to find its colours there by value.
    const bool sameTable = entry && (!currentTable || !entry->owner() || entry->owner() == currentTable);
    if (sameTable)
      gradientColors_.push_back(std::make_shared<PVGradientColor>(*entry, stop->tValue(), stop->equalMixFraction()));
    else
      gradientColors_.push_back(std::make_shared<PVGradientColor>(stop->nsColor(), stop->tValue(),
                                                                  stop->equalMixFraction(), false));
  }
  // Runs after the stops are in place, because both the observers and the components are derived
  // from them.
  commonFinishInit();
}

void PVGradientFill::copyNonColorwayStops(const PVGradientFill& other)
{
  const std::vector<std::shared_ptr<PVGradientColor>>& stops = other.stopsForReading();
  const bool allPlain =
      std::ranges::none_of(stops, [](const std::shared_ptr<PVGradientColor>& stop) { return stop->color().isColorway(); });
  // Sharing needs both conditions: plain colours, which no table can alter behind the copies, and
  // a record that matches the stops. If either fails, each stop is copied and the components are
  // computed from the copies.
  if (!allPlain || !other.componentsCurrent_) {
    // A table colour's value may have changed since, or a batch left the
    // components behind the stops: computed afresh.
    gradientColors_.reserve(stops.size());
    for (const std::shared_ptr<PVGradientColor>& stop : stops)
      gradientColors_.push_back(PVGradientColor::nonColorwayCopyOf(*stop));
    commonFinishInit();
    return;
  }
  // Palettes copy their gradient at every step of a drag, and what takes
  // the copy (a well, a tool context) copies it again: stops of plain
  // colours are copied once and shared by the copies, and their
  // components, computed from those very colours in this same space, are
  // taken as they are.
  if (other.sharesStops_.load(std::memory_order_acquire)) {
    // The original is itself sharing, so this copy joins the same list; a chain of copies holds
    // one list between them.
    sharedStops_ = other.sharedStops_;
  } else {
    // The original owns its stops here and may still edit them, so the list is filled with copies.
    // The next copy made from this one then finds a shared list and copies no stops.
    auto copies = std::make_shared<std::vector<std::shared_ptr<PVGradientColor>>>();
    copies->reserve(stops.size());
    for (const std::shared_ptr<PVGradientColor>& stop : stops)
      copies->push_back(PVGradientColor::nonColorwayCopyOf(*stop));
    sharedStops_ = std::move(copies);
  }
  sharesStops_.store(true, std::memory_order_release);
  // The values are copied into this fill's own record instead of sharing the pointer, as the
  // original rewrites its record in place whenever its stops change.
  const GradInterpFnInfo& source = *other.interpolationFunctionInfo_;
  GradInterpFnInfo info;
  info.numComponents = source.numComponents;
  info.gradientColors = source.gradientColors;
  info.components = source.components;
  *interpolationFunctionInfo_ = std::move(info);
  componentsCurrent_ = true;
}

PVGradientFill::~PVGradientFill() = default;

std::shared_ptr<PVGradientFill> PVGradientFill::blackAndWhiteGradientWithColorSpace(const ColorSpacePtr& space)
{
  return std::make_shared<PVGradientFill>(Color::calibratedHSB(0, 0, 0, 1), Color::calibratedHSB(0, 0, 1, 1),
                                          Point{0, 0}, Point{0, 72}, kAxial, space, true);
}

// Changes the space and the component count but leaves the stops' colours alone; callers convert
// or assign them and then rebuild the record. Afterwards nsColorSpace_ is never null, which the
// drawing code relies on.
void PVGradientFill::setColorSpace(const ColorSpacePtr& space)
{
  nsColorSpace_ = space ? space : ColorSpace::genericRGB();
  // Keeps a copy taken before the next rebuild from adopting components computed for the former
  // space.
  componentsCurrent_ = false;
  // One extra component holds alpha, so RGB gives 3 + 1 = 4. Where the cap lowers the count,
  // exactStops() sees the mismatch and gives no stops.
  numComponents_ = std::min<std::int64_t>(nsColorSpace_->numberOfColorComponents() + 1,
                                          static_cast<std::int64_t>(Color::kMaxComponents));
}

void PVGradientFill::commonFinishInit()
{
  // The first stop decides whether observers are set up; resetPVColorNotifications() then checks
  // the fill's own flag as well.
  const std::vector<std::shared_ptr<PVGradientColor>>& stops = stopsForReading();
  if (!stops.empty() && !stops.front()->isNonColorway())
    resetPVColorNotifications();
  resetColorComponents();
}

Color PVGradientFill::colorInFillSpace(const Color& color) const
{
  // A colour that cannot be converted is kept in its own space, so a stop is not guaranteed to be
  // in the fill's space; isWhollyIn() therefore looks at each one.
  return color.colorUsingColorSpace(nsColorSpace_).value_or(color);
}

// --- Kind, points and transform ----------------------------------------------------

void PVGradientFill::setGradientType(std::uint64_t type)
{
  if (type == gradientType_)
    return;
  // Nothing is recomputed: the colour function is the same for both kinds, and the kind is read
  // when the next shading is made.
  gradientType_ = type;
}

void PVGradientFill::setStartPoint(Point p)
{
  // Stored so that startPoint() gives p back. With a transform that doubles everything, (10, 4) is
  // stored as (5, 2) and read as (10, 4) again.
  startPoint_ = throughInverse(xform_, p);
}

void PVGradientFill::setEndPoint(Point p)
{
  endPoint_ = throughInverse(xform_, p);
}

void PVGradientFill::setStartAndEndPointsFromRect(const Rect& rect)
{
  setStartAndEndPointsFromRect(rect, angleOf(startPoint_, endPoint_));
}

void PVGradientFill::setStartAndEndPointsFromRect(const Rect& rect, double angle)
{
  // Written as negated comparisons so that a NaN side is turned away too; fabs lets rects with
  // negative sides through.
  if (!(std::fabs(rect.width()) >= kMinFittingSide) || !(std::fabs(rect.height()) >= kMinFittingSide))
    return;
  Point start, end;
  fittedPoints(rect, isRadial(), angle, start, end);
  // The fitted points are in the graphic's coordinates, so they take the same way back as in
  // setStartPoint().
  startPoint_ = throughInverse(xform_, start);
  endPoint_ = throughInverse(xform_, end);
}

void PVGradientFill::xformMe(const AffineTransform& t)
{
  // Appended, so t acts after the transforms already gathered; the stored points and the component
  // record stay untouched.
  xform_.appendTransform(t);
}

// --- Copies and comparison -----------------------------------------------------------

std::shared_ptr<PVSpecialFill> PVGradientFill::copyMe() const
{
  return std::make_shared<PVGradientFill>(*this);
}

std::shared_ptr<PVSpecialFill> PVGradientFill::copyMeWithColorSpace(const ColorSpacePtr& space,
                                                                    platform::RenderingIntent intent) const
{
  auto copy = std::make_shared<PVGradientFill>(*this);
  // A non-colorway copy already in the space keeps sharing its stops, because matchToColorSpace()
  // returns before it asks for stops of its own.
  copy->matchToColorSpace(space, intent);
  return copy;
}

bool PVGradientFill::hasSameValuesAs(const PVGradientFill& other) const
{
  // Read without making own stops, so comparing two sharing copies leaves both sharing.
  const std::vector<std::shared_ptr<PVGradientColor>>& stops = stopsForReading();
  const std::vector<std::shared_ptr<PVGradientColor>>& otherStops = other.stopsForReading();
  if (gradientType_ != other.gradientType_ || stops.size() != otherStops.size())
    return false;
  // Radial fills skip this test, so their points play no part. For axial ones, angles of 3.14 and
  // -3.14 differ by 6.28, which the remainder brings to about -0.003, within tolerance.
  if (!isRadial()) {
    // Directions a full turn apart are the same direction.
    const double turn =
        std::remainder(angleOf(startPoint_, endPoint_) - angleOf(other.startPoint_, other.endPoint_),
                       2 * std::numbers::pi);
    // Negated so that a NaN angle counts as different.
    if (!(std::fabs(turn) <= kSameValuesTolerance))
      return false;
  }
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const PVGradientColor& a = *stops[i];
    const PVGradientColor& b = *otherStops[i];
    // Copies share their stops' plain colours: the very same colour is equal.
    if (std::fabs(a.tValue() - b.tValue()) > kSameValuesTolerance ||
        std::fabs(a.equalMixFraction() - b.equalMixFraction()) > kSameValuesTolerance ||
        (&a.nsColor() != &b.nsColor() && !areColorsEqual(a.nsColor(), b.nsColor())))
      return false;
  }
  return true;
}

// --- Drawing ---------------------------------------------------------------------------

void PVGradientFill::drawShading(GraphicsContext& context) const
{
  context.saveGraphicsState();
  // The shading is built from the stored points, so the transform has to be on the context while
  // it is drawn; the save and restore around it keep it from reaching later drawing.
  context.concatTransform(xform_);
  context.drawShading(shading());
  context.restoreGraphicsState();
}

void PVGradientFill::drawMe(GraphicsContext& context, const PVDrawOptions&)
{
  drawShading(context);
}

void PVGradientFill::drawMeAsImageInRect(GraphicsContext& context, const Rect& rect, double scale)
{
  // The negated form also returns for NaN sides, before any pixel count is worked out from them.
  if (!(rect.width() > 0) || !(rect.height() > 0))
    return;
  if (!(scale > 0) || !std::isfinite(scale))
    scale = 1;
  const double pixels = rect.width() * scale * rect.height() * scale;
  // Both sides shrink by the same factor, hence the square root. A rect of 8192 by 4096 at scale 1
  // has 33,554,432 pixels, twice the limit, so the scale drops to about 0.707.
  if (pixels > kMaxImagePixels)
    scale *= std::sqrt(kMaxImagePixels / pixels);

  // The callback uses the scale as lowered above, so the drawing matches the pixel size asked for.
  // The picture carries alpha only if some stop is transparent.
  const std::optional<platform::Image> image =
      platform::Image::withPixelSize(platform::Size{rect.width() * scale, rect.height() * scale}, nsColorSpace_,
                                     pictureIntent(), hasTransparency(),
                                     [&](GraphicsContext& imageContext) { drawMeInRect(imageContext, rect, scale); });
  const platform::Bitmap* bitmap = image ? image->firstBitmap() : nullptr;
  // A rect too large for any image still gets its fill, as a shading.
  if (!bitmap) {
    drawShading(context);
    return;
  }
  // Drawn into the whole rect whatever the pixel size, so a lowered scale costs sharpness and not
  // extent.
  context.drawBitmap(*bitmap, rect, 1.0);
}

void PVGradientFill::drawMeForPDF(GraphicsContext& context, const Rect& rect, double scale)
{
  // Only whether this exists matters here: it decides between a vector shading and the picture,
  // while the shading drawn below is the fill's own.
  const std::optional<platform::Shading> matched = shadingAsPictureShowsIt(context.renderingIntent());
  if (!matched) {
    drawMeAsImageInRect(context, rect, scale);
    return;
  }
  context.saveGraphicsState();
  context.concatTransform(xform_);
  // A PDF keeps the fill's own colour space, as its picture would: the
  // reader matches the stops' colours as it matches the picture's.
  context.drawShading(shading());
  context.restoreGraphicsState();
}

std::optional<platform::Shading> PVGradientFill::shadingAsPictureShowsIt(platform::RenderingIntent drawingIntent) const
{
  if (!canHoldPicture(nsColorSpace_))
    return std::nullopt;
  // Read once and captured by the function below, so a shading kept by a context does not shift
  // when the settings change later.
  const platform::RenderingIntent storingIntent = pictureIntent();
  // One colour tried first: a space whose conversions cannot be made fails
  // here rather than in the middle of a drawing.
  if (!asPictureShowsIt(startColor(), nsColorSpace_, storingIntent, drawingIntent))
    return std::nullopt;

  // Starts from the fill's own shading to keep its geometry; the function, colour space and exact
  // stops are then replaced.
  platform::Shading matched = shading();
  // Each colour the shading is sampled at is matched, not just the stops:
  // a conversion between spaces bends the blend between them, and the
  // sampling follows the bend.
  matched.function = [info = interpolationFunctionInfo_, space = nsColorSpace_, storingIntent, drawingIntent,
                      band = GradInterpBand{}](double t, std::span<double> out) mutable {
    // The blend is computed in the fill's own space first and only the result is converted, the
    // order in which a picture would get its colours.
    GradientComponents components{};
    const std::span<double> own(components.data(), static_cast<std::size_t>(info->numComponents));
    ::evaluateGradientFunction(*info, band, t, own);
    const std::optional<Color> color = Color::fromComponents(space, own);
    const std::optional<platform::RGBA> shown =
        color ? asPictureShowsIt(*color, space, storingIntent, drawingIntent) : std::nullopt;
    // A sample that fails to convert is left fully transparent, since the function has no way to
    // report an error in the middle of a drawing.
    const platform::RGBA rgba = shown.value_or(platform::RGBA{0, 0, 0, 0});
    const std::array<double, 4> values{rgba.red, rgba.green, rgba.blue, rgba.alpha};
    // Copies no more than the caller's span can hold, or the four values when the span is longer.
    std::copy_n(values.begin(), std::min(values.size(), out.size()), out.begin());
  };
  // The function now yields red, green, blue and alpha whatever the fill's model, so the shading's
  // space has to change with it.
  matched.colorSpace = ColorSpace::genericRGB();
  // The stops describe the fill's own function, not this one.
  matched.exactStops.reset();
  return matched;
}

void PVGradientFill::drawMeInRect(GraphicsContext& context, const Rect& rect, double scale)
{
  context.saveGraphicsState();
  AffineTransform toImage = AffineTransform::scaling(scale, scale);
  // The offset acts on points before the scaling. With the rect's left edge at 100 and a scale of
  // 2, x = 130 lands at (130 - 100) * 2 = 60.
  toImage.translateBy(-rect.minX(), -rect.minY());
  context.concatTransform(toImage);
  drawShading(context);
  context.restoreGraphicsState();
}

void PVGradientFill::drawInRect(GraphicsContext& context, const Rect& rect)
{
  std::shared_ptr<PVGradientFill> swatch = _stupidRGBWorkAroundGradient();
  // Written straight into the swatch's stored points: its transform is the identity, so the rect's
  // coordinates are its own. This fill's transform takes no part in the swatch.
  fittedPoints(rect, isRadial(), angleOf(startPoint_, endPoint_), swatch->startPoint_, swatch->endPoint_);
  context.saveGraphicsState();
  context.clipToRect(rect);
  swatch->drawShading(context);
  context.restoreGraphicsState();
}

void PVGradientFill::drawSwatchInRect(GraphicsContext& context, const Rect& rect)
{
  // The split goes down first so that it shows through the translucent parts of the gradient
  // painted over it.
  if (hasTransparency())
    drawDiagonalSplitSwatch(context, rect);
  drawInRect(context, rect);
}

void PVGradientFill::drawDiagonalSplitSwatch(GraphicsContext& context, const Rect& rect)
{
  const Point lowerLeft{rect.minX(), rect.minY()};
  const Point upperRight{rect.maxX(), rect.maxY()};
  platform::BezierPath upperLeft;
  upperLeft.appendPolygon({lowerLeft, upperRight, Point{rect.minX(), rect.maxY()}});
  platform::BezierPath lowerRight;
  lowerRight.appendPolygon({lowerLeft, upperRight, Point{rect.maxX(), rect.minY()}});
  context.saveGraphicsState();
  context.setFillColor(Color::black());
  context.fillPath(upperLeft);
  context.setFillColor(Color::white());
  context.fillPath(lowerRight);
  context.restoreGraphicsState();
}

void PVGradientFill::drawAsAxialVerticalStripInRect(GraphicsContext& context, const Rect& rect)
{
  context.saveGraphicsState();
  context.clipToRect(rect);
  // Goes directly to shadingOf() without the fill's transform, so the strip lies in the context's
  // coordinates, with t = 0 at the rect's minY and t = 1 at its maxY.
  context.drawShading(shadingOf(kAxial, Point{rect.midX(), rect.minY()}, Point{rect.midX(), rect.maxY()}));
  context.restoreGraphicsState();
}

std::shared_ptr<PVGradientFill> PVGradientFill::_stupidRGBWorkAroundGradient() const
{
  const ColorSpacePtr rgb = ColorSpace::genericRGB();
  // Non-colorway, so the temporary swatch registers no observers.
  auto swatch = std::make_shared<PVGradientFill>(startColor(), endColor(), Point{0, 0}, Point{0, 72}, gradientType_,
                                                 rgb, true);
  swatch->setEqualMixFractionForEndColor(equalMixFractionForEndColor());
  const std::vector<std::shared_ptr<PVGradientColor>>& stops = stopsForReading();
  // Inner stops only, since the constructor has made the two ends. Writing i + 1 < size() instead
  // of i < size() - 1 avoids the unsigned wrap when there are no stops.
  for (std::size_t i = 1; i + 1 < stops.size(); ++i) {
    const PVGradientColor& stop = *stops[i];
    const Color color = stop.nsColor().colorUsingColorSpace(rgb).value_or(stop.nsColor());
    swatch->addGradientColor(
        std::make_shared<PVGradientColor>(color, stop.tValue(), stop.equalMixFraction(), true));
  }
  return swatch;
}

bool PVGradientFill::hasTransparency() const
{
  return std::ranges::any_of(stopsForReading(), [](const auto& stop) { return stop->hasTransparency(); });
}

void PVGradientFill::evaluateGradientFunction(double t, std::span<double> out) const
{
  // A new band for each call, so nothing carries over from one evaluation to the next; a shading
  // keeps one band across its samples instead.
  GradInterpBand band;
  ::evaluateGradientFunction(*interpolationFunctionInfo_, band, t, out);
}

// --- Components and shading --------------------------------------------------------

void PVGradientFill::resetColorComponents()
{
  // Built aside and moved into the shared record at the end, since the stops are still being read
  // and converted while it fills.
  GradInterpFnInfo info;
  info.numComponents = numComponents_;
  const auto count = static_cast<std::size_t>(numComponents_);
  const std::vector<std::shared_ptr<PVGradientColor>>& stops = stopsForReading();
  info.gradientColors.reserve(stops.size());
  // Room for at least one set of components, which the fill without stops needs for its black.
  info.components.reserve(std::max<std::size_t>(stops.size(), 1) * count);
  for (const auto& stop : stops) {
    info.gradientColors.push_back({stop->tValue(), stop->interpolationExponent(), stop->equalMixFraction()});
    // The sets are laid end to end, so stop i begins at i * count: in RGB, with count 4, stop 2
    // starts at index 8.
    const GradientComponents components = stop->componentsIn(nsColorSpace_);
    info.components.insert(info.components.end(), components.begin(),
                           components.begin() + static_cast<std::ptrdiff_t>(count));
  }
  if (stops.empty()) {
    GradientComponents black{};
    // Alpha is the last component. Black is then all zeros before it, except in CMYK, where the
    // fourth ink is full: {0, 0, 0, 1, 1}.
    black[count - 1] = 1;  // opaque
    if (nsColorSpace_->model() == platform::ColorSpaceModel::CMYK)
      black[3] = 1;
    info.components.assign(black.begin(), black.begin() + static_cast<std::ptrdiff_t>(count));
  }
  // In place: the shading's function holds this same record.
  *interpolationFunctionInfo_ = std::move(info);
  componentsCurrent_ = true;
}

platform::Shading PVGradientFill::shading() const
{
  return shadingOf(gradientType_, startPoint_, endPoint_);
}

// The other drawing paths get their shading from here too, so the link between a shading and the
// live record is made in this one place.
platform::Shading PVGradientFill::shadingOf(std::uint64_t type, Point start, Point end) const
{
  // The function shares the record, so a shading that a context keeps (a
  // recording, a PDF page) stays valid when the fill changes or goes. Its
  // band is its own: each tile drawing the fill makes its own shading.
  platform::ShadingFunction function = [info = interpolationFunctionInfo_, band = GradInterpBand{}](
                                           double t, std::span<double> out) mutable {
    ::evaluateGradientFunction(*info, band, t, out);
  };
  // Every type other than kAxial is drawn as radial, in agreement with isRadial(). Both circles
  // are centred on the start point, with radii from 0 to the distance to the end point.
  platform::Shading shading =
      type != kAxial ? platform::Shading::radial(start, 0, start, distanceBetweenPoints(start, end), nsColorSpace_,
                                                 std::move(function), true, true)
                     : platform::Shading::axial(start, end, nsColorSpace_, std::move(function), true, true);
  shading.exactStops = exactStops();
  return shading;
}

std::shared_ptr<const std::vector<platform::ShadingColorStop>> PVGradientFill::exactStops() const
{
  const GradInterpFnInfo& info = *interpolationFunctionInfo_;
  // Only a record made for the fill's present space describes what the
  // function draws in it.
  if (info.gradientColors.size() < 2 || info.numComponents != nsColorSpace_->numberOfColorComponents() + 1)
    return nullptr;
  auto stops = std::make_shared<std::vector<platform::ShadingColorStop>>();
  for (std::size_t i = 0; i < info.gradientColors.size(); ++i) {
    const std::span<const double> components = info.componentsOf(i);
    // One stop without components drops the whole list, as a partial one would describe a
    // different gradient.
    if (components.empty())
      return nullptr;
    const GradInterpStop& stop = info.gradientColors[i];
    // Splits alpha from the colour: an RGB set {1, 0, 0, 0.5} is passed on as colour {1, 0, 0} and
    // alpha 0.5.
    stops->push_back({stop.tValue, std::vector<double>(components.begin(), components.end() - 1),
                      stop.equalMixFraction, components.back()});
  }
  return stops;
}

// --- Colour spaces and colorways -----------------------------------------------------

void PVGradientFill::matchToColorSpace(const ColorSpacePtr& space, platform::RenderingIntent intent)
{
  if (!space)
    return;
  // A fill wholly in the space already has nothing to convert, and its
  // components stand: a tool context takes the gradient of every step of
  // a drag in the gradient palette through here.
  const bool alreadyIn = isWhollyIn(space);
  // The check above has to come first: it compares against nsColorSpace_, which this call
  // replaces. The stops below need the new space in place, because setColorWithNoReset() converts
  // into it.
  setColorSpace(space);
  if (alreadyIn)
    return;
  // Asked for only once a conversion is certain, so copies that need none go on sharing.
  ownStops();
  for (const std::shared_ptr<PVGradientColor>& stop : gradientColors_) {
    // A stop whose colour has no conversion keeps the colour it had, and the others still move.
    if (std::optional<Color> converted = stop->nsColor().colorUsingColorSpace(space, intent))
      setColorWithNoReset(*converted, *stop);
  }
  // One rebuild for the whole batch instead of one for each stop.
  stopsChanged();
}

bool PVGradientFill::isWhollyIn(const ColorSpacePtr& space) const
{
  return platform::sameColorSpace(nsColorSpace_, space) &&
         std::ranges::all_of(stopsForReading(), [&](const std::shared_ptr<PVGradientColor>& stop) {
           return platform::sameColorSpace(stop->nsColor().colorSpace(), space);
         });
}

void PVGradientFill::assignColorSpace(const ColorSpacePtr& space)
{
  if (!space)
    return;
  ownStops();
  setColorSpace(space);
  for (const std::shared_ptr<PVGradientColor>& stop : gradientColors_) {
    // The component values already mean the right thing in this space, so the stop is left
    // untouched.
    if (platform::sameColorSpace(stop->nsColor().colorSpace(), space))
      continue;
    if (std::optional<Color> assigned = ::assignColorSpace(stop->nsColor(), space))
      stop->setColor(*assigned);
  }
  stopsChanged();
}

void PVGradientFill::releaseResources()
{
  if (isNonColorway_)
    return;
  resourcesReleased_ = true;
  // Releases first to last; reacquireResources() walks the other way to mirror it.
  ownStops();
  for (const std::shared_ptr<PVGradientColor>& stop : gradientColors_)
    stop->releaseResources();
}

void PVGradientFill::reacquireResources()
{
  if (isNonColorway_)
    return;
  resourcesReleased_ = false;
  ownStops();
  // Last to first, so that colours return to the table at their old places.
  for (auto it = gradientColors_.rbegin(); it != gradientColors_.rend(); ++it)
    (*it)->reacquireResources();
}

void PVGradientFill::convertToNonColorway()
{
  if (isNonColorway_)
    return;
  isNonColorway_ = true;
  ownStops();
  for (const std::shared_ptr<PVGradientColor>& stop : gradientColors_)
    stop->convertToNonColorway();
  // With the stops turned into plain ones, a table change must no longer trigger a rebuild.
  colorObservers_.clear();
}

void PVGradientFill::convertToColorwayWithColorwayManager(PVColorwayManager& table)
{
  isNonColorway_ = false;
  // The fill may have been a non-colorway copy still sharing its stops; converting those would
  // turn every other sharer's stops into table colours as well.
  ownStops();
  for (const std::shared_ptr<PVGradientColor>& stop : gradientColors_)
    stop->convertToColorwayWithColorwayManager(table);
  // Works only because isNonColorway_ was cleared above; with the flag set it would register
  // nothing.
  resetPVColorNotifications();
}

void PVGradientFill::resetPVColorNotifications()
{
  // Rebuilt from nothing each time, so calling this again does not pile up observers for the same
  // colours.
  colorObservers_.clear();
  if (isNonColorway_)
    return;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The two sets keep a colour or table used by several stops from being watched twice. Three
  // stops with two distinct colours of one table give three observers: two for colours, one for
  // the table.
  std::set<const PVColor*> colors;
  std::set<const PVColorwayManager*> tables;
  for (const std::shared_ptr<PVGradientColor>& stop : stopsForReading()) {
    const std::shared_ptr<PVColor> entry = stop->color().pvColor();
    if (!entry || !colors.insert(entry.get()).second)
      continue;
    colorObservers_.push_back(
        center.addObserver(PVColorwayColorChanged, entry.get(), [this](const auto&) { colorwayChanged(); }));
    // A colour without an owner is watched by itself, as there is no table whose switch could
    // affect it.
    if (entry->owner() && tables.insert(entry->owner()).second)
      colorObservers_.push_back(
          center.addObserver(PVCurrentColorwayChanged, entry->owner(), [this](const auto&) { colorwayChanged(); }));
  }
}

void PVGradientFill::colorwayChanged()
{
  // The stops still refer to the same table colours and only their values have changed, so the
  // observers stay as they are.
  resetColorComponents();
}

// --- Stops ---------------------------------------------------------------------------

void PVGradientFill::stopsChanged()
{
  resetColorComponents();
  // The stops may hold other table colours now.
  if (!isNonColorway_)
    resetPVColorNotifications();
}

void PVGradientFill::sortColorsByT()
{
  ownStops();
  // Stable, so stops with equal t keep their present order, and with it the question of which is
  // first or last.
  std::stable_sort(gradientColors_.begin(), gradientColors_.end(),
                   [](const auto& a, const auto& b) { return a->tValue() < b->tValue(); });
}

void PVGradientFill::setEqualMixFraction(double fraction, PVGradientColor& stop)
{
  // The stop passed in has to be one from gradientColors(). One from a shared list would not
  // belong to this fill, and the change would miss the stops it draws.
  ownStops();
  stop.setEqualMixFraction(fraction);
  // The colours are the same as before, so the components are rebuilt without setting up the
  // observers again.
  resetColorComponents();
}

void PVGradientFill::setEqualMixFractionForEndColor(double fraction)
{
  // While the fill shares its stops gradientColors_ is empty, so without this call the test below
  // would skip the change.
  ownStops();
  if (!gradientColors_.empty())
    setEqualMixFraction(fraction, *gradientColors_.back());
}

double PVGradientFill::equalMixFractionForEndColor() const
{
  const std::vector<std::shared_ptr<PVGradientColor>>& stops = stopsForReading();
  return stops.empty() ? 0.5 : stops.back()->equalMixFraction();
}

void PVGradientFill::setTValue(double t, PVGradientColor& stop)
{
  ownStops();
  stop.setTValue(t);
  // Sorting moves pointers and not stops, so the reference stays valid. Moving the first of stops
  // at 0, 0.5 and 1 to 0.7 gives 0.5, 0.7, 1, and the former middle stop now supplies
  // startColor().
  sortColorsByT();
  resetColorComponents();
}

void PVGradientFill::setColor(const Color& color, PVGradientColor& stop)
{
  setColorWithNoReset(color, stop);
  stopsChanged();
}

void PVGradientFill::setColorWithNoReset(const Color& color, PVGradientColor& stop)
{
  ownStops();
  // The record lags behind until the caller ends the batch with stopsChanged() or
  // resetColorComponents(); a copy taken in between computes its own components.
  componentsCurrent_ = false;
  stop.setColor(colorInFillSpace(color));
}

void PVGradientFill::setColor(const Color& color, std::int64_t index)
{
  // Comes before the bounds test, which would otherwise measure an empty list in a sharing copy
  // and ignore a valid index.
  ownStops();
  if (index >= 0 && index < static_cast<std::int64_t>(gradientColors_.size()))
    setColor(color, *gradientColors_[static_cast<std::size_t>(index)]);
}

std::optional<Color> PVGradientFill::colorForIndex(std::int64_t index) const
{
  const std::vector<std::shared_ptr<PVGradientColor>>& stops = stopsForReading();
  if (index < 0 || index >= static_cast<std::int64_t>(stops.size()))
    return std::nullopt;
  return stops[static_cast<std::size_t>(index)]->nsColor();
}

void PVGradientFill::setStartColor(const Color& color)
{
  ownStops();
  if (!gradientColors_.empty())
    setColor(color, *gradientColors_.front());
}

void PVGradientFill::setEndColor(const Color& color)
{
  ownStops();
  if (!gradientColors_.empty())
    setColor(color, *gradientColors_.back());
}

Color PVGradientFill::startColor() const
{
  const std::vector<std::shared_ptr<PVGradientColor>>& stops = stopsForReading();
  return stops.empty() ? Color::black() : stops.front()->nsColor();
}

Color PVGradientFill::endColor() const
{
  const std::vector<std::shared_ptr<PVGradientColor>>& stops = stopsForReading();
  return stops.empty() ? Color::black() : stops.back()->nsColor();
}

void PVGradientFill::addGradientColor(std::shared_ptr<PVGradientColor> stop)
{
  if (!stop)
    return;
  ownStops();
  // Changes the caller's own object, which the fill then holds jointly; a later edit of it from
  // outside does not rebuild the components.
  stop->setColor(colorInFillSpace(stop->nsColor()));
  gradientColors_.push_back(std::move(stop));
  // The new stop was pushed last and the sort is stable, so it lands after any existing stop with
  // the same t.
  sortColorsByT();
  stopsChanged();
}

void PVGradientFill::removeGradientColor(const PVGradientColor& stop)
{
  ownStops();
  // Found by address, so an equal stop belonging to another fill is not a match and removes
  // nothing.
  auto it = std::find_if(gradientColors_.begin(), gradientColors_.end(),
                         [&stop](const auto& held) { return held.get() == &stop; });
  if (it == gradientColors_.end())
    return;
  // May destroy the stop that the parameter refers to, so it is not used after this.
  gradientColors_.erase(it);
  stopsChanged();
}

// --- Shared stops --------------------------------------------------------------------

const std::vector<std::shared_ptr<PVGradientColor>>& PVGradientFill::gradientColors() const
{
  // Callers can edit the stops through these pointers, so shared ones are never handed out here.
  makeOwnStops();
  return gradientColors_;
}

const std::vector<std::shared_ptr<PVGradientColor>>& PVGradientFill::stopsForReading() const
{
  // The acquire pairs with the release in makeOwnStops(): a thread that sees the flag cleared also
  // sees gradientColors_ filled.
  return sharesStops_.load(std::memory_order_acquire) ? *sharedStops_ : gradientColors_;
}

void PVGradientFill::makeOwnStops() const
{
  // Fast way out without the lock once the fill has its own stops, which is the usual state after
  // the first request.
  if (!sharesStops_.load(std::memory_order_acquire))
    return;
  // Tiles drawing a fill on several threads may ask at once. The shared
  // stops stay while others may be reading them.
  static std::mutex making;
  const std::scoped_lock lock(making);
  // Tested again under the lock, because another thread may have made the stops while this one
  // waited; replacing them then would break references already given out.
  if (!sharesStops_.load(std::memory_order_relaxed))
    return;
  std::vector<std::shared_ptr<PVGradientColor>> own;
  own.reserve(sharedStops_->size());
  for (const std::shared_ptr<PVGradientColor>& stop : *sharedStops_)
    own.push_back(PVGradientColor::nonColorwayCopyOf(*stop));
  gradientColors_ = std::move(own);
  // Cleared last, after gradientColors_ is complete, since readers switch to that list the moment
  // they see it. sharedStops_ is left alone for those still going through it.
  sharesStops_.store(false, std::memory_order_release);
}

void PVGradientFill::ownStops()
{
  makeOwnStops();
  // Lets go of the shared list, which a reader on another thread could still be using; a change of
  // stops must therefore not run alongside drawing or copying of the same fill.
  sharedStops_.reset();
}
