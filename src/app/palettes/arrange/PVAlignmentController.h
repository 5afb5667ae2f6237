#pragma once
// The alignment palette: switches the active canvas's alignment guides and
// holds the align buttons, which send the align command along the
// responder chain and are enabled only while more than one unlocked
// top-level object is selected.

#include "app/palettes/framework/PVPaletteController.h"

namespace platform::gui {
class Matrix;
class SegmentedControl;
}  // namespace platform::gui

class PVAlignmentController : public PVPaletteController {
public:
  static PVAlignmentController& sharedPalette();
  static bool exists();

  PVAlignmentController();

  void validate() override;
  void handleAlignmentGuidesOnOffSegmentedControl(platform::gui::ActionSender* sender);

  platform::gui::Matrix* alignmentButtonsMatrix() const { return alignmentButtonsMatrix_; }
  platform::gui::SegmentedControl* alignmentGuidesOnOffSegmentedControl() const
  {
    return alignmentGuidesOnOffSegmentedControl_;
  }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  platform::gui::Matrix* alignmentButtonsMatrix_ = nullptr;
  platform::gui::SegmentedControl* alignmentGuidesOnOffSegmentedControl_ = nullptr;
  platform::ObserverToken guidesObserver_;
  platform::ObserverToken selectionObserver_;
};
