#pragma once
// The colour-chip picker's chip view: one 5 × 5 grid of chips. Clicking a
// chip sends its colour to the colour panel without re-centring the grid;
// dragging a chip more than 3 points drags its colour; a colour dropped on
// the centre chip (and only there) re-centres the grid.

#include "app/palettes/color/TNColorChipGrid.h"
#include "platform/gui/transfer/DraggingDestination.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/windows/View.h"

#include <memory>
#include <optional>
#include <string>

class PVColorPicker;

class TNChipView : public platform::gui::View,
                   public platform::gui::DraggingDestination,
                   public platform::gui::DraggingSource {
public:
  static constexpr int kRows = 5;
  static constexpr int kColumns = 5;
  // Points the pointer moves from the press before a chip's colour drags.
  static constexpr double kDragThreshold = 3;

  explicit TNChipView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
  ~TNChipView() override;

  // Takes colour drops, makes the grid and its tooltips and tracking.
  void awakeFromNib();
  void setTrackingRects();
  void setOwningPicker(PVColorPicker* picker) { owningPicker_ = picker; }

  TNColorChipGrid& activeGrid() const { return *grids_.at(std::size_t(activeGrid_)); }
  int activeGridIndex() const { return activeGrid_; }
  void setChipUnderMouse(TNColorChip* chip) { chipUnderMouse_ = chip; }
  TNColorChip* chipUnderMouse() const { return chipUnderMouse_; }
  // "H: 30\nS: 50%\nB: 70%" for the chip under the mouse.
  std::optional<std::string> stringForToolTip() const;

  void drawRect(const platform::Rect& dirtyRect) override;
  bool acceptsFirstResponder() const override { return true; }
  bool acceptsFirstMouse(const platform::gui::Event*) override { return true; }
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;

  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool) override
  {
    return platform::gui::kDragOperationEvery;
  }
  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;

protected:
  bool event(QEvent* event) override;

private:
  bool insideDropRect(const platform::gui::DraggingInfo& info) const;

  platform::Point mouseDownPoint_;
  std::vector<std::unique_ptr<TNColorChipGrid>> grids_;
  int activeGrid_ = 0;
  TNColorChip* chipUnderMouse_ = nullptr;
  platform::Rect dropRect_;
  PVColorPicker* owningPicker_ = nullptr;
  bool dragged_ = false;
};
