#pragma once
// What the ruler scroll view asks of the canvas it frames: the canvas as a
// view, and the two operations it calls when it moves the canvas in or out.

#include "platform/gui/windows/View.h"

class PVRulerScrollClient {
public:
  virtual ~PVRulerScrollClient() = default;

  // The canvas itself.
  virtual platform::gui::View& rulerScrollClientView() = 0;
  // The canvas's superview changed: its responder chain ends in another view.
  virtual void resetResponders() = 0;
  // The window was laid out again.
  virtual void windowResized() = 0;
};
