#pragma once
// Dashed guide lines shown while the selection is moved, transformed or
// nudged: whenever an edge or the centre of the moving rectangle comes
// within a small tolerance of an edge or centre of another graphic, a line
// joins the two centres at the matched coordinate, and the correction that
// would make the alignment exact is reported.
//
// The boxes of the graphics of the visible layers are collected once, into
// one flat table, when the guides are switched on or the design changes,
// so that each drag step only compares numbers; and only those of the
// records that have an edge or centre near one of the moving rectangle's,
// which the engine finds through the edges filed by value. The table is a snapshot:
// graphics being moved keep the boxes of their starting positions.
//
// A large design can match thousands of guides in one step. So the
// matches are collected first and only then drawn, all as one stroke of
// dashed hairlines, which the raster backend draws without tessellating
// every dash; each line is cut to the part of the canvas that is shown,
// starting on a whole dash period so that the dashes stay where they were.

#include "geometry/ValueBuckets.h"

#include "graphics/display/PVAlignmentGuideRect.h"

#include "platform/color/Color.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"
#include "platform/values/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class PVAlignmentGuidesView;

class PVAlignmentGuidesEngine {
public:
  PVAlignmentGuidesEngine();

  // The view is not owned; none collects nothing.
  void setOwningView(PVAlignmentGuidesView* view) { owningView_ = view; }
  PVAlignmentGuidesView* owningView() const { return owningView_; }
  void setGuideColor(const platform::Color& color) { guideColor_ = color; }
  const platform::Color& guideColor() const { return guideColor_; }

  // Drops the boxes while the view's guides switch is on; they are
  // collected anew when next asked for or drawn against.
  void resetGuideRects();
  void freeGuideRects();
  std::int64_t numAlignmentGuideRects();
  const std::vector<PVAlignmentGuideRect>& alignmentGuideRects();

  // Draws, in the current graphics context, the guides that `moving` meets
  // within `tolerance` (view units; every test is strict) and writes the
  // offset from exact alignment to `centerCorrection`: per axis that of the
  // last match (edges against facing edges, then bottoms, tops and centres).
  void drawAlignmentGuidesForAlignmentRect(const PVAlignmentGuideRect& moving, platform::Point& centerCorrection,
                                           double tolerance);
  void drawLineFrom(platform::Point from, platform::Point to);

private:
  // One matched guide: horizontal lines run from the moving centre's x to
  // the other centre's x at `at` (a y), vertical ones likewise in y.
  struct Guide {
    bool horizontal;
    double at;
    double from;
    double to;
  };

  void matchHorizontalGuides(const PVAlignmentGuideRect& t, const PVAlignmentGuideRect& r, double tol,
                             platform::Point& correction);
  void matchVerticalGuides(const PVAlignmentGuideRect& t, const PVAlignmentGuideRect& r, double tol,
                           platform::Point& correction);
  void addShownSegment(const Guide& guide, const platform::Rect& shown, double dashPeriod);
  void fileEdges();
  void collectCandidates(const PVAlignmentGuideRect& t, double tol);
  void collectStaleGuideRects();

  // The records' edges and centres, filed at the first drawing after the
  // table changed: the records that can match are those with one of them
  // within the tolerance of one of the moving rectangle's.
  enum Edge { kBottoms, kTops, kMiddlesY, kLefts, kRights, kMiddlesX, kEdgeKinds };

  PVAlignmentGuidesView* owningView_ = nullptr;
  platform::Color guideColor_;
  std::vector<PVAlignmentGuideRect> rects_;
  platform::BezierPath line_;
  std::vector<Guide> guides_;
  std::vector<platform::LineSegment> segments_;
  std::array<ValueBuckets, kEdgeKinds> edges_;
  bool edgesFiled_ = false;
  // Set by resetGuideRects until the boxes are collected.
  bool rectsStale_ = false;
  // Positions in the table of the records that can match, in table order.
  std::vector<std::uint32_t> candidates_;
};
