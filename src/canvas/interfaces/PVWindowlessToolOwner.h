#pragma once
// A tool owner with no window behind it: points are its own at 100 %, there
// is no undo, grid, cursor or drawing focus. Replays that build graphics
// away from any canvas (brushing a path, a brush's sample stroke) derive
// from it and answer the rest: the graphics they are handed and their
// engine.

#include "canvas/interfaces/PVToolOwner.h"

class PVWindowlessToolOwner : public PVToolOwner {
public:
  PVCanvasActions* actions() const override { return nullptr; }
  double magnification() const override { return 1; }
  double recipMagnification() const override { return 1; }
  double oneScreenPixel() const override { return 1; }
  platform::Rect convertRectToView(const platform::Rect& r, const platform::gui::View*) const override { return r; }
  platform::Point convertPointFromView(platform::Point p, const platform::gui::View*) const override { return p; }
  platform::Point convertPointToView(platform::Point p, const platform::gui::View*) const override { return p; }
  PVUndoer* undoer() const override { return nullptr; }
  PVGrid* grid() const override { return nullptr; }
  platform::UndoManager* undoManager() const override { return nullptr; }
  platform::Rect bounds() const override { return {}; }
  void setCursor(const platform::gui::Cursor&) override {}
  bool lockFocus() override { return false; }
  void unlockFocus() override {}
  // owningDocument(), currentDesign() and window() keep their none: a replay
  // away from any canvas has no document, design or window to name.
};
