#pragma once
// A well for gradients only: colours set, taken or dropped are ignored, it
// shows no colour, clicks do nothing (so it never activates), and it takes
// gradient drops alone.

#include "options/wells/PVAllowsGradientColorWell.h"

class PVGradientOnlyColorWell : public PVAllowsGradientColorWell {
public:
  using PVAllowsGradientColorWell::PVAllowsGradientColorWell;

  std::optional<platform::Color> color() const override { return std::nullopt; }
  void setColor(const platform::Color&) override {}
  void takeColorFrom(const platform::Color&) override {}
  void takeColorFromPanel(const platform::Color&) override {}
  void acceptColor(const platform::Color&, platform::Point) override {}
  void activate(bool) override {}

  void mouseDown(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event&) override {}
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;
};
