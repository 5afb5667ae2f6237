#pragma once
// The overlay's content view. The text tool flips it while it edits text
// (text lays out with y running down) and unflips it when editing ends or
// is suspended.

#include "platform/gui/windows/FlippableView.h"

class PVFlippableView : public platform::gui::FlippableView {
public:
  // Starts unflipped.
  explicit PVFlippableView(const platform::Rect& frame = platform::Rect()) : FlippableView(frame) {}

  void setIsFlipped(bool flipped) { setFlipped(flipped); }
};
