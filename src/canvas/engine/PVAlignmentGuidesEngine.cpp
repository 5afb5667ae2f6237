#include "canvas/engine/PVAlignmentGuidesEngine.h"

#include "canvas/view/PVAlignmentGuidesView.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"

#include "platform/drawing/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <span>

using platform::Point;
using platform::Rect;

namespace {

// The guides' dash, in screen pixels: 6 on, 3 off.
constexpr double kDashOnPixels = 6;
constexpr double kDashOffPixels = 3;
// How far past the shown area a line is still drawn, in screen pixels:
// enough for the hairline's width and its antialiased edge.
constexpr double kShownMarginPixels = 2;

// The part of the run from `from` towards `to` that can reach [lo, hi],
// moved forward from `from` by whole dash periods so that its dashes fall
// where those of the whole run do. False when nothing of it is in reach.
bool clipRun(double& from, double& to, double lo, double hi, double period)
{
  const bool forward = to >= from;
  const double nearEdge = forward ? lo : hi;
  const double farEdge = forward ? hi : lo;
  if (forward ? (to < lo || from > hi) : (to > hi || from < lo))
    return false;
  const double skipped = forward ? nearEdge - from : from - nearEdge;
  if (skipped > 0 && period > 0) {
    const double periods = std::floor(skipped / period);
    from += forward ? periods * period : -periods * period;
  }
  to = forward ? std::min(to, farEdge) : std::max(to, farEdge);
  return true;
}

}  // namespace

PVAlignmentGuidesEngine::PVAlignmentGuidesEngine() : guideColor_(platform::Color::deviceRGB(1, 0, 0, 1)) {}

void PVAlignmentGuidesEngine::resetGuideRects()
{
  if (!owningView_ || !owningView_->alignmentGuides())
    return;
  freeGuideRects();
  // Collected when guides are first drawn: edits in a row pay nothing.
  rectsStale_ = true;
}

std::int64_t PVAlignmentGuidesEngine::numAlignmentGuideRects()
{
  return static_cast<std::int64_t>(alignmentGuideRects().size());
}

const std::vector<PVAlignmentGuideRect>& PVAlignmentGuidesEngine::alignmentGuideRects()
{
  collectStaleGuideRects();
  return rects_;
}

void PVAlignmentGuidesEngine::collectStaleGuideRects()
{
  if (!rectsStale_)
    return;
  rectsStale_ = false;
  if (!owningView_)
    return;
  const PVDesign* design = owningView_->currentDesign();
  if (!design)
    return;
  std::size_t capacity = 0;
  for (const auto& layer : design->graphicsLayers())
    if (layer->visible())
      capacity += static_cast<std::size_t>(layer->count());
  try {
    rects_.resize(capacity);
  } catch (const std::bad_alloc&) {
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
  edges_ = {};
  edgesFiled_ = false;
  rectsStale_ = false;
}

void PVAlignmentGuidesEngine::fileEdges()
{
  std::vector<double> values(rects_.size());
  auto fileOf = [&](Edge edge, auto&& value) {
    for (std::size_t i = 0; i < rects_.size(); ++i)
      values[i] = value(rects_[i]);
    edges_[edge].assign(values);
  };
  fileOf(kBottoms, [](const PVAlignmentGuideRect& r) { return r.lowerLeft.y; });
  fileOf(kTops, [](const PVAlignmentGuideRect& r) { return r.upperRight.y; });
  fileOf(kMiddlesY, [](const PVAlignmentGuideRect& r) { return r.center.y; });
  fileOf(kLefts, [](const PVAlignmentGuideRect& r) { return r.lowerLeft.x; });
  fileOf(kRights, [](const PVAlignmentGuideRect& r) { return r.upperRight.x; });
  fileOf(kMiddlesX, [](const PVAlignmentGuideRect& r) { return r.center.x; });
  edgesFiled_ = true;
}

void PVAlignmentGuidesEngine::collectCandidates(const PVAlignmentGuideRect& t, double tol)
{
  candidates_.clear();
  auto everyRecord = [&] {
    for (std::size_t i = 0; i < rects_.size(); ++i)
      candidates_.push_back(static_cast<std::uint32_t>(i));
  };
  // Past any finite reach the strict tests could take records whose
  // values are not finite, which are not filed: every record is looked at.
  if (!std::isfinite(tol))
    return everyRecord();
  if (!edgesFiled_) {
    try {
      fileEdges();
    } catch (const std::bad_alloc&) {
      // The guides come out the same from a look at every record.
      edges_ = {};
      return everyRecord();
    }
  }
  // Each test that draws a guide holds only when two values lie within
  // the tolerance (the facing-edge tests together with the overlap test
  // before them); the reach is a little wider, so that no rounding leaves
  // out a record those tests would take. They decide.
  auto near = [&](Edge edge, double v) {
    const double reach = tol + 1e-9 * (std::abs(v) + tol);
    edges_[edge].collect(v - reach, v + reach, candidates_);
  };
  near(kTops, t.lowerLeft.y);
  near(kBottoms, t.upperRight.y);
  near(kBottoms, t.lowerLeft.y);
  near(kTops, t.upperRight.y);
  near(kMiddlesY, t.center.y);
  near(kRights, t.lowerLeft.x);
  near(kLefts, t.upperRight.x);
  near(kLefts, t.lowerLeft.x);
  near(kRights, t.upperRight.x);
  near(kMiddlesX, t.center.x);
  std::sort(candidates_.begin(), candidates_.end());
  candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
}

void PVAlignmentGuidesEngine::drawAlignmentGuidesForAlignmentRect(const PVAlignmentGuideRect& moving,
                                                                  Point& centerCorrection, double tolerance)
{
  centerCorrection = Point{0, 0};
  guides_.clear();
  collectStaleGuideRects();
  if (rects_.empty())
    return;
  collectCandidates(moving, tolerance);
  for (std::uint32_t i : candidates_) {
    matchHorizontalGuides(moving, rects_[i], tolerance, centerCorrection);
    matchVerticalGuides(moving, rects_[i], tolerance, centerCorrection);
  }
  if (guides_.empty())
    return;

  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->setStrokeColor(guideColor_);
  const double pixel = owningView_ ? owningView_->oneScreenPixel() : 1;
  const std::vector<double> dash{kDashOnPixels * pixel, kDashOffPixels * pixel};
  line_.setLineWidth(0);
  line_.setLineDash(dash, 0);
  const double margin = kShownMarginPixels * pixel;
  // Without a view nothing says what is shown: the lines are drawn whole.
  const double far = std::numeric_limits<double>::max() / 4;
  Rect shown = owningView_ ? owningView_->shownRect() : Rect(-far, -far, 2 * far, 2 * far);
  shown = Rect(shown.minX() - margin, shown.minY() - margin, shown.size.width + 2 * margin,
               shown.size.height + 2 * margin);
  const double dashPeriod = (kDashOnPixels + kDashOffPixels) * pixel;
  segments_.clear();
  for (const Guide& guide : guides_)
    addShownSegment(guide, shown, dashPeriod);
  // All in one stroke: thousands of guides stroked one by one cost far
  // more than the same lines drawn together, and guides that coincide
  // (same line, same way from the moving centre, where the shorter is a
  // part of the longer) are painted once rather than darkening.
  context->strokeHairlines(segments_, dash);
}

void PVAlignmentGuidesEngine::addShownSegment(const Guide& guide, const Rect& shown, double dashPeriod)
{
  double from = guide.from;
  double to = guide.to;
  if (guide.horizontal) {
    if (guide.at < shown.minY() || guide.at > shown.maxY() ||
        !clipRun(from, to, shown.minX(), shown.maxX(), dashPeriod))
      return;
    segments_.push_back({{from, guide.at}, {to, guide.at}});
  } else {
    if (guide.at < shown.minX() || guide.at > shown.maxX() ||
        !clipRun(from, to, shown.minY(), shown.maxY(), dashPeriod))
      return;
    segments_.push_back({{guide.at, from}, {guide.at, to}});
  }
}

void PVAlignmentGuidesEngine::matchHorizontalGuides(const PVAlignmentGuideRect& t, const PVAlignmentGuideRect& r,
                                                    double tol, Point& correction)
{
  if (!(r.upperRight.y + tol > t.lowerLeft.y && t.upperRight.y > r.lowerLeft.y - tol))
    return;
  auto guideAt = [&](double tValue, double rValue) {
    correction.y = tValue - rValue;
    guides_.push_back({true, rValue, t.center.x, r.center.x});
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

void PVAlignmentGuidesEngine::matchVerticalGuides(const PVAlignmentGuideRect& t, const PVAlignmentGuideRect& r,
                                                  double tol, Point& correction)
{
  if (!(r.upperRight.x + tol > t.lowerLeft.x && t.upperRight.x > r.lowerLeft.x - tol))
    return;
  auto guideAt = [&](double tValue, double rValue) {
    correction.x = tValue - rValue;
    guides_.push_back({false, rValue, t.center.y, r.center.y});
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
  line_.removeAllPoints();
}
