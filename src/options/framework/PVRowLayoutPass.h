#pragma once
// A panel's layout takes every row off and stacks the rows again, most
// often exactly where they were. Taking a row's widget out of its window
// and putting it back re-parents it, shows it again and redraws it whole.
// While a pass is open, a row taken off is only set aside: put back on
// the superview it left, it keeps its place in the view tree and moves
// only when its origin changed. Whatever is still set aside when the
// outermost pass closes comes off then. Without a pass, rows come off and
// go on at once.
//
// A row that comes and goes in one place (the example above its button
// row) may instead stay on its superview, left out of the window (see
// View::setLeftOut): taken in again there, it is neither re-parented nor
// placed anew, and Qt neither hides nor shows its widget.
//
// A row that moved, came or went during a pass has its window's content
// view draw again where it lay and where it lies: rows mostly draw nothing
// of their own, and a panel that keeps its pixels across a layout must not
// keep what a row left behind.

#include "platform/values/Geometry.h"

namespace platform::gui {
class View;
}

class PVRowLayoutPass {
public:
  PVRowLayoutPass();
  ~PVRowLayoutPass();
  PVRowLayoutPass(const PVRowLayoutPass&) = delete;
  PVRowLayoutPass& operator=(const PVRowLayoutPass&) = delete;

  static void takeOff(platform::gui::View* row);
  // Puts `row` on `superview` with its lower-left corner at `origin`.
  static void putOn(platform::gui::View* row, platform::gui::View& superview, platform::Point origin);
  // Keeps `row`, set aside from `superview` by the open pass, on it but
  // left out. A row that lay elsewhere, or is off, comes off as ever.
  static void hideInPlace(platform::gui::View* row, platform::gui::View& superview);
};
