#pragma once
// What re-brushing a stroke needs of the side that paints strokes: the
// context whose brush tools paint the new stroke, with the stroke's own
// brush made current for the while. The tool context implements it; the
// brush applicator the tools install is handed it by the stroke.

#include <memory>

class PVBrush;

class PVBrushingContext {
public:
  virtual ~PVBrushingContext() = default;

  // Keeps the current brush aside and makes `brush` current; false, and
  // nothing changes, while a brush is already pushed.
  virtual bool pushCurrentBrush(std::shared_ptr<PVBrush> brush) = 0;
  // Gives back the brush kept aside; nothing when none is pushed.
  virtual void popCurrentBrush() = 0;
};
