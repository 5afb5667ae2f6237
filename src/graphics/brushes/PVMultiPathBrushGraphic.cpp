/*
 * Builds, reads, draws, exports, copies and stores a stroke made of filled outlines. New strokes
 * and copies go through initialize, while stored ones go through readFromPropertyList; both leave
 * a centre line in place and finish by computing the bounds. Screen drawing and PostScript output
 * both ask colorOfPath for each outline's colour, which depends on the outline's index and on how
 * many there are, so the order and number of outlines are part of the stroke's look. Whatever
 * changes outlines or clips has to be followed by resetBounds, since drawing is skipped by
 * bounding box.
 */
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/paint/CopiedColors.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVBrushApplicator.h"
#include "graphics/services/PVPSContext.h"
#include "graphics/services/PVSettingsHub.h"
#include "graphics/paint/PostScriptColor.h"

#include "geometry/KeyedArchiving.h"
#include "geometry/PathPostScript.h"

#include <cinttypes>

using platform::BezierPath;
using platform::GraphicsContext;
using platform::Rect;

namespace {

constexpr char kShadingRuleKey[] = "k053";  // string: the name of the shading rule

}  // namespace

std::shared_ptr<PVMultiPathBrushGraphic> PVMultiPathBrushGraphic::make(
    std::vector<BezierPath> paths, BezierPath hilitePath, std::optional<BezierPath> pressureSpline,
    const std::optional<platform::Color>& fillColor, std::int32_t blendMode, double alpha, PVShadingRule rule,
    std::shared_ptr<PVBrush> selfBrush, bool isNonColorway)
{
  auto graphic = create<PVMultiPathBrushGraphic>();
  // The flag has to be in place before colorToHold is called on the graphic, because a colorway
  // stroke holds the colour table's colour instead of the one passed in.
  graphic->setIsNonColorway(isNonColorway);
  graphic->initialize(std::move(paths), std::move(hilitePath), std::move(pressureSpline),
                      graphic->colorToHold(fillColor), blendMode, alpha, rule, std::move(selfBrush), isNonColorway);
  return graphic;
}

void PVMultiPathBrushGraphic::initialize(std::vector<BezierPath> paths, BezierPath hilitePath,
                                         std::optional<BezierPath> pressureSpline,
                                         std::optional<PVColorValue> fillColor, std::int32_t blendMode, double alpha,
                                         PVShadingRule rule, std::shared_ptr<PVBrush> selfBrush, bool isNonColorway)
{
  pathArray_ = std::move(paths);
  setStrokeParts(std::move(hilitePath), std::move(pressureSpline), std::move(selfBrush));
  flags_.put(flagStruct::kIsNonColorway, isNonColorway);
  // The outlines are filled and never stroked, so the graphic is marked as neither a path nor
  // stroked, whatever its outlines look like.
  flags_.put(flagStruct::kIsPath, false);
  flags_.put(flagStruct::kClosed, false);
  flags_.put(flagStruct::kStroked, false);
  flags_.put(flagStruct::kFilled, true);
  // setStrokeColor does nothing for brush strokes, so the empty stroke colour is put into the
  // field directly.
  holdColor(strokeColor_, std::nullopt);
  holdColor(fillColor_, std::move(fillColor));
  blendMode_ = blendMode;
  setAlpha(alpha);
  shadingRule_ = rule;
  resetBounds();
}

std::shared_ptr<PVGraphic> PVMultiPathBrushGraphic::loadGraphicFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  auto graphic = createForReading<PVMultiPathBrushGraphic>(context);
  if (!graphic->readFromPropertyList(dict, context))
    return nullptr;
  return graphic;
}

// Expects a newly created graphic, since outlines are appended to pathArray_. On false the graphic
// may be half filled, and the loader drops it.
bool PVMultiPathBrushGraphic::readFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  loadBaseGraphicFromPropertyListRepresentation(dict, context);

  const platform::PlistArray* paths = dict.array(kPathsKey);
  const std::optional<std::int64_t> count = dict.integer(kPathCountKey);
  // The test for a negative count comes before the cast, which would turn -1 into a huge unsigned
  // number. A count of 3 beside two outlines rejects the stroke.
  if (!paths || !count || *count < 0 || static_cast<std::size_t>(*count) != paths->size()) {
    context.reportProblem("A brush stroke whose outline count does not match its outlines was left out.");
    return false;
  }
  for (const platform::PlistValue& entry : *paths) {
    const platform::PlistData* data = entry.asData();
    std::optional<BezierPath> path = data ? unarchivePath(*data) : std::nullopt;
    // One bad outline rejects the whole stroke. Skipping it would shift the index of the later
    // outlines and lower the count, and so change the colours an alpha ramp gives.
    if (!path) {
      context.reportProblem("A brush stroke with an unreadable outline was left out.");
      return false;
    }
    pathArray_.push_back(std::move(*path));
  }
  readStrokeParts(dict, context);
  // copyMe dereferences the centre line without a test, so a stroke stored without a readable one
  // gets an empty path here.
  if (!hilitePath_)
    setPath(BezierPath());
  const std::string* ruleName = dict.string(kShadingRuleKey);
  shadingRule_ = PVMultiPathBrushShader::ruleNamed(ruleName ? *ruleName : std::string_view());
  makeFlagsAgreeWithContent();
  resetBounds();
  return true;
}

// --- Bounds and colours --------------------------------------------------------------

void PVMultiPathBrushGraphic::resetBounds()
{
  Rect box;
  for (const BezierPath& path : pathArray_)
    box = platform::unionRect(box, path.bounds());
  if (clipPaths_)
    box = approximateBboxByRenderingUsingMaximumBbox(box);
  setBbox(box);
}

std::optional<platform::Color> PVMultiPathBrushGraphic::colorOfPath(std::int64_t index) const
{
  // A guideline shows in the guideline colour on every outline, and the shading rule is not asked.
  if (isGuideline())
    return PVSettingsHub::shared().guidelineColor();
  // The info is put together on each call, so a changed fill colour shows at the next drawing
  // without any stored outline colours to refresh.
  PVShadingRuleInfo info{fillColor_, index, static_cast<std::int64_t>(pathArray_.size())};
  return PVMultiPathBrushShader::installedShader().shade(shadingRule_, info);
}

// --- Drawing ------------------------------------------------------------------------------

bool PVMultiPathBrushGraphic::usesTransparencyLayer() const
{
  // Overlapping outlines have to be composited as one before alpha, blend mode or shadow applies.
  // Two outlines filled separately at alpha 0.5 would cover 0.75 where they overlap, and each
  // would cast its own shadow. A single outline needs the layer only when it has both a shadow and
  // clips.
  const bool layered = hasShadow() || blendMode_ != 0 || alpha_ < 1;
  return (pathArray_.size() > 1 && layered) || (hasShadow() && clipPaths_);
}

void PVMultiPathBrushGraphic::drawMe(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect)
{
  drawWithFrame(context, options, rect, usesTransparencyLayer(), [this](GraphicsContext& c) {
    for (std::size_t i = 0; i < pathArray_.size(); ++i) {
      std::optional<platform::Color> color = colorOfPath(static_cast<std::int64_t>(i));
      // An outline without a colour is skipped, but it keeps its index, so the others keep their
      // shade.
      if (!color)
        continue;
      c.setFillColor(*color);
      c.fillPath(pathArray_[i]);
    }
  });
}

void PVMultiPathBrushGraphic::objectIDDrawMe(GraphicsContext& context, const PVDrawOptions&, const Rect& rect)
{
  if (!isVisible() || !platform::intersectsRect(bbox(), rect))
    return;
  context.saveGraphicsState();
  clipToStrokeClips(context);
  // All outlines share the one object ID colour; the shading rule, alpha and blend mode play no
  // part here.
  context.setFillColor(fillObjectIDColor());
  for (const BezierPath& path : pathArray_)
    context.fillPath(path);
  context.restoreGraphicsState();
}

void PVMultiPathBrushGraphic::reportOtherAttributes(AttributeRecord& record) const
{
  record.mergeFill(1, fillColor(), nullptr);
  record.allowsFill = true;
}

// --- PostScript ------------------------------------------------------------------------------

void PVMultiPathBrushGraphic::countElements(ElementCount& count) const
{
  if (!isVisible())
    return;
  ++count.numObjects;
  ++count.numPaths;
  count.numClips += clipPaths_ ? static_cast<std::int64_t>(clipPaths_->size()) : 0;
}

// Writes one procedure named by the object index, which defines a numbered path per outline and
// then paints them in list order. With objectIndex 4, pathIndex 10 and three outlines it writes
// PROC4 with PATH10 to PATH12 and leaves pathIndex at 13.
void PVMultiPathBrushGraphic::psDrawMe(PVPSContext& context) const
{
  if (!isVisible() || !context.fp)
    return;
  PVPSStream& fp = *context.fp;
  // Both indices are taken before anything is written, so that the definitions and the painting
  // below use the same numbers.
  const std::int64_t objectNumber = context.objectIndex;
  const std::int64_t firstPath = context.pathIndex;
  const auto count = static_cast<std::int64_t>(pathArray_.size());

  fp.write("objDict begin\n");
  fp.write("/PROC%" PRId64 " {\n", objectNumber);
  fp.write("pathDict begin\n");
  for (std::int64_t i = 0; i < count; ++i) {
    fp.write("/PATH%" PRId64 " {\n", firstPath + i);
    pathToPS(pathArray_[static_cast<std::size_t>(i)], fp);
    fp.write("} def\n");
  }
  fp.write("end\n");
  if (clipPaths_) {
    // The clips hold only up to the matching grestore, which is written under the same condition
    // so that the pair stays balanced.
    fp.write("gsave\n");
    clipPathsToPS(*clipPaths_, context.clipIndex, fp);
  }
  for (std::int64_t i = 0; i < count; ++i) {
    // Every outline gets its colour, converted to the document's model;
    // alpha is not written.
    if (std::optional<platform::Color> color = colorOfPath(i))
      writePSColorLine(fp, *color, context.documentColorSpace);
    fp.write("PATH%" PRId64 " f\n", firstPath + i);
  }
  if (clipPaths_)
    fp.write("grestore\n");
  fp.write("} bind def\n");
  fp.write("end\n");
  context.placeProcedure(objectNumber);
  // Moves on by the number of outlines, so that the next object's path names do not collide with
  // these.
  context.pathIndex += count;
  context.incrementProgressPanel();
}

// --- Centre line and re-brushing -----------------------------------------------------------

std::vector<std::shared_ptr<PVGraphic>> PVMultiPathBrushGraphic::brushAlong(
    PVBrushApplicator& applicator, const BezierPath& path, const std::optional<BezierPath>& pressureSpline,
    PVBrushingContext& brushing)
{
  // The brush copy is lent the fill colour for the applicator's call and cleared afterwards,
  // because it is otherwise kept without one. newGraphicForNewPath has already made sure that the
  // copy exists.
  selfBrush_->setBrushColor(fillColor());
  std::vector<std::shared_ptr<PVGraphic>> strokes =
      applicator.brushObjectsForPath(path, pressureSpline, selfBrush_, brushing);
  selfBrush_->setBrushColor(std::nullopt);
  return strokes;
}

// Answers the current point of the first outline, or the origin when there are no outlines or the
// first is empty.
platform::Point PVMultiPathBrushGraphic::pointOnGraphic() const
{
  if (pathArray_.empty() || pathArray_.front().isEmpty())
    return {};
  return pathArray_.front().currentPoint();
}

// --- Copying and transforming ------------------------------------------------------------

std::shared_ptr<PVGraphic> PVMultiPathBrushGraphic::copyMe()
{
  auto copy = create<PVMultiPathBrushGraphic>();
  copy->setIsNonColorway(isNonColorway());
  // The brush is copied, not shared, because brushAlong and xformMe change it in place and would
  // otherwise alter the other stroke too.
  copy->initialize(pathArray_, *hilitePath_, pressureSpline_, colorForCopy(fillColor_, isNonColorway()), blendMode_,
                   alpha_, shadingRule_, selfBrush_ ? selfBrush_->lightweightCopyMe() : nullptr, isNonColorway());
  copy->setHasClips(hasClips());
  copy->setIsGuideline(isGuideline());
  if (clipPaths_) {
    for (const BezierPath& clip : *clipPaths_)
      copy->addClip(clip);
  }
  if (shadow_) {
    // The shadow goes straight into the field, so the flag that announces it has to be set here as
    // well.
    copy->shadow_ = shadowForCopy(*shadow_, isNonColorway());
    copy->flags_.put(flagStruct::kHasShadow, true);
  }
  return copy;
}

void PVMultiPathBrushGraphic::xformMe(const platform::AffineTransform& transform, int type)
{
  for (BezierPath& path : pathArray_)
    path.transformUsing(transform);
  // The clip paths and the centre line move along with the outlines. The bounds are computed after
  // both steps, since they depend on outlines and clips alike.
  xformStrokeParts(transform, type);
  resetBounds();
}

// --- Property list ---------------------------------------------------------------------------

platform::PlistDictionary PVMultiPathBrushGraphic::propertyListRepresentation(PVContextInfo& context) const
{
  platform::PlistDictionary dict = PVGraphic::propertyListRepresentation(context);
  platform::PlistArray paths;
  for (const BezierPath& path : pathArray_)
    paths.emplace_back(archivePath(path));
  // The count has to equal the length of the array, or readFromPropertyList will refuse the
  // stroke.
  dict[kPathCountKey] = static_cast<std::int64_t>(pathArray_.size());
  dict[kPathsKey] = std::move(paths);
  writeStrokeParts(dict);
  dict[kShadingRuleKey] = std::string(PVMultiPathBrushShader::nameOfRule(shadingRule_));
  return dict;
}
