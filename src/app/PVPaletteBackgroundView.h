#pragma once
// The content of palette panels and bars: the panel grey behind their
// controls.

#include "platform/gui/View.h"

class PVPaletteBackgroundView : public platform::gui::View {
public:
  static constexpr double kPanelGrey = 0.94;

  explicit PVPaletteBackgroundView(const platform::Rect& frame, QWidget* parent = nullptr);
  void drawRect(const platform::Rect& dirtyRect) override;
};
