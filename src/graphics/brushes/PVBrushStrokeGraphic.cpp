/*
 * Carries the centre line, pressure curve and brush copy of a stroke through display, editing,
 * transforms and storage. An edited centre line goes to newGraphicForNewPath, which has the shared
 * applicator paint through brushAlong and passes the result to takeOverStrokeLook; the old
 * stroke's outlines stay untouched. Any part may be missing: without a centre line there is no
 * hilite, without a brush copy no re-brushing. The centre line's width is set to 0 wherever a new
 * one is taken in.
 */
#include "graphics/brushes/PVBrushStrokeGraphic.h"

#include "graphics/brushes/BrushKeys.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVBrushApplicator.h"
#include "graphics/display/SelectionHilite.h"

#include "geometry/KeyedArchiving.h"

#include <string>
#include <utility>

using platform::BezierPath;

namespace {

// The path archived under `key`; none when absent or unreadable.
std::optional<BezierPath> readStrokePath(const platform::PlistDictionary& dict, const char* key)
{
  const platform::PlistData* data = dict.data(key);
  // Empty data is what writeStrokeParts stores for a stroke without a pressure curve, so it means
  // none and is not reported as a problem.
  if (!data || data->empty())
    return std::nullopt;
  return unarchivePath(*data);
}

// The brush copy under kStrokeBrushKey; none when absent. A brush that
// cannot be read (or whose counts are out of range) is reported and left out.
std::shared_ptr<PVBrush> readStrokeBrush(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  const platform::PlistDictionary* brushDict = dict.dictionary(kStrokeBrushKey);
  if (!brushDict)
    return nullptr;
  platform::ProblemReport::Place inBrush(context.problems, "brush");
  platform::Result<std::shared_ptr<PVBrush>> brush = PVBrush::brushFromPropertyList(*brushDict, &context.problems, &context.budget);
  if (!brush) {
    // The brush's own error goes in first, then what it means for the stroke, which is still read
    // without the copy.
    context.reportProblem(brush.error());
    context.reportProblem("The brush of a brush stroke could not be read; the stroke cannot be re-brushed.");
    return nullptr;
  }
  return std::move(brush).value();
}

}  // namespace

template <typename Base>
void PVBrushStrokeGraphic<Base>::selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions&,
                                                const platform::Rect& rect)
{
  if (!this->isVisible() || !hilitePath_ || !platform::intersectsRect(this->bbox(), rect))
    return;
  context.saveGraphicsState();
  // Clips stay in force until the state is restored, so they have to go in after the save.
  clipToStrokeClips(context);
  BezierPath hilite = *hilitePath_;
  strokePathAsHilite(hilite, context);
  context.restoreGraphicsState();
}

template <typename Base>
void PVBrushStrokeGraphic<Base>::clipToStrokeClips(platform::GraphicsContext& context) const
{
  if (!this->clipPaths_)
    return;
  for (const BezierPath& clip : *this->clipPaths_)
    context.clipToPath(clip);
}

template <typename Base>
void PVBrushStrokeGraphic<Base>::setPath(const BezierPath& path)
{
  hilitePath_ = path;
  hilitePath_->setLineWidth(0);
}

template <typename Base>
std::shared_ptr<PVGraphic> PVBrushStrokeGraphic<Base>::newGraphicForNewPath(
    const BezierPath& path, const std::optional<BezierPath>& pressureSpline, PVBrushingContext& brushing)
{
  PVBrushApplicator* applicator = PVBrushApplicator::sharedBrushApplicator();
  // brushAlong and its override use the brush copy without testing it, so this check has to come
  // first.
  if (!applicator || !selfBrush_)
    return nullptr;
  return takeOverStrokeLook(
      brushAlong(*applicator, path, pressureSpline ? pressureSpline : pressureSpline_, brushing), *this);
}

template <typename Base>
std::vector<std::shared_ptr<PVGraphic>> PVBrushStrokeGraphic<Base>::brushAlong(
    PVBrushApplicator& applicator, const BezierPath& path, const std::optional<BezierPath>& pressureSpline,
    PVBrushingContext& brushing)
{
  return applicator.brushObjectsForPath(path, pressureSpline, selfBrush_, brushing);
}

template <typename Base>
void PVBrushStrokeGraphic<Base>::setStrokeParts(std::optional<BezierPath> hilitePath,
                                                std::optional<BezierPath> pressureSpline,
                                                std::shared_ptr<PVBrush> selfBrush)
{
  hilitePath_ = std::move(hilitePath);
  if (hilitePath_)
    hilitePath_->setLineWidth(0);
  pressureSpline_ = std::move(pressureSpline);
  selfBrush_ = std::move(selfBrush);
  // The copy carries no colour at rest; a stroke that paints in its own colour lends it one only
  // during brushAlong.
  if (selfBrush_)
    selfBrush_->setBrushColor(std::nullopt);
  this->flags_.put(flagStruct::kHasEditableSpline, true);
}

// The pressure curve is left out because it is read by fraction of the path's length, not by
// position in the drawing.
template <typename Base>
void PVBrushStrokeGraphic<Base>::xformStrokeParts(const platform::AffineTransform& transform, int type)
{
  if (hilitePath_)
    hilitePath_->transformUsing(transform);
  if (this->clipPaths_) {
    for (BezierPath& clip : *this->clipPaths_)
      clip.transformUsing(transform);
  }
  if (selfBrush_)
    selfBrush_->scaleForTransform(transform, type);
}

template <typename Base>
void PVBrushStrokeGraphic<Base>::readStrokeParts(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  hilitePath_ = readStrokePath(dict, kStrokeCentreLineKey);
  if (hilitePath_)
    hilitePath_->setLineWidth(0);
  pressureSpline_ = readStrokePath(dict, kStrokePressureSplineKey);
  selfBrush_ = readStrokeBrush(dict, context);
  // Re-brushing needs the copy, so a stroke read without one does not offer its spline for
  // editing.
  this->flags_.put(flagStruct::kHasEditableSpline, selfBrush_ != nullptr);
}

template <typename Base>
void PVBrushStrokeGraphic<Base>::writeStrokeParts(platform::PlistDictionary& dict) const
{
  // A missing centre line is written as an archived empty path, a missing pressure curve as empty
  // data, which readStrokePath turns back into none.
  dict[kStrokeCentreLineKey] = archivePath(hilitePath_.value_or(BezierPath()));
  dict[kStrokePressureSplineKey] = pressureSpline_ ? archivePath(*pressureSpline_) : platform::PlistData();
  if (selfBrush_)
    dict[kStrokeBrushKey] = selfBrush_->propertyListRepresentation();
}

// The template bodies live here and the header declares these two instantiations extern, so a
// further base class needs its own line in both places.
template class PVBrushStrokeGraphic<PVGraphic>;
template class PVBrushStrokeGraphic<PVInstancingGraphic>;
