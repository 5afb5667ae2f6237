#pragma once
// What the pen last drew of its path in progress over the cached canvas,
// piece by piece, so that the next drawing repaints only the rows of the
// canvas it changes instead of the whole path with all its points.
//
// A repaint always takes whole rows across the canvas. The rasterizer
// decides how it covers a pixel row from every edge that crosses that row,
// so a repaint cut narrower than the row could shade the unchanged parts
// of the path a level differently from a drawing of everything. Within the
// rows the whole drawing is painted again under a clip whose sides are
// those of a drawing of everything, which leaves each pixel as that
// drawing paints it; outside them nothing the drawing paints has changed.
// A gradient fitted to the path changes everywhere only when the path's box
// does; a shadow or arrowheads repaint everything.

#include "platform/color/Color.h"
#include "platform/plist/PlistValue.h"
#include "platform/values/BezierPath.h"
#include "platform/values/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PVPenDrawingRecord {
public:
  // What applies to the whole drawing: any change repaints everything.
  struct Style {
    bool closedPreview = false;
    bool filled = false;
    bool stroked = true;
    std::uint64_t fillType = 0;
    // The colours as drawn.
    platform::RGBA strokeColor;
    platform::RGBA fillColor;
    platform::RGBA markColor;
    platform::RGBA closureColor;
    double lineWidth = 1;
    double miterLimit = 10;
    platform::LineCap cap = platform::LineCap::Butt;
    platform::LineJoin join = platform::LineJoin::Miter;
    std::optional<std::string> dashName;
    double alpha = 1;
    std::int32_t blendMode = 0;
    // The gradient a filled closed preview is painted with, as stored.
    std::optional<platform::PlistDictionary> gradient;
    double markSize = 0;
    double pixel = 1;
    // The canvas's visible area in its own coordinates: a scroll or zoom.
    platform::Rect visible;
    friend bool operator==(const Style&, const Style&) = default;
  };

  // One thing drawn: a segment of the path with the point it starts from
  // (kind: the element's), or a mark of the pen's own. `reach` is how far
  // its paint can go beyond its points.
  struct Piece {
    int kind = 0;
    std::array<platform::Point, 4> points{};
    int count = 0;
    double reach = 0;
    friend bool operator==(const Piece&, const Piece&) = default;
  };

  struct Drawing {
    Style style;
    // Painted as one with the whole path: every drawing repaints all.
    bool dependsOnWholePath = false;
    // The box the gradient is fitted to: where it moves, the gradient
    // changes everywhere.
    std::optional<platform::Rect> gradientBox;
    // A change of one segment moves the dashes of all after it.
    bool dashed = false;
    std::vector<Piece> segments;
    // The pending handles, the closing markers and the closing edge of a
    // filled preview, each in a slot of its own (an empty piece when not
    // drawn).
    std::vector<Piece> marks;
  };

  enum class Change { None, Rows, Everything };
  struct Repaint {
    Change change = Change::Everything;
    // With Rows: the band of the canvas's coordinates to repaint.
    double minY = 0;
    double maxY = 0;
  };

  // What a drawing of `next` has to repaint after the one remembered;
  // `othersDrew`: something else drew over the canvas since.
  Repaint repaintFor(const Drawing& next, bool othersDrew) const;
  void remember(Drawing drawing) { last_ = std::move(drawing); }
  // The window's image no longer shows the remembered drawing.
  void forget() { last_.reset(); }

  // A piece of `kind` through `points`.
  static Piece piece(int kind, std::initializer_list<platform::Point> points, double reach);

private:
  std::optional<Drawing> last_;
};
