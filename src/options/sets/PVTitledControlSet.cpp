/*
 * Supplies what titled panels have in common: their texts on shared rows, the swapping of row
 * lists, and an example picture. A panel that varies its rows calls chooseList and then the base
 * attach, which for example panels first points the shared example row at their drawExample. That
 * method draws through drawClosed or drawOpen, with paths that fittedIntoExample can size to the
 * view. The functions at the end carry measurements from notifications to the shared readouts,
 * independently of which panel is attached.
 */
#include "options/sets/PVTitledControlSet.h"

#include "canvas/tools/PVMeasureDistanceTool.h"
#include "canvas/tools/PVMeasuredAngle.h"
#include "model/PVToolContext.h"
#include "options/framework/PVDisplayExampleControlsView.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/framework/PVSeparatorControlsView.h"
#include "options/views/readouts/PVAngleReadoutControlsView.h"
#include "options/views/readouts/PVDistanceReadoutControlsView.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/values/AffineTransform.h"

#include <algorithm>
#include <cmath>

PVTitledControlSet::PVTitledControlSet(std::string title) : title_(std::move(title)) {}

void PVTitledControlSet::validate()
{
  // The header row is shared and may still show another panel's title, so title and labels are
  // written at each validation, before the base validates the rows.
  PVHeaderLabelControlsView::sharedControlsView().setHeaderLabelText(title_);
  setLabelTexts();
  PVToolControlSet::validate();
}

void PVTitledControlSet::chooseList(const ViewList& list)
{
  // Must run before the new list is set, while the old one can still be walked. Going from {A, B,
  // title} to {A, title} clears the context of B alone; rows in both lists keep theirs.
  for (PVToolControlsView* row : toolControlsViews())
    if (std::find(list.begin(), list.end(), row) == list.end())
      row->setToolContext(nullptr);
  setToolControlsViews(list);
}

PVToolControlsView* PVTitledControlSet::rule()
{
  return row<PVSeparatorControlsView>();
}

PVToolControlsView* PVTitledControlSet::example()
{
  return row<PVDisplayExampleControlsView>();
}

PVToolControlsView* PVTitledControlSet::title()
{
  return row<PVHeaderLabelControlsView>();
}

// The example size is read once, here, and every later fit uses that value.
PVExampleControlSet::PVExampleControlSet(std::string title)
    : PVTitledControlSet(std::move(title)),
      exampleSize_(PVDisplayExampleControlsView::sharedControlsView().exampleViewSize())
{
}

platform::Size PVExampleControlSet::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  // The example row has one callback for all panels, so it is set again at every attach. The call
  // to drawExample is virtual and reaches the derived panel's drawing.
  PVDisplayExampleControlsView::sharedControlsView().setDrawInvocation(
      [this](platform::GraphicsContext& context, const PVDrawOptions& options) { drawExample(context, options); },
      this, PVDisplayExampleControlsView::LineWidth::Own);
  return PVTitledControlSet::attachToSuperview(superview, point);
}

// Stretches the path to 66% of the example in each direction separately, so proportions are not
// kept, and turns it upside down. In a 120 × 60 example, a 10 × 10 path is scaled by 7.92 and
// -3.96 to 79.2 × 39.6, then moved to start at (20, 10), a sixth of the size from each edge.
platform::BezierPath PVExampleControlSet::fittedIntoExample(const platform::BezierPath& path, FitBy fitBy) const
{
  const auto boundsOf = [fitBy](const platform::BezierPath& p) {
    return fitBy == FitBy::Bounds ? p.bounds() : p.controlPointBounds();
  };
  const platform::Size size = exampleSize_;
  const platform::Rect bounds = boundsOf(path);
  // A path without width or height, such as a level line, would divide by zero and comes back
  // unfitted. Written as a negation, the test also catches NaN.
  if (!(bounds.width() > 0) || !(bounds.height() > 0))
    return path;
  platform::BezierPath fitted = platform::AffineTransform::scaling(0.66 * size.width / bounds.width(),
                                                                   -0.66 * size.height / bounds.height())
                                    .transformBezierPath(path);
  // Measured again because the flip turns the old top edge into the new minimum y. The same kind
  // of bounds must be used both times, or the margin would be off.
  const platform::Rect scaled = boundsOf(fitted);
  return platform::AffineTransform::translation(size.width / 6 - scaled.minX(), size.height / 6 - scaled.minY())
      .transformBezierPath(fitted);
}

// Draws nothing without a context. The line width is the fixed example width, not the context's
// own.
void PVExampleControlSet::drawClosed(platform::GraphicsContext& context, const PVDrawOptions& options,
                                     platform::BezierPath& path) const
{
  if (PVToolContext* toolContext = this->toolContext())
    toolContext->drawClosedPathWithCurrentState(context, options, path, kExampleLineWidth);
}

void PVExampleControlSet::drawOpen(platform::GraphicsContext& context, const PVDrawOptions& options,
                                   platform::BezierPath& path) const
{
  if (PVToolContext* toolContext = this->toolContext())
    toolContext->drawOpenPathWithCurrentState(context, options, path, kExampleLineWidth);
}

namespace {

// The finite number under `key`; nothing otherwise (the gradient tool
// posts its angle without one).
const double* finiteValue(const platform::Notification& notification, const char* key)
{
  const double* value = notification.userInfoValue<double>(key);
  return value && std::isfinite(*value) ? value : nullptr;
}

}  // namespace

// The null sender accepts angles from any tool. The callback captures nothing and finds the
// readout through its shared view, so it does not depend on the panel that holds the token.
platform::ObserverToken forwardMeasuredAngles()
{
  return platform::NotificationCenter::defaultCenter().addObserver(
      PVMeasuredAngleeChanged, nullptr, [](const platform::Notification& notification) {
        // A missing, infinite or NaN angle leaves the last readout standing.
        if (const double* radians = finiteValue(notification, PVMeasuredAngleKey))
          PVAngleReadoutControlsView::sharedControlsView().setAngleReadout(*radians);
      });
}

platform::ObserverToken forwardMeasuredDistances()
{
  return platform::NotificationCenter::defaultCenter().addObserver(
      PVMeasuredDistanceChanged, nullptr, [](const platform::Notification& notification) {
        // Zero is a valid distance and is shown: the test is on the pointer, not on the number.
        if (const double* points = finiteValue(notification, PVMeasuredDistanceKey))
          PVDistanceReadoutControlsView::sharedControlsView().setDistanceReadout(*points);
      });
}
