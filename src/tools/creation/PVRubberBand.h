#pragma once
// Feedback drawn straight into the canvas over a saved copy of its window:
// the image is cached when a gesture starts, put back before each redraw,
// and put back and let go when the gesture ends, so the canvas itself is
// never redrawn while the user drags. Putting back or letting go with no
// copy held does nothing.

#include "platform/values/Geometry.h"

namespace platform::gui {
class Window;
}
class PVToolOwner;

class PVRubberBand {
public:
  PVRubberBand() = default;
  ~PVRubberBand();
  PVRubberBand(const PVRubberBand&) = delete;
  PVRubberBand& operator=(const PVRubberBand&) = delete;

  // Caches the whole window of `owner`. A copy still held from a gesture
  // whose end never came (a lost mouse-up) is put back first, so no band
  // of it stays on the screen.
  void begin(PVToolOwner* owner);
  // Caches the whole window again, letting a held copy go without putting
  // it back: for a window that was redrawn since the copy was taken, whose
  // old copy would undo that redraw.
  void renew(PVToolOwner* owner);
  // Lets the held copy go without putting it back.
  void discard();
  // Puts the cached image back; the copy is kept for the next draw.
  void restore();
  // Puts the image back and lets the copy go.
  void end();
  bool isActive() const { return window_ != nullptr; }

  // One redraw of the band: puts the image back and locks focus on the
  // owner; false (and nothing locked) when it cannot draw.
  bool beginDrawing(PVToolOwner* owner);
  // The same for a redraw of `area` alone (window coordinates, on whole
  // device pixels): only it is put back, and the drawing is clipped to it.
  bool beginDrawingIn(PVToolOwner* owner, const platform::Rect& area);
  // Unlocks the owner and flushes its window once; `viewsNeedNoDisplay`
  // also tells the window that its views need no display.
  void endDrawing(PVToolOwner* owner, bool viewsNeedNoDisplay);

private:
  void cacheWindowOf(PVToolOwner* owner);

  platform::gui::Window* window_ = nullptr;
};
