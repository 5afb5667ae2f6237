#pragma once
// One chip of the colour-chip grid: a rectangle of the chip view with a
// colour. The pointer entering it makes it the view's chip under the mouse;
// leaving it changes nothing, so the chip entered last stays current.

#include "platform/color/Color.h"
#include "platform/gui/events/Responder.h"
#include "platform/values/Geometry.h"

class TNChipView;
class TNColorChipGrid;

class TNColorChip : public platform::gui::Responder {
public:
  TNColorChip(const platform::Rect& rect, TNChipView& view);
  ~TNColorChip() override;

  // Covers the chip's rectangle, replacing the chip's earlier one.
  void setTrackingRect();
  void setColor(const platform::Color& color) { color_ = color; }
  const platform::Color& color() const { return color_; }
  const platform::Rect& chipRect() const { return chipRect_; }
  void setOwningGrid(TNColorChipGrid* grid) { owningGrid_ = grid; }
  TNColorChipGrid* owningGrid() const { return owningGrid_; }
  void setIsSelected(bool selected) { isSelected_ = selected; }
  bool isSelected() const { return isSelected_; }

  // The split under the colour; a selected chip inside a black, then white
  // frame of one point each.
  void drawMe() const;

  void mouseEntered(platform::gui::Event& e) override;
  void mouseExited(platform::gui::Event&) override {}

private:
  platform::Rect chipRect_;
  platform::Color color_ = platform::Color::white();
  TNChipView& owningView_;
  TNColorChipGrid* owningGrid_ = nullptr;
  bool trackingRectSet_ = false;
  int trackingRectTag_ = 0;
  bool isSelected_ = false;
};
