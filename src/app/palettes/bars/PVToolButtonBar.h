#pragma once
// The tool button bar: a button per tool, tagged with its tool type, that
// shows and switches the active canvas's tool, and two family buttons: the
// brush tools (2900: the tool of the current brush's type, the brush taking
// the fill colour first) and the path-editing tools (2901: the path tool
// used last). Disabled without a canvas.

#include "app/palettes/bars/PVPaletteBarController.h"

namespace platform::gui {
class Matrix;
}

class PVToolButtonBar : public PVPaletteBarController {
public:
  static constexpr int kBrushFamilyTag = 2900;
  static constexpr int kPathFamilyTag = 2901;

  static PVToolButtonBar& sharedPalette();
  static bool exists();

  PVToolButtonBar();

  void handleToolButtonMatrix(platform::gui::ActionSender* sender);
  void validate() override;

  platform::gui::Matrix* toolButtonMatrix() const { return undocked() ? toolButtonMatrix_ : toolButtonMatrix2_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  platform::gui::Matrix* toolButtonMatrix_ = nullptr;
  platform::gui::Matrix* toolButtonMatrix2_ = nullptr;
  platform::ObserverToken toolChanged_;
};
