#pragma once
// The program's own cursors, each made from an image in the resources'
// "cursors" folder and a hot spot on first use and kept for the life of
// the process (main thread only). A hot spot is worked out from the
// image's size in points, in image coordinates from the top-left corner,
// y down; the platform's cursor rounds it to whole points.
//
// A cursor whose image cannot be read is the arrow until a later call
// reads it.

#include "platform/gui/windows/Cursor.h"
#include "platform/values/Geometry.h"

#include <string_view>

class PVCursors {
public:
  enum class Kind {
    MagnifyingGlassPlus,
    MagnifyingGlassMinus,
    Cross,
    Net,
    Move,
    PixelPick,
    HorizontalArrow,
    VerticalArrow,
    DiagonalArrow1,
    DiagonalArrow2,
    Rotate1,
    Rotate2,
    Rotate3,
    Rotate4,
    PickOne,
    Watch,
    Lock,
    Magnet,
    SnapToPoint,
    Brush,
    Pencil,
    Pen,
    PenDeletePoint,
    PenAddPoint,
    Corner,
    GrabbedCorner,
    GrabbedCurve,
    Scissors,
    NoWrite,
  };
  static constexpr int kKindCount = static_cast<int>(Kind::NoWrite) + 1;

  // The same cursor object at every call once its image has been read.
  static const platform::gui::Cursor& cursor(Kind kind);
  // The resource name of the kind's image, under "cursors/".
  static std::string_view imageName(Kind kind);
  // The hot spot for an image of `size` points, before rounding.
  static platform::Point hotSpotFor(Kind kind, platform::Size size);

  static const platform::gui::Cursor& magnifyingGlassPlusCursor() { return cursor(Kind::MagnifyingGlassPlus); }
  static const platform::gui::Cursor& magnifyingGlassMinusCursor() { return cursor(Kind::MagnifyingGlassMinus); }
  static const platform::gui::Cursor& crossCursor() { return cursor(Kind::Cross); }
  static const platform::gui::Cursor& netCursor() { return cursor(Kind::Net); }
  static const platform::gui::Cursor& moveCursor() { return cursor(Kind::Move); }
  static const platform::gui::Cursor& pixelPickCursor() { return cursor(Kind::PixelPick); }
  static const platform::gui::Cursor& horizontalArrowCursor() { return cursor(Kind::HorizontalArrow); }
  static const platform::gui::Cursor& verticalArrowCursor() { return cursor(Kind::VerticalArrow); }
  static const platform::gui::Cursor& diagonalArrow1Cursor() { return cursor(Kind::DiagonalArrow1); }
  static const platform::gui::Cursor& diagonalArrow2Cursor() { return cursor(Kind::DiagonalArrow2); }
  static const platform::gui::Cursor& rotateCursor1() { return cursor(Kind::Rotate1); }
  static const platform::gui::Cursor& rotateCursor2() { return cursor(Kind::Rotate2); }
  static const platform::gui::Cursor& rotateCursor3() { return cursor(Kind::Rotate3); }
  static const platform::gui::Cursor& rotateCursor4() { return cursor(Kind::Rotate4); }
  static const platform::gui::Cursor& pickOneCursor() { return cursor(Kind::PickOne); }
  static const platform::gui::Cursor& watchCursor() { return cursor(Kind::Watch); }
  static const platform::gui::Cursor& lockCursor() { return cursor(Kind::Lock); }
  static const platform::gui::Cursor& magnetCursor() { return cursor(Kind::Magnet); }
  static const platform::gui::Cursor& snapToPointCursor() { return cursor(Kind::SnapToPoint); }
  // The cursor that says how the pointer snapped: to a point, to a path,
  // or neither (`otherwise`).
  static const platform::gui::Cursor& snappingCursor(bool pointSnapped, bool pathSnapped,
                                                     const platform::gui::Cursor& otherwise)
  {
    return pointSnapped ? snapToPointCursor() : pathSnapped ? magnetCursor() : otherwise;
  }
  static const platform::gui::Cursor& brushCursor() { return cursor(Kind::Brush); }
  static const platform::gui::Cursor& pencilCursor() { return cursor(Kind::Pencil); }
  static const platform::gui::Cursor& penCursor() { return cursor(Kind::Pen); }
  static const platform::gui::Cursor& penDeletePointCursor() { return cursor(Kind::PenDeletePoint); }
  static const platform::gui::Cursor& penAddPointCursor() { return cursor(Kind::PenAddPoint); }
  static const platform::gui::Cursor& cornerCursor() { return cursor(Kind::Corner); }
  static const platform::gui::Cursor& grabbedCornerCursor() { return cursor(Kind::GrabbedCorner); }
  static const platform::gui::Cursor& grabbedCurveCursor() { return cursor(Kind::GrabbedCurve); }
  static const platform::gui::Cursor& scissorsCursor() { return cursor(Kind::Scissors); }
  static const platform::gui::Cursor& noWriteCursor() { return cursor(Kind::NoWrite); }
};
