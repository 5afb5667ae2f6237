#include "tools/copies/PVPathDistributeTool.h"

#include "tools/copies/PVMultiCopyToolInfo.h"

#include "geometry/VectorFunctions.h"

#include <cmath>

using platform::Point;

namespace {

constexpr std::size_t kStartingStampRoom = 100;
// The first copy comes at the second drag event once the pointer has moved
// at all: the travel starts this much short of the spacing.
constexpr double kFirstStampHead = 0.001;

}  // namespace

PVPathDistributeTool::PVPathDistributeTool()
{
  toolType_ = 23;
  toolName_ = "Path Distribute Tool";
}

void PVPathDistributeTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                    PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  reset();
  points_.reserve(kStartingStampRoom);
  angles_.reserve(kStartingStampRoom);
}

void PVPathDistributeTool::endTool()
{
  if (stamping_)
    copies_.clearOverlay();
  reset();
  copies_.dropImage();
}

void PVPathDistributeTool::reset()
{
  stamping_ = false;
  points_.clear();
  angles_.clear();
}

void PVPathDistributeTool::mouseDown(_ToolEngineEvent& event)
{
  if (copies_.selectionIsEmpty())
    return;
  reset();
  motifSpacing_ = PVMultiCopyToolInfo::motifSpacing(toolContext_);
  // No spacing would stamp the whole selection at every pointer event.
  if (!(motifSpacing_ > 0) || !std::isfinite(motifSpacing_))
    return;
  alignObjects_ = PVMultiCopyToolInfo::alignToPath(toolContext_);
  if (!copies_.takeSelectionSnapshot())
    return;
  pointMinusOne_ = pointMinusTwo_ = event.point;
  atLeastOneDragEvent_ = false;
  cumulativeDistance_ = motifSpacing_ - kFirstStampHead;
  stamping_ = true;
}

void PVPathDistributeTool::mouseDragged(_ToolEngineEvent& event)
{
  if (!stamping_ || copies_.selectionIsEmpty())
    return;
  const Point a = event.point;
  cumulativeDistance_ += distanceBetweenPoints(pointMinusOne_, a);
  if (!atLeastOneDragEvent_) {
    atLeastOneDragEvent_ = true;
  } else if (cumulativeDistance_ >= motifSpacing_) {
    // The travel beyond the spacing is dropped, not carried.
    cumulativeDistance_ = 0;
    stampCopy(a);
  }
  pointMinusTwo_ = pointMinusOne_;
  pointMinusOne_ = a;
}

void PVPathDistributeTool::stampCopy(Point a)
{
  double angle = 0;
  if (alignObjects_) {
    // The direction of the last two steps together smooths a jittery hand.
    const Point u = unitVector(a.x - pointMinusOne_.x, a.y - pointMinusOne_.y);
    const Point w = unitVector(pointMinusOne_.x - pointMinusTwo_.x, pointMinusOne_.y - pointMinusTwo_.y);
    angle = std::atan2(u.y + w.y, u.x + w.x);
    angles_.push_back(angle);
  }
  // Stamped copies add up to a trail: nothing is erased.
  copies_.drawOnOverlay([&] { copies_.drawCopyPreview(a, angle); });
  points_.push_back(a);
}

void PVPathDistributeTool::mouseUp(_ToolEngineEvent&)
{
  if (!stamping_ || copies_.selectionIsEmpty())
    return;
  // A click, or a drag shorter than the spacing, stamped nothing: there is
  // nothing to make and no step to record.
  std::vector<platform::AffineTransform> transforms;
  transforms.reserve(points_.size());
  for (std::size_t i = 0; i < points_.size(); ++i)
    transforms.push_back(copies_.copyTransform(points_[i], alignObjects_ ? angles_[i] : 0));
  copies_.commitCopies(transforms, alignObjects_ ? PVMultiCopyHelper::kTurnedCopies : PVMultiCopyHelper::kMovedCopies,
                       "Multi-Copy Along Path", changeNotificationObject_);
  reset();
}
