#pragma once
// The view palette bar: the active canvas's magnification (shown, and typed
// in percent), zoom in and out, scrolling by a quarter of the view, real
// size at the origin, fit to view, view undo and redo, and the zoom and
// hand tools. It lends the canvas's tool context its progress wheel.
// Every control is disabled without a canvas.

#include "app/palettes/bars/PVPaletteBarController.h"
#include "app/palettes/bars/PVProgressWheel.h"

#include <array>
#include <optional>
#include <string>

class QComboBox;
class QAbstractButton;

namespace platform::gui {
class Matrix;
class ProgressIndicator;
}  // namespace platform::gui

class PVViewPalette : public PVPaletteBarController {
public:
  static PVViewPalette& sharedPalette();
  static bool exists();

  PVViewPalette();
  ~PVViewPalette() override;

  // --- Actions -----------------------------------------------------------------
  // Zooms so that the magnification becomes the typed percentage; text that
  // is not a positive number is refused and the actual magnification shown.
  void handleMagificationComboBox(platform::gui::ActionSender* sender);
  void handleScrollButtons(platform::gui::ActionSender* sender);
  void handleZoomButtons(platform::gui::ActionSender* sender);
  void handleHomeButton(platform::gui::ActionSender* sender);
  void handleFitToViewButton(platform::gui::ActionSender* sender);
  void handleUndoRedoButtons(platform::gui::ActionSender* sender);
  void handleToolButtons(platform::gui::ActionSender* sender);
  void handleColorwaysAndRepeatMatrix(platform::gui::ActionSender*) {}

  void validate() override;
  void validateUndoRedo();
  void validateToolButtons();

  // The canvas layer's rule (PVMagnificationText), which the zoom tool's
  // panel shares.
  static std::optional<double> parseMagnification(const std::string& text);
  static std::string magnificationText(double magnification);

  // The controls of the layout on show.
  struct Controls {
    platform::gui::Matrix* undoRedoButtonMatrix = nullptr;
    platform::gui::Matrix* scrollButtonMatrix = nullptr;
    platform::gui::Matrix* zoomButtonMatrix = nullptr;
    platform::gui::Matrix* toolButtonMatrix = nullptr;
    QAbstractButton* homeButton = nullptr;
    QAbstractButton* fitToViewButton = nullptr;
    QComboBox* magificationComboBox = nullptr;
    platform::gui::ProgressIndicator* progressWheel = nullptr;
    platform::gui::Matrix* colorwaysAndRepeatMatrix = nullptr;
  };
  const Controls& controls() const { return undocked() ? undockedControls_ : dockedControls_; }
  Controls& controlsOf(bool docked) { return docked ? dockedControls_ : undockedControls_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  bool acceptsFirstResponder() const override { return true; }

protected:
  void awakeFromBar() override;

private:
  PVProgressWheel& wheelOnShow() { return undocked() ? undockedWheel_ : dockedWheel_; }

  Controls undockedControls_;
  Controls dockedControls_;
  PVProgressWheel undockedWheel_;
  PVProgressWheel dockedWheel_;
  platform::ObserverToken boundsChanged_;
  platform::ObserverToken toolChanged_;
};
