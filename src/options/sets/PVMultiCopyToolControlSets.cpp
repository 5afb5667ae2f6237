/*
 * Builds the four multi-copy panels on one base that takes a title, a row list, a starting
 * dictionary and a minimum number of copies. The subclasses supply these values, and the base
 * keeps the dictionary and offers it as the panel's own tool info. At attach the minimum goes to
 * the copies row before the stacking, because the panels that list this row share one instance of
 * it.
 */
#include "options/sets/PVMultiCopyToolControlSets.h"

#include "options/views/readouts/PVAngleReadoutControlsView.h"
#include "options/views/shapes/PVConstrainAngleControlsView.h"
#include "options/views/shapes/PVDrawCWCCWControlsView.h"
#include "options/views/copies/PVNumCopiesControlsView.h"
#include "options/views/copies/PVPathDistributeControlsView.h"
#include "options/views/copies/PVRotateObjectsControlsView.h"
#include "tools/copies/PVMultiCopyToolInfo.h"

PVMultiCopyToolControlSet::PVMultiCopyToolControlSet(std::string title, ViewList views, PVToolInfo startingValues,
                                                     std::int64_t minimumCopies)
    : PVTitledControlSet(std::move(title)), toolInfo_(std::move(startingValues)), minimumCopies_(minimumCopies)
{
  setToolControlsViews(std::move(views));
  // Passes the address of a member, so edits made through that pointer show in toolInfo().
  setOwnToolInfo(&toolInfo_);
}

platform::Size PVMultiCopyToolControlSet::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  // The copies row keeps one minimum for every panel: the one shown sets it.
  if (minimumCopies_ > 0)
    PVNumCopiesControlsView::sharedControlsView().setMinimumCopies(minimumCopies_);
  return PVTitledControlSet::attachToSuperview(superview, point);
}

// A line asks for at least 2 copies, where the circle and the fan ask for 3.
PVLineDistributeToolControlSet::PVLineDistributeToolControlSet()
    : PVMultiCopyToolControlSet("Line Multi-Copy", {row<PVNumCopiesControlsView>(), rule(), title()},
                                PVMultiCopyToolInfo::lineStartingValues(), 2)
{
}

PVCircleDistributeToolControlSet::PVCircleDistributeToolControlSet()
    : PVMultiCopyToolControlSet("Circle Multi-Copy",
                                {row<PVDrawCWCCWControlsView>(), row<PVRotateObjectsControlsView>(),
                                 row<PVNumCopiesControlsView>(), rule(), title()},
                                PVMultiCopyToolInfo::circleStartingValues(), 3)
{
}

// The base is built first, so the readout row has been fetched before the forwarding of angles
// starts.
PVFanDistributeToolControlSet::PVFanDistributeToolControlSet()
    : PVMultiCopyToolControlSet("Fan Multi-Copy",
                                {row<PVConstrainAngleControlsView>(), row<PVAngleReadoutControlsView>(), rule(),
                                 row<PVRotateObjectsControlsView>(), row<PVNumCopiesControlsView>(), rule(), title()},
                                PVMultiCopyToolInfo::fanStartingValues(), 3),
      measuredAngle_(forwardMeasuredAngles())
{
}

// With 0, attaching skips setMinimumCopies, so the copies row keeps what the panel before it set,
// such as 3 after the circle.
PVPathDistributeToolControlSet::PVPathDistributeToolControlSet()
    : PVMultiCopyToolControlSet("Path Multi-Copy", {row<PVPathDistributeControlsView>(), rule(), title()},
                                PVMultiCopyToolInfo::pathStartingValues(), 0)
{
}
