#pragma once
// The cursor readout: the cursor position, the last press, the drag offset
// and its length, in the user's unit, fed by the tool engines while the
// readout is shown. Made at launch so that it follows unit changes from
// the start; it takes the active canvas when ordered front only.

#include "app/palettes/framework/PVPaletteController.h"

#include <array>
#include <cstdint>

class QLineEdit;

class PVCursorReadoutController : public PVPaletteController {
public:
  static PVCursorReadoutController& sharedPalette();
  static bool exists();

  PVCursorReadoutController();
  ~PVCursorReadoutController() override;

  // Starts the engines' cursor updates, then shows the readout.
  void orderFront() override;
  // Stops them, then orders the readout out (the close box does the same).
  void orderOut() override;
  // Fields enabled with a canvas, in the unit's number format.
  void validate() override;
  // The readout keeps its canvas until that canvas resigns.
  void newOwningView(const PVActiveCanvas*) override {}

  void cursorUpdate(const platform::Notification& n);
  void unitsChanged();

  // The seven fields: x, y, press x, press y, drag x, drag y, length.
  enum Field { X, Y, MouseDownX, MouseDownY, DragDeltaX, DragDeltaY, DragLength, FieldCount };
  QLineEdit* field(Field f) const { return fields_[f]; }
  std::uint64_t units() const { return units_; }

  const OutletTable& outletTable() const override;

protected:
  void awakeFromPalette() override;

private:
  void show(Field f, double value);

  double unitsScaleFactor_ = 1;
  std::uint64_t units_ = 0;
  std::array<QLineEdit*, FieldCount> fields_{};
  platform::ObserverToken unitsObserver_;
  platform::ObserverToken cursorObserver_;
  platform::ObserverToken closeObserver_;
};
