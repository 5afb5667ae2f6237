#pragma once
// A mouse cursor: one of the system's, or an image with a hot spot. Hot
// spots are given in image points from the top-left corner, y down, and
// rounded to whole points as the cursor image has no finer grid. An image
// of more pixels than points (its device pixel ratio, or a file's
// resolution) keeps its size in points.
//
// set() makes a cursor the current one; push() and pop() stack cursors over
// it (a tool shows a busy or drag cursor for a while and restores whatever
// was there).

#include "platform/values/Geometry.h"

#include <QCursor>

#include <optional>
#include <string>

class QImage;

namespace platform::gui {

class Cursor {
public:
  Cursor() = default;
  explicit Cursor(Qt::CursorShape shape) : cursor_(shape) {}
  // An image cursor; the hot spot is clamped into the image.
  Cursor(const QImage& image, Point hotSpot);

  static Cursor arrowCursor() { return Cursor(Qt::ArrowCursor); }
  static Cursor IBeamCursor() { return Cursor(Qt::IBeamCursor); }
  static Cursor crosshairCursor() { return Cursor(Qt::CrossCursor); }
  static Cursor pointingHandCursor() { return Cursor(Qt::PointingHandCursor); }
  static Cursor openHandCursor() { return Cursor(Qt::OpenHandCursor); }
  static Cursor closedHandCursor() { return Cursor(Qt::ClosedHandCursor); }
  static Cursor resizeLeftRightCursor() { return Cursor(Qt::SizeHorCursor); }
  static Cursor resizeUpDownCursor() { return Cursor(Qt::SizeVerCursor); }
  static Cursor operationNotAllowedCursor() { return Cursor(Qt::ForbiddenCursor); }

  // An image file (PNG, TIFF and the others the image decoder reads) as a
  // cursor; nothing when it cannot be read.
  static std::optional<Cursor> fromImageFile(const std::string& path, Point hotSpot);

  // Whole image points from the top-left, y down.
  Point hotSpot() const;
  Qt::CursorShape shape() const { return cursor_.shape(); }
  const QCursor& qtCursor() const { return cursor_; }
  bool isSameAs(const Cursor& other) const;

  void set() const;
  void push() const;
  static void pop();
  // The cursor now shown: the top of the stack, else the one last set.
  static Cursor current();

private:
  QCursor cursor_;
};

}  // namespace platform::gui
