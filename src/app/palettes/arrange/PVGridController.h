#pragma once
// The grid palette: edits the grid of the active document: its spacing (one
// value for both axes, shown and typed in the user's unit, stored in
// points), the snap steps per grid cell, its colour, whether it shows and
// whether points snap to it. The grid announces each change itself, and the
// palette follows those announcements from the owning canvas's grid only,
// so changes made elsewhere show here too. Changes are not undoable.

#include "app/palettes/framework/PVPaletteController.h"

#include "platform/gui/controls/common/NumberFormat.h"

#include <cstdint>
#include <optional>

class PVGrid;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace platform::gui {
class ColorWell;
class SegmentedControl;
}  // namespace platform::gui

class PVGridController : public PVPaletteController {
public:
  static PVGridController& sharedPalette();
  static bool exists();

  PVGridController();
  ~PVGridController() override;

  void setView(const PVActiveCanvas* canvas) override;
  void validate() override;
  void newOwningView(const PVActiveCanvas* canvas) override;
  void owningViewResigned(const PVActiveCanvas* canvas) override;
  void unitsChanged();

  // --- Actions --------------------------------------------------------------------
  void setGridColor(platform::gui::ActionSender* sender);
  void setSpacing(platform::gui::ActionSender* sender);
  void setSnapSubdivisions(platform::gui::ActionSender* sender);
  void handleGridOnOffSegmentedControl(platform::gui::ActionSender* sender);
  void handleSnapOnOffSegmentedControl(platform::gui::ActionSender* sender);

  // --- Controls, for those who drive the palette -----------------------------------------
  // The owning canvas's grid; none without one (or once it closed).
  PVGrid* grid() const;
  platform::gui::ColorWell* gridColorWell() const { return gridColorWell_; }
  QLineEdit* spacingTextField() const { return spacingTextField_; }
  QDoubleSpinBox* spacingStepper() const { return spacingStepper_; }
  QLineEdit* snapSubdivisionsTextField() const { return snapSubdivisionsTextField_; }
  QSpinBox* snapSubdivisionsStepper() const { return snapSubdivisionsStepper_; }
  platform::gui::SegmentedControl* gridOnOffSegmentedControl() const { return gridOnOffSegmentedControl_; }
  platform::gui::SegmentedControl* snapOnOffSegmentedControl() const { return snapOnOffSegmentedControl_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  // Follows `grid` (or none): its announcements revalidate the palette.
  void observeGrid(PVGrid* grid);
  void enableControls(bool enabled);
  void showSpacing();

  // Only compared with the announcements' senders, never followed.
  const PVGrid* observedGrid_ = nullptr;
  platform::ObserverToken gridObserver_;
  platform::ObserverToken unitsObserver_;
  platform::gui::ColorWell* gridColorWell_ = nullptr;
  QLineEdit* spacingTextField_ = nullptr;
  QDoubleSpinBox* spacingStepper_ = nullptr;
  QLineEdit* snapSubdivisionsTextField_ = nullptr;
  QSpinBox* snapSubdivisionsStepper_ = nullptr;
  platform::gui::SegmentedControl* gridOnOffSegmentedControl_ = nullptr;
  platform::gui::SegmentedControl* snapOnOffSegmentedControl_ = nullptr;
  double unitsScaleFactor_ = 1;
  std::optional<platform::gui::NumberFormat> spacingFormat_;
};
