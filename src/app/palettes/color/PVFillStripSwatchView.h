#pragma once
// A strip of 24 places for gradient fills (4 columns, 6 rows, 22 points
// apart, row 0 at the bottom), kept in memory by the view and not saved.
// Gradients dropped on it are copied into the place nearest the dragged
// image; a fill dragged from one place of the strip to another moves there.
// The strip records no undo.

#include "platform/gui/transfer/DraggingDestination.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/windows/View.h"

#include <array>
#include <memory>

class PVGradientFill;

class PVSpecialFillSwatchView : public platform::gui::View,
                                public platform::gui::DraggingDestination,
                                public platform::gui::DraggingSource {
public:
  static constexpr int kColumns = 4;
  static constexpr int kRows = 6;
  static constexpr int kCells = kColumns * kRows;
  static constexpr double kCellSpacing = 22;

  explicit PVSpecialFillSwatchView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

  void awakeFromNib();

  // Null for an empty place or one outside the strip.
  std::shared_ptr<PVGradientFill> fillAt(int cell) const;
  void setFill(int cell, std::shared_ptr<PVGradientFill> fill);

  static platform::Rect insetRectForCellIndex(int cell);
  int indexForLocation(platform::Point p) const;
  int snappedIndexForLocation(platform::Point p) const;
  // The place a drop goes to: the one nearest the dragged image's corner.
  static int nearestCellForImageLocation(platform::Point p);

  void drawRect(const platform::Rect& dirtyRect) override;
  bool acceptsFirstMouse(const platform::gui::Event*) override { return true; }
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;

  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;

private:
  std::array<std::shared_ptr<PVGradientFill>, kCells> specialFills_;
  bool dragStarted_ = false;
};
