/*
 * Builds each fixed panel by handing one list of shared rows to a common base, which installs it
 * at construction. The lists run from the bottom of the panel up, which is why the title comes
 * last. The rows are shared with other panels, so anything panel-specific on them, such as a label
 * or a preset, is set again on attach or on validation. Measuring panels also hold an observer
 * token that feeds their readout.
 */
#include "options/sets/PVSimpleToolControlSets.h"

#include "options/attributes/PVObjectAttributesControlsView.h"
#include "options/sets/PVSharedRowOptions.h"
#include "options/views/readouts/PVAngleReadoutControlsView.h"
#include "options/views/shapes/PVCenterCornerControlsView.h"
#include "options/views/shapes/PVConstrainAngleControlsView.h"
#include "options/views/shapes/PVConstrainProportionsSingleSegmentControlsView.h"
#include "options/views/readouts/PVDistanceReadoutControlsView.h"
#include "options/views/color/PVEyedropperPickControlsView.h"
#include "options/views/gradients/PVGradientColorWellsControlsView.h"
#include "options/views/gradients/PVGradientTypeControlsView.h"
#include "options/views/shapes/PVHVOrientationControlsView.h"
#include "options/views/stroke/PVScaleLineWidthControlsView.h"
#include "options/views/readouts/PVViewLowerLeftReadoutControlsView.h"
#include "options/views/readouts/PVZoomReadoutControlsView.h"


PVSimpleToolControlSet::PVSimpleToolControlSet(std::string title, ViewList views)
    : PVTitledControlSet(std::move(title))
{
  // Set directly, since the list never changes after this. chooseList is for panels that swap
  // lists and must take the context away from the rows they drop.
  setToolControlsViews(std::move(views));
}

// The angle observer is registered here, not on attach, so the readout already holds the latest
// angle when the panel comes up. The shear and angle panels register their own, so with all three
// built one measurement sets the same readout three times to the same value.
PVCombinedTransformToolControlSet::PVCombinedTransformToolControlSet()
    : PVSimpleToolControlSet("Move/Scale/Rotate",
                             {row<PVScaleLineWidthControlsView>(), row<PVCenterCornerControlsView>(),
                              row<PVConstrainProportionsSingleSegmentControlsView>(), rule(),
                              row<PVConstrainAngleControlsView>(), row<PVAngleReadoutControlsView>(), rule(), title()}),
      measuredAngle_(forwardMeasuredAngles())
{
}

platform::Size PVCombinedTransformToolControlSet::attachToSuperview(platform::gui::View& superview,
                                                                    platform::Point point)
{
  // Labelled before the base stacks the rows. The proportions row gets its texts in setLabelTexts
  // instead, which runs again at every validation.
  PVCenterCornerControlsView::sharedControlsView().setLabel("Scale From Center");
  return PVSimpleToolControlSet::attachToSuperview(superview, point);
}

// Called from validate() before the rows are validated, because another panel may have left its
// own words on this shared row.
void PVCombinedTransformToolControlSet::setLabelTexts()
{
  PVConstrainProportionsSingleSegmentControlsView& proportions =
      PVConstrainProportionsSingleSegmentControlsView::sharedControlsView();
  proportions.setLabel("Preserve Shape");
  proportions.setToolTip("Preserve shape when scaling selection.");
}

PVShearToolControlSet::PVShearToolControlSet()
    : PVSimpleToolControlSet("Shear Objects",
                             {row<PVConstrainAngleControlsView>(), row<PVAngleReadoutControlsView>(), rule(),
                              row<PVHVOrientationControlsView>(), rule(), title()}),
      measuredAngle_(forwardMeasuredAngles())
{
}

PVMeasureAngleToolControlSet::PVMeasureAngleToolControlSet()
    : PVSimpleToolControlSet("Measure Angle", {row<PVAngleReadoutControlsView>(), rule(), title()}),
      measuredAngle_(forwardMeasuredAngles())
{
}

PVMeasureDistanceToolControlSet::PVMeasureDistanceToolControlSet()
    : PVSimpleToolControlSet("Measure Distance", {row<PVDistanceReadoutControlsView>(), rule(), title()}),
      measuredDistance_(forwardMeasuredDistances())
{
}

// Unlike the measuring panels, this one registers no observer, so nothing here feeds the zoom
// readout.
PVBoxZoomToolControlSet::PVBoxZoomToolControlSet()
    : PVSimpleToolControlSet("Box Zoom", {row<PVZoomReadoutControlsView>(), rule(), title()})
{
}

PVDragScrollToolControlSet::PVDragScrollToolControlSet()
    : PVSimpleToolControlSet("Scroll", {row<PVViewLowerLeftReadoutControlsView>(), rule(), title()})
{
}

PVEyedropperToolControlSet::PVEyedropperToolControlSet()
    : PVSimpleToolControlSet("Eyedropper", {row<PVEyedropperPickControlsView>(), rule(), title()})
{
}

platform::Size PVEyedropperToolControlSet::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  // These presets act on the shared views only and leave this panel's own list as it is. They come
  // before the base attach, and false keeps the colour wells out of it.
  PVSharedRowOptions::showEffects(true, true, true);
  PVSharedRowOptions::showStrokeRows(true, true, true);
  PVSharedRowOptions::editToolContext(false);
  return PVSimpleToolControlSet::attachToSuperview(superview, point);
}

PVGradientToolControlSet::PVGradientToolControlSet()
    : PVSimpleToolControlSet("Edit Gradient Fill", {row<PVGradientColorWellsControlsView>(), rule(),
                                                    row<PVGradientTypeControlsView>(), rule(), title()})
{
}

PVPickMoveToolControlSet::PVPickMoveToolControlSet()
    : PVSimpleToolControlSet("Pick / Move", {row<PVObjectAttributesInspectorControlsView>(), rule(), title()})
{
}

// With no rows there is nothing to separate, so the title stands without a rule.
PVCopyToolControlSet::PVCopyToolControlSet() : PVSimpleToolControlSet("Duplicate Objects", {title()}) {}

PVNetPickToolControlSet::PVNetPickToolControlSet() : PVSimpleToolControlSet("Net Pick", {title()}) {}
