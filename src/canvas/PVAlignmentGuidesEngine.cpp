/*
 * Finds where a moving rectangle lines up with graphics of the visible layers and draws dashed
 * guides there. resetGuideRects collects the rectangles beforehand; with none collected, drawing
 * does nothing. Each stored rectangle is then tested on both axes, which write separate
 * coordinates of one correction and share the path line_.
 */
#include "canvas/PVAlignmentGuidesEngine.h"

#include "canvas/PVAlignmentGuidesView.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"

#include "platform/drawing/GraphicsContext.h"

#include <cmath>
#include <new>
#include <span>

using platform::Point;

PVAlignmentGuidesEngine::PVAlignmentGuidesEngine() : guideColor_(platform::Color::deviceRGB(1, 0, 0, 1)) {}

void PVAlignmentGuidesEngine::resetGuideRects()
{
  if (!owningView_ || !owningView_->alignmentGuides())
    return;
  freeGuideRects();
  const PVDesign* design = owningView_->currentDesign();
  if (!design)
    return;
  // The layers' counts give an upper bound. Each layer writes from the running count and returns
  // the new one, and the last resize drops the unused tail: layers of 3 and 2 graphics that yield
  // 4 rectangles leave 4 of 5.
  std::size_t capacity = 0;
  for (const auto& layer : design->graphicsLayers())
    if (layer->visible())
      capacity += static_cast<std::size_t>(layer->count());
  try {
    rects_.resize(capacity);
  } catch (const std::bad_alloc&) {
    // Without memory the guides are switched off, so later resets return at once instead of trying
    // again.
    rects_ = {};
    owningView_->setAlignmentGuides(false);
    return;
  }
  std::size_t count = 0;
  const platform::Rect bounds = owningView_->bounds();
  for (const auto& layer : design->graphicsLayers())
    if (layer->visible())
      count = layer->setAlignmentGuidesRects(std::span(rects_), bounds, count);
  rects_.resize(count);
}

void PVAlignmentGuidesEngine::freeGuideRects()
{
  rects_ = {};
}

void PVAlignmentGuidesEngine::drawAlignmentGuidesForAlignmentRect(const PVAlignmentGuideRect& moving,
                                                                  Point& centerCorrection, double tolerance)
{
  centerCorrection = Point{0, 0};
  if (rects_.empty())
    return;
  if (platform::GraphicsContext* context = platform::GraphicsContext::current())
    context->setStrokeColor(guideColor_);
  const double pixel = owningView_ ? owningView_->oneScreenPixel() : 1;
  line_.setLineWidth(0);
  // Dashes are 6 screen pixels and gaps 3, whatever the scale: at 0.5 units to a pixel they are 3
  // and 1.5 units long.
  line_.setLineDash({6 * pixel, 3 * pixel}, 0);
  for (const PVAlignmentGuideRect& r : rects_) {
    matchHorizontalGuides(moving, r, tolerance, centerCorrection);
    matchVerticalGuides(moving, r, tolerance, centerCorrection);
  }
}

void PVAlignmentGuidesEngine::matchHorizontalGuides(const PVAlignmentGuideRect& t, const PVAlignmentGuideRect& r,
                                                    double tol, Point& correction)
{
  // Skips rectangles whose vertical extents are further apart than the tolerance. With r from 0 to
  // 10 and a tolerance of 2, a moving bottom at 11 passes and one at 12 does not.
  if (!(r.upperRight.y + tol > t.lowerLeft.y && t.upperRight.y > r.lowerLeft.y - tol))
    return;
  auto guideAt = [&](double tValue, double rValue) {
    // Moving value minus stored value: a bottom at 103 against 100 gives 3, to be subtracted to
    // align. Each match overwrites the one before, so centres win over edges, and later rectangles
    // over earlier ones.
    correction.y = tValue - rValue;
    drawLineFrom({t.center.x, rValue}, {r.center.x, rValue});
  };
  // Within the overlap test above, one side of each facing test holds.
  if (t.lowerLeft.y > r.upperRight.y - tol)
    guideAt(t.lowerLeft.y, r.upperRight.y);
  else if (r.lowerLeft.y + tol > t.upperRight.y)
    guideAt(t.upperRight.y, r.lowerLeft.y);
  if (std::abs(t.lowerLeft.y - r.lowerLeft.y) < tol)
    guideAt(t.lowerLeft.y, r.lowerLeft.y);
  if (std::abs(t.upperRight.y - r.upperRight.y) < tol)
    guideAt(t.upperRight.y, r.upperRight.y);
  if (std::abs(t.center.y - r.center.y) < tol)
    guideAt(t.center.y, r.center.y);
}

// The same tests along x, with the guides running vertically between the two centres' heights.
void PVAlignmentGuidesEngine::matchVerticalGuides(const PVAlignmentGuideRect& t, const PVAlignmentGuideRect& r,
                                                  double tol, Point& correction)
{
  if (!(r.upperRight.x + tol > t.lowerLeft.x && t.upperRight.x > r.lowerLeft.x - tol))
    return;
  auto guideAt = [&](double tValue, double rValue) {
    correction.x = tValue - rValue;
    drawLineFrom({rValue, t.center.y}, {rValue, r.center.y});
  };
  if (t.lowerLeft.x > r.upperRight.x - tol)
    guideAt(t.lowerLeft.x, r.upperRight.x);
  else if (r.lowerLeft.x + tol > t.upperRight.x)
    guideAt(t.upperRight.x, r.lowerLeft.x);
  if (std::abs(t.lowerLeft.x - r.lowerLeft.x) < tol)
    guideAt(t.lowerLeft.x, r.lowerLeft.x);
  if (std::abs(t.upperRight.x - r.upperRight.x) < tol)
    guideAt(t.upperRight.x, r.upperRight.x);
  if (std::abs(t.center.x - r.center.x) < tol)
    guideAt(t.center.x, r.center.x);
}

void PVAlignmentGuidesEngine::drawLineFrom(Point from, Point to)
{
  line_.moveTo(from);
  line_.lineTo(to);
  if (platform::GraphicsContext* context = platform::GraphicsContext::current())
    context->strokePath(line_);
  // The path is reused, so it is emptied even when nothing was stroked; otherwise the next guide
  // would draw this one again.
  line_.removeAllPoints();
}
