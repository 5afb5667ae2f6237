#pragma once
// What the brush rows of the option panel reach of the application shell,
// which installs them: the brush box, whose first empty slot takes a brush
// sent from the panel, and the brush sample palette, which replays the
// user's sample strokes with the current brush settings. Until one is
// installed there is none, and the rows act as if the box were full or
// the palette closed.

#include <memory>

class PVBrush;

class PVBrushBoxSlot {
public:
  virtual ~PVBrushBoxSlot() = default;
  // The slot takes `brush` as its own; false for none.
  virtual bool setNewBrush(std::shared_ptr<PVBrush> brush) = 0;
};

class PVBrushBox {
public:
  virtual ~PVBrushBox() = default;
  // The first slot without a brush; none when all are full.
  virtual PVBrushBoxSlot* firstEmptyBrushSlot() const = 0;

  static PVBrushBox* installed();
  // Not owned; nullptr removes it.
  static void install(PVBrushBox* box);
};

class PVBrushSample {
public:
  virtual ~PVBrushSample() = default;
  // Whether validate() replays the recorded strokes.
  virtual void setShouldValidate(bool replays) = 0;
  virtual void validate() = 0;
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;
  // What the palette posts as the object of PVBrushSampleOrderedOut.
  virtual const void* orderedOutObject() const = 0;

  static PVBrushSample* installed();
  static void install(PVBrushSample* sample);
};
