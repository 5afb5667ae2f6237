/*
 * Builds the row lists and example curves of the path tools and picks a list by the context's last
 * path tool at each layout. Type 31 is settled in listFor from the closed and stroked flags, and
 * that branch also configures the shared rows before they are stacked; other types are looked up
 * in a map. The example is drawn from one of two prepared paths chosen by the same closed flag, so
 * the drawing and the rows agree.
 */
#include "options/sets/PVPathToolControlSet.h"

#include "geometry/PathDrawingAids.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "options/sets/PVSharedRowOptions.h"
#include "options/views/paths/PVBezierSegmentTypeControlsView.h"
#include "options/views/effects/PVEffectsControlsView.h"
#include "options/views/paths/PVEqualWingsControlsView.h"
#include "options/views/paths/PVKeepJoinAngleOnEditControlsView.h"
#include "options/views/stroke/PVNewStrokeControlsView.h"
#include "options/views/shapes/PVOpenClosedControlsView.h"
#include "options/views/paths/PVPathToolTypeControlsView.h"
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"
#include "options/views/paths/PVSmoothJoinControlsView.h"
#include "options/views/color/PVStrokeOnlyColorControlsView.h"
#include "platform/drawing/GraphicsContext.h"
#include "tools/paths/PVPathToolInfo.h"

namespace {

// Also the type assumed when there is no context, which leads to the open list.
constexpr std::uint64_t kBezierPathToolType = 31;
constexpr double kControlPointMarkSize = 6.0;

}  // namespace

PVPathToolControlSet::PVPathToolControlSet() : PVExampleControlSet("Path Tools"), pathToolInfo_(PVPathToolInfo::startingValues())
{
  const ViewList chooserAndTitle = {row<PVPathToolTypeControlsView>(), rule(), title()};
  // Listed from the bottom of the panel up, so the title is last and the chooser comes just before
  // it.
  bezierPathClosedWithLineWidth_ = {row<PVEffectsControlsView>(),
                                    rule(),
                                    row<PVKeepJoinAngleOnEditControlsView>(),
                                    row<PVEqualWingsControlsView>(),
                                    row<PVSmoothJoinControlsView>(),
                                    rule(),
                                    row<PVNewStrokeControlsView>(),
                                    row<PVSFColorWellsAndButtonsControlsView>(),
                                    rule(),
                                    row<PVOpenClosedControlsView>(),
                                    row<PVBezierSegmentTypeControlsView>(),
                                    rule(),
                                    example(),
                                    rule(),
                                    row<PVPathToolTypeControlsView>(),
                                    rule(),
                                    title()};
  // Taken from the finished list, so a row added above appears here too; only the stroke row is
  // left out.
  bezierPathClosedNoLineWidth_ = without<PVNewStrokeControlsView>(bezierPathClosedWithLineWidth_);
  // Row for row the closed list, but with the stroke-only colours in place of the stroke and fill
  // wells.
  bezierPathOpen_ = {row<PVEffectsControlsView>(),
                     rule(),
                     row<PVKeepJoinAngleOnEditControlsView>(),
                     row<PVEqualWingsControlsView>(),
                     row<PVSmoothJoinControlsView>(),
                     rule(),
                     row<PVNewStrokeControlsView>(),
                     row<PVStrokeOnlyColorControlsView>(),
                     rule(),
                     row<PVOpenClosedControlsView>(),
                     row<PVBezierSegmentTypeControlsView>(),
                     rule(),
                     example(),
                     rule(),
                     row<PVPathToolTypeControlsView>(),
                     rule(),
                     title()};
  editControlPoints_ = {row<PVKeepJoinAngleOnEditControlsView>(), rule(), row<PVPathToolTypeControlsView>(), rule(),
                        title()};
  // Each tool gets its own copy, so rows can be added for one without changing the others.
  addControlPoint_ = chooserAndTitle;
  deleteControlPoint_ = chooserAndTitle;
  cutPath_ = chooserAndTitle;
  cornerTool_ = chooserAndTitle;
  // The values point at this object's own lists, so the map sees later changes to them.
  controlViewsByPathToolType_ = {{28, &cutPath_},           {29, &editControlPoints_}, {30, &addControlPoint_},
                                 {31, &bezierPathOpen_},    {32, &deleteControlPoint_}, {33, &cornerTool_}};
  setOwnToolInfo(&pathToolInfo_);

  // An arch from (0, 0) to (3, 0) with handles at (1, -1) and (2, -1). Only the proportions
  // matter, as the path is fitted into the example afterwards.
  platform::BezierPath curve;
  curve.moveTo({0, 0});
  curve.curveTo({3, 0}, {1, -1}, {2, -1});
  // The handles are drawn too and reach further than the curve, which peaks at y = -0.75 while
  // they lie at -1. Fitting by the curve alone would not leave room for them.
  openPath_ = fittedIntoExample(curve, FitBy::ControlPointBounds);
  // Closed only after the open version has been taken, so one curve serves both examples.
  curve.closePath();
  closedPath_ = fittedIntoExample(curve, FitBy::ControlPointBounds);
}

const PVToolControlSet::ViewList& PVPathToolControlSet::listFor(const PVToolContext* context)
{
  // Static, because the caller gets a reference.
  static const ViewList none;
  const std::uint64_t type = context ? context->lastPathToolType() : kBezierPathToolType;
  if (type != kBezierPathToolType) {
    const auto it = controlViewsByPathToolType_.find(type);
    return it == controlViewsByPathToolType_.end() ? none : *it->second;
  }
  // Only the pen's lists hold the rows set up here, so the other tools return before this point.
  PVSharedRowOptions::showEffects(true, true, true);
  PVSharedRowOptions::editToolContext(true);
  // A missing context counts as open. The last return relies on this: it uses the context without
  // a check, and closed can be true only when there is one.
  const bool closed = context && context->closed();
  // An open path gives true, true, true and a closed one false, true, false.
  PVSharedRowOptions::showStrokeRows(!closed, true, !closed);
  if (!closed)
    return bezierPathOpen_;
  // Only a closed path can lose its stroke row; an open one keeps it whatever isStroked() answers.
  return context->isStroked() ? bezierPathClosedWithLineWidth_ : bezierPathClosedNoLineWidth_;
}

platform::Size PVPathToolControlSet::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  // The list has to be chosen before the base class stacks it.
  chooseList(listFor(toolContext()));
  return PVExampleControlSet::attachToSuperview(superview, point);
}

void PVPathToolControlSet::drawExample(platform::GraphicsContext& context, const PVDrawOptions& options)
{
  const PVToolContext* tool = toolContext();
  if (!tool)
    return;
  platform::BezierPath& path = tool->closed() ? closedPath_ : openPath_;
  if (tool->closed())
    drawClosed(context, options, path);
  else
    drawOpen(context, options, path);
  // Set after the path is drawn, so the colour of the marks does not reach the curve.
  const platform::Color marks = PVSettingsHub::shared().tmpGraphicsColor();
  context.setStrokeColor(marks);
  context.setFillColor(marks);
  // The marks set the default width of new paths; the example leaves it.
  const double defaultWidth = platform::BezierPath::defaultLineWidth();
  drawControlPointsSize(path, context, kControlPointMarkSize);
  platform::BezierPath::setDefaultLineWidth(defaultWidth);
}
