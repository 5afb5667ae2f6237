/*
 * Keeps the guides switch and the align buttons in step with the canvas the palette serves.
 * Loading the palette fills the two outlets, and awakeFromPalette() then readies the switch and
 * registers two observers. Both observers lead to validate(), which reads the canvas state into
 * the controls. The other direction runs through the action handler, which writes the switch's
 * state to the canvas.
 */
#include "app/palettes/arrange/PVAlignmentController.h"

#include "canvas/interfaces/PVActiveToolEngine.h"
#include "model/PVSelectionList.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

namespace {

PVAlignmentController* sharedAlignment = nullptr;

}  // namespace

PVAlignmentController& PVAlignmentController::sharedPalette()
{
  if (!sharedAlignment)
    sharedAlignment = new PVAlignmentController;  // lives as long as the process
  return *sharedAlignment;
}

bool PVAlignmentController::exists()
{
  return sharedAlignment != nullptr;
}

PVAlignmentController::PVAlignmentController()
{
  loadPalette("PVAlignmentController");
}

const platform::gui::InterfaceOwner::OutletTable& PVAlignmentController::outletTable() const
{
  // Built on the first call and chained to the base class's table, so outlets named there still
  // resolve.
  static const OutletTable table(
      &PVPaletteController::outletTable(),
      {{"alignmentButtonsMatrix", OutletTable::member(&PVAlignmentController::alignmentButtonsMatrix_)},
       {"alignmentGuidesOnOffSegmentedControl",
        OutletTable::member(&PVAlignmentController::alignmentGuidesOnOffSegmentedControl_)}});
  return table;
}

const platform::gui::ActionTable& PVAlignmentController::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVPaletteController::actionTable(),
      {{"handleAlignmentGuidesOnOffSegmentedControl:",
        ActionTable::member(&PVAlignmentController::handleAlignmentGuidesOnOffSegmentedControl)}});
  return table;
}

void PVAlignmentController::awakeFromPalette()
{
  palettePanel()->setFrameAutosaveName("PVAlignmentController");
  // A switch that already has segments is left as it is. Segment 0 must mean On, because
  // validate() and the action handler both address the guides state by that index.
  if (auto* guides = alignmentGuidesOnOffSegmentedControl_; guides && guides->segmentCount() == 0) {
    guides->setSegmentCount(2);
    guides->setLabel("On", 0);
    guides->setLabel("Off", 1);
    guides->setTrackingMode(platform::gui::SegmentedControl::Tracking::SelectOne);
  }
  // Only news of the canvas served, and only while the palette shows.
  guidesObserver_ = notificationCenter().addObserver(kPVAlignmentGuidesOnOff, nullptr, [this](const auto& n) {
    // The canvas is looked up for each notification, not captured, since the palette may serve a
    // different one by then.
    PVActiveCanvas* canvas = owningView();
    PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
    if (engine && isVisible() && n.object == engine->notificationSender())
      validate();
  });
  selectionObserver_ = notificationCenter().addObserver(PVSelectionChanged, nullptr, [this](const auto& n) {
    PVActiveCanvas* canvas = owningView();
    if (canvas && isVisible() && n.object == static_cast<const void*>(canvas->selectionList()))
      validate();
  });
}

void PVAlignmentController::validate()
{
  PVPaletteController::validate();
  PVActiveCanvas* canvas = owningView();
  // Either outlet may be null, so each control is updated on its own. Without a canvas the switch
  // is disabled and keeps its last selection.
  if (alignmentGuidesOnOffSegmentedControl_) {
    alignmentGuidesOnOffSegmentedControl_->setEnabled(canvas != nullptr);
    if (canvas)
      alignmentGuidesOnOffSegmentedControl_->setSelected(canvas->alignmentGuides(), 0);
  }
  if (alignmentButtonsMatrix_) {
    const PVSelectionList* selection = canvas ? canvas->selectionList() : nullptr;
    // One unlocked top-level object leaves the buttons disabled, two enable them; with no canvas
    // the selection is null and they are disabled too.
    alignmentButtonsMatrix_->setEnabled(selection && selection->topLevelUnlockedCount() > 1);
  }
}

void PVAlignmentController::handleAlignmentGuidesOnOffSegmentedControl(platform::gui::ActionSender*)
{
  // Segment 0 selected passes true to the canvas and Off passes false. With no canvas the click
  // changes nothing there.
  if (PVActiveCanvas* canvas = owningView(); canvas && alignmentGuidesOnOffSegmentedControl_)
    canvas->viewSetAlignmentGuides(alignmentGuidesOnOffSegmentedControl_->isSelected(0));
}
