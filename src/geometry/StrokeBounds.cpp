#include "geometry/StrokeBounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace {

using platform::BezierPath;
using platform::LineCap;
using platform::LineJoin;
using platform::PathElement;
using platform::Point;
using platform::Rect;

// --- Small vector helpers --------------------------------------------------------

Point plus(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
Point minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
Point times(const Point& a, double k) { return {a.x * k, a.y * k}; }
double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
double cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }
double length(const Point& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
Point leftNormal(const Point& d) { return {-d.y, d.x}; }

// The unit vector along `v`, or nothing for a vector of no length.
std::optional<Point> unit(const Point& v)
{
  const double l = length(v);
  if (!(l > 0) || !std::isfinite(l))
    return std::nullopt;
  return times(v, 1 / l);
}

// --- The growing box ----------------------------------------------------------------

class Extent {
public:
  void add(const Point& p)
  {
    minX_ = std::min(minX_, p.x);
    maxX_ = std::max(maxX_, p.x);
    minY_ = std::min(minY_, p.y);
    maxY_ = std::max(maxY_, p.y);
    any_ = true;
  }
  bool any() const { return any_; }
  // Whether the box so far holds every point within `reach` of `p` on
  // each axis. Rounding is monotonic, so a point worked out as p plus at
  // most `reach` lands inside too.
  bool holdsSquareAround(const Point& p, double reach) const
  {
    return p.x - reach >= minX_ && p.x + reach <= maxX_ && p.y - reach >= minY_ && p.y + reach <= maxY_;
  }
  Rect rect(double outset) const
  {
    return Rect(minX_ - outset, minY_ - outset, maxX_ - minX_ + 2 * outset, maxY_ - minY_ + 2 * outset);
  }

private:
  double minX_ = std::numeric_limits<double>::infinity();
  double maxX_ = -std::numeric_limits<double>::infinity();
  double minY_ = std::numeric_limits<double>::infinity();
  double maxY_ = -std::numeric_limits<double>::infinity();
  bool any_ = false;
};

// The points of a circular arc of radius r about c from unit direction u to
// unit direction v, the short way round (less than half a turn): its ends
// and whichever axis directions lie between them.
void addShortArc(Extent& extent, const Point& c, double r, const Point& u, const Point& v)
{
  extent.add(plus(c, times(u, r)));
  extent.add(plus(c, times(v, r)));
  const Point middle = plus(u, v);
  const double turn = cross(u, v);
  for (const Point& axis : {Point{1, 0}, Point{-1, 0}, Point{0, 1}, Point{0, -1}}) {
    if (dot(axis, middle) > 0 && cross(u, axis) * turn >= 0 && cross(axis, v) * turn >= 0)
      extent.add(plus(c, times(axis, r)));
  }
}

// An arc from u through the unit direction `via` to v, each half less than
// half a turn.
void addArc(Extent& extent, const Point& c, double r, const Point& u, const Point& via, const Point& v)
{
  addShortArc(extent, c, r, u, via);
  addShortArc(extent, c, r, via, v);
}

// --- Runs: stretches of the outline stroked without a break --------------------------

// A corner of a run: where the stroke turns. `smooth` corners lie inside a
// curve, where the back end turns round whatever the join.
struct Corner {
  Point point;
  bool smooth = false;
};

struct StrokeStyle {
  double radius = 0;  // half the line width
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  double miterLimit = 10;
};

class StrokeExtent {
public:
  // What a point worked out as a corner plus a unit vector times the radius
  // may exceed the radius by: the unit vector of a side whose squared
  // length is a normal number comes out at most a few units in the last
  // place long. (That of a shorter side may be a fifth too long: such sides
  // are never passed over.)
  static constexpr double kRoundingRoom = 1 + 1e-9;
  // Up to this many sides a run's sides are all worked out as they come.
  static constexpr std::size_t kFewSides = 8;

  explicit StrokeExtent(const StrokeStyle& style) : style_(style) {}

  const Extent& extent() const { return extent_; }

  // A run of at least two distinct corners, each one different from the
  // next; a closed run turns from its last side back into its first.
  void addRun(const std::vector<Corner>& corners, bool closed)
  {
    const std::size_t n = corners.size();
    const std::size_t sides = closed ? n : n - 1;
    if (sides <= kFewSides) {
      for (std::size_t i = 0; i < sides; ++i)
        addSide(corners[i].point, corners[(i + 1) % n].point);
    } else {
      // The sides at the outermost corners first: most others (the chords
      // of a curve come in dozens) then lie inside what those reach, and
      // are passed over. Adding a point twice or in another order gives the
      // same box.
      for (const std::size_t k : outermostCorners(corners)) {
        if (k > 0 || closed)
          addSide(corners[(k + n - 1) % n].point, corners[k].point);
        if (k + 1 < n || closed)
          addSide(corners[k].point, corners[(k + 1) % n].point);
      }
      for (std::size_t i = 0; i < sides; ++i)
        if (!sideInside(corners[i].point, corners[(i + 1) % n].point))
          addSide(corners[i].point, corners[(i + 1) % n].point);
    }
    // Then the turns: most round ones (every chord of a curve ends in one)
    // lie inside what the sides reach too.
    if (closed) {
      for (std::size_t i = 0; i < n; ++i)
        addTurnUnlessInside(corners[(i + n - 1) % n], corners[i], corners[(i + 1) % n]);
    } else {
      for (std::size_t i = 1; i + 1 < n; ++i)
        addTurnUnlessInside(corners[i - 1], corners[i], corners[i + 1]);
      addCap(corners[0].point, times(direction(corners[0], corners[1]), -1));
      addCap(corners[n - 1].point, direction(corners[n - 2], corners[n - 1]));
    }
  }

  // A stroke of no length at `p` heading along `d`: only its caps show.
  void addDot(const Point& p, const Point& d)
  {
    addCap(p, d);
    addCap(p, times(d, -1));
  }

private:
  static Point direction(const Corner& from, const Corner& to)
  {
    return unit(minus(to.point, from.point)).value_or(Point{1, 0});
  }

  void addSide(const Point& a, const Point& b)
  {
    const Point n = times(leftNormal(unit(minus(b, a)).value_or(Point{1, 0})), style_.radius);
    extent_.add(plus(a, n));
    extent_.add(minus(a, n));
    extent_.add(plus(b, n));
    extent_.add(minus(b, n));
  }

  // The positions of the corners furthest left, right, down and up.
  static std::array<std::size_t, 4> outermostCorners(const std::vector<Corner>& corners)
  {
    std::array<std::size_t, 4> outermost{};
    for (std::size_t i = 1; i < corners.size(); ++i) {
      const Point& p = corners[i].point;
      if (p.x < corners[outermost[0]].point.x)
        outermost[0] = i;
      if (p.x > corners[outermost[1]].point.x)
        outermost[1] = i;
      if (p.y < corners[outermost[2]].point.y)
        outermost[2] = i;
      if (p.y > corners[outermost[3]].point.y)
        outermost[3] = i;
    }
    return outermost;
  }

  // Whether what a side reaches, no further than the radius from its ends,
  // adds nothing.
  bool sideInside(const Point& a, const Point& b) const
  {
    const double reach = style_.radius * kRoundingRoom;
    return hasExactDirection(a, b) && extent_.holdsSquareAround(a, reach) && extent_.holdsSquareAround(b, reach);
  }

  static bool hasExactDirection(const Point& from, const Point& to)
  {
    const Point d = minus(to, from);
    return dot(d, d) >= std::numeric_limits<double>::min();
  }

  // Whether the corner turns round and its arc, no further than the radius
  // from it (with room for the rounding of unit vectors), adds nothing.
  bool roundTurnInside(const Corner& before, const Corner& corner, const Corner& after) const
  {
    if (!corner.smooth && style_.join != LineJoin::Round)
      return false;
    return hasExactDirection(before.point, corner.point) && hasExactDirection(corner.point, after.point) &&
           extent_.holdsSquareAround(corner.point, style_.radius * kRoundingRoom);
  }

  void addTurnUnlessInside(const Corner& before, const Corner& corner, const Corner& after)
  {
    if (!roundTurnInside(before, corner, after))
      addTurn(corner, direction(before, corner), direction(corner, after));
  }

  // The join at a corner from direction `in` to direction `out`; bevels add
  // nothing the sides have not.
  void addTurn(const Corner& corner, const Point& in, const Point& out)
  {
    const double cosTurn = dot(in, out);
    const LineJoin join = corner.smooth ? LineJoin::Round : style_.join;
    const std::optional<Point> outward = unit(minus(in, out));
    if (!outward || cosTurn >= 1)
      return;  // straight on
    if (join == LineJoin::Round) {
      Point u = leftNormal(in);
      Point v = leftNormal(out);
      if (dot(u, *outward) < 0)
        u = times(u, -1);
      if (dot(v, *outward) < 0)
        v = times(v, -1);
      addArc(extent_, corner.point, style_.radius, u, *outward, v);
    } else if (join == LineJoin::Miter) {
      // The back end mitres when 1 / sin(half the inner angle) is within the
      // limit; the test is a hair lenient so that a mitre drawn at the
      // limit is never left out.
      const double halfInnerSine2 = (1 + cosTurn) / 2;
      const double limit = style_.miterLimit;
      if (limit * limit * halfInnerSine2 >= 1 - 1e-9 && halfInnerSine2 > 0)
        extent_.add(plus(corner.point, times(*outward, style_.radius / std::sqrt(halfInnerSine2))));
    }
  }

  // The cap at an end that leaves along the unit direction `away`.
  void addCap(const Point& p, const Point& away)
  {
    const Point n = leftNormal(away);
    const double r = style_.radius;
    switch (style_.cap) {
    case LineCap::Butt:
      break;
    case LineCap::Square:
      extent_.add(plus(p, times(plus(n, away), r)));
      extent_.add(plus(p, times(minus(away, n), r)));
      break;
    case LineCap::Round:
      addArc(extent_, p, r, n, away, times(n, -1));
      break;
    }
  }

  StrokeStyle style_;
  Extent extent_;
};

// --- Subpaths as corners ---------------------------------------------------------------

struct Subpath {
  std::vector<Corner> corners;  // consecutive corners differ
  bool closed = false;
  bool drawn = false;  // it had a line, curve or close after its move
  Point start;
};

void addCorner(Subpath& subpath, const Point& p, bool smooth)
{
  if (!subpath.corners.empty() && subpath.corners.back().point == p)
    return;
  subpath.corners.push_back(Corner{p, smooth});
}

// How far a chord of a curve cut into `n` equal steps can stray from it.
double chordError(const Point& p0, const Point& p1, const Point& p2, const Point& p3, int n)
{
  const double bend = std::max(length(plus(minus(p0, times(p1, 2)), p2)), length(plus(minus(p1, times(p2, 2)), p3)));
  return 0.75 * bend / (static_cast<double>(n) * n);
}

Point cubicAt(const Point& p0, const Point& p1, const Point& p2, const Point& p3, double t)
{
  const double s = 1 - t;
  const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// Follows a curve by chords no further than `tolerance` from it (at most
// kMaxSteps of them); answers how far they may stray.
double addCurve(Subpath& subpath, const Point& p0, const Point& p1, const Point& p2, const Point& p3, double tolerance)
{
  constexpr int kMaxSteps = 256;
  const double bend = std::max(length(plus(minus(p0, times(p1, 2)), p2)), length(plus(minus(p1, times(p2, 2)), p3)));
  const double wanted = std::ceil(std::sqrt(0.75 * bend / tolerance));
  const int steps = std::isfinite(wanted) ? std::clamp(static_cast<int>(wanted), 1, kMaxSteps) : kMaxSteps;
  for (int i = 1; i < steps; ++i)
    addCorner(subpath, cubicAt(p0, p1, p2, p3, static_cast<double>(i) / steps), true);
  addCorner(subpath, p3, false);
  return chordError(p0, p1, p2, p3, steps);
}

// The subpaths of a path as corners. The lists keep their room from one
// path to the next (see strokeBounds()): only the first `count` subpaths
// are this path's.
struct Outline {
  std::vector<Subpath> subpaths;
  std::size_t count = 0;
  double stray = 0;  // how far the chords may stray from the curves

  std::span<const Subpath> used() const { return {subpaths.data(), count}; }
  Subpath& last() { return subpaths[count - 1]; }

  // A path of many subpaths or of very long curves leaves no large lists
  // behind on the thread.
  void trim()
  {
    constexpr std::size_t kKeptSubpaths = 16;
    constexpr std::size_t kKeptCorners = 4096;
    if (subpaths.size() > kKeptSubpaths)
      subpaths.resize(kKeptSubpaths);
    for (Subpath& subpath : subpaths)
      if (subpath.corners.capacity() > kKeptCorners)
        subpath.corners = std::vector<Corner>();
  }

  void startSubpath(const Point& p)
  {
    if (count == subpaths.size()) {
      subpaths.emplace_back();
      // Room for the chords of an oval, whose bounds are asked for often,
      // without growing the list step by step.
      constexpr std::size_t kCornersAtFirst = 48;
      subpaths.back().corners.reserve(kCornersAtFirst);
    }
    Subpath& subpath = subpaths[count++];
    subpath.corners.clear();
    subpath.closed = false;
    subpath.drawn = false;
    subpath.start = p;
    addCorner(subpath, p, false);
  }
};

void outlineOf(const BezierPath& path, double tolerance, Outline& outline)
{
  outline.count = 0;
  outline.stray = 0;
  Point current;
  bool open = false;
  const BezierPath::Elements& elements = path.elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Point* points = elements.points(i);  // none read for a close
    switch (elements.kind(i)) {
    case PathElement::MoveTo:
      outline.startSubpath(points[0]);
      open = true;
      current = points[0];
      break;
    case PathElement::LineTo:
      if (!open) {
        outline.startSubpath(current);
        open = true;
      }
      outline.last().drawn = true;
      addCorner(outline.last(), points[0], false);
      current = points[0];
      break;
    case PathElement::CurveTo:
      if (!open) {
        outline.startSubpath(current);
        open = true;
      }
      outline.last().drawn = true;
      outline.stray =
          std::max(outline.stray, addCurve(outline.last(), current, points[0], points[1], points[2], tolerance));
      current = points[2];
      break;
    case PathElement::ClosePath:
      if (!open)
        break;
      {
        Subpath& subpath = outline.last();
        subpath.closed = true;
        subpath.drawn = true;
        // The closing side ends where the subpath began; that corner is the
        // first one already.
        if (subpath.corners.size() > 1 && subpath.corners.back().point == subpath.start)
          subpath.corners.pop_back();
        current = subpath.start;
        open = false;
      }
      break;
    }
  }
}

// --- Dashes ------------------------------------------------------------------------------

// The dash pattern as the back end uses it: an odd-length pattern repeats
// twice over so that on and off alternate, and the phase is brought into
// the first period.
struct Dashes {
  std::vector<double> lengths;
  double phase = 0;
};

std::optional<Dashes> drawableDashes(const BezierPath& path)
{
  Dashes dashes{path.dashPattern(), std::isfinite(path.dashPhase()) ? path.dashPhase() : 0};
  bool anyPositive = false;
  double period = 0;
  for (double d : dashes.lengths) {
    if (!std::isfinite(d) || d < 0)
      return std::nullopt;
    anyPositive = anyPositive || d > 0;
    period += d;
  }
  if (!anyPositive)
    return std::nullopt;
  if (dashes.lengths.size() % 2 == 1) {
    dashes.lengths.insert(dashes.lengths.end(), path.dashPattern().begin(), path.dashPattern().end());
    period *= 2;
  }
  dashes.phase = std::fmod(dashes.phase, period);
  if (dashes.phase < 0)
    dashes.phase += period;
  return dashes;
}

// Walks a subpath's sides with the dash pattern and strokes every dash that
// is on as a run of its own, with caps at both ends; on a closed subpath a
// dash that is on across the start is one run, joined there.
class DashWalker {
public:
  DashWalker(const Dashes& dashes, StrokeExtent& stroke) : dashes_(dashes), stroke_(stroke) {}

  void walk(const Subpath& subpath)
  {
    restart();
    const std::vector<Corner>& corners = subpath.corners;
    const std::size_t n = corners.size();
    const std::size_t sides = subpath.closed ? n : n - 1;
    const bool onAtStart = on_;
    const std::size_t toggles = toggles_;
    if (on_)
      dash_.push_back(corners[0]);
    for (std::size_t i = 0; i < sides; ++i)
      walkSide(corners[i], corners[(i + 1) % n]);
    if (subpath.closed && onAtStart && toggles_ == toggles) {
      // One dash all the way round: as if undashed.
      stroke_.addRun(corners, true);
      dash_.clear();
      return;
    }
    if (subpath.closed && onAtStart && on_ && firstDash_) {
      // The dash running into the start carries on into the first one.
      std::vector<Corner> joined = dash_;
      joined.insert(joined.end(), firstDash_->begin() + 1, firstDash_->end());
      stroke_.addRun(joined, false);
      firstDash_.reset();
      dash_.clear();
      return;
    }
    finishDash(lastDirection_);
    if (firstDash_)
      emit(*firstDash_, firstDirection_);
  }

private:
  void restart()
  {
    index_ = 0;
    on_ = true;
    double offset = dashes_.phase;
    while (offset > 0 && offset >= dashes_.lengths[index_]) {
      offset -= dashes_.lengths[index_];
      on_ = !on_;
      index_ = (index_ + 1) % dashes_.lengths.size();
    }
    remaining_ = dashes_.lengths[index_] - offset;
    dash_.clear();
    firstDash_.reset();
    startedAtStart_ = true;
  }

  void walkSide(const Corner& from, const Corner& to)
  {
    const Point d = minus(to.point, from.point);
    const double sideLength = length(d);
    const Point heading = times(d, 1 / sideLength);
    lastDirection_ = heading;
    double at = 0;
    while (sideLength - at > remaining_) {
      at += remaining_;
      const Point p = plus(from.point, times(heading, at));
      if (on_) {
        dash_.push_back(Corner{p, false});
        finishDash(heading);
      } else {
        dash_.push_back(Corner{p, false});
      }
      on_ = !on_;
      ++toggles_;
      index_ = (index_ + 1) % dashes_.lengths.size();
      remaining_ = dashes_.lengths[index_];
    }
    remaining_ -= sideLength - at;
    if (on_)
      dash_.push_back(to);
  }

  // Ends the dash under way (if any) heading along `heading` at its end.
  void finishDash(const Point& heading)
  {
    if (!on_) {
      dash_.clear();
      return;
    }
    if (startedAtStart_ && !firstDash_) {
      // Kept until the walk ends: on a closed subpath it may join the last.
      firstDash_ = dash_;
      firstDirection_ = heading;
    } else {
      emit(dash_, heading);
    }
    startedAtStart_ = false;
    dash_.clear();
  }

  void emit(const std::vector<Corner>& dash, const Point& heading)
  {
    std::vector<Corner> distinct;
    for (const Corner& c : dash)
      if (distinct.empty() || !(distinct.back().point == c.point))
        distinct.push_back(c);
    if (distinct.size() >= 2)
      stroke_.addRun(distinct, false);
    else if (distinct.size() == 1)
      stroke_.addDot(distinct.front().point, heading);
  }

  const Dashes& dashes_;
  StrokeExtent& stroke_;
  std::size_t index_ = 0;
  bool on_ = true;
  std::size_t toggles_ = 0;
  double remaining_ = 0;
  std::vector<Corner> dash_;
  std::optional<std::vector<Corner>> firstDash_;
  Point firstDirection_{1, 0};
  Point lastDirection_{1, 0};
  bool startedAtStart_ = true;
};

// Past this many dashes in one subpath the dashes are not walked one by
// one (a pattern of tiny lengths would take for ever): the box is taken as
// if a dash could end anywhere.
constexpr double kMaxDashes = 100000;

double dashCount(const Subpath& subpath, const Dashes& dashes)
{
  double total = 0;
  const std::size_t n = subpath.corners.size();
  const std::size_t sides = subpath.closed ? n : n - 1;
  for (std::size_t i = 0; i < sides; ++i)
    total += length(minus(subpath.corners[(i + 1) % n].point, subpath.corners[i].point));
  double period = 0;
  for (double d : dashes.lengths)
    period += d;
  return total / period * static_cast<double>(dashes.lengths.size());
}

// The undashed stroke with caps at every corner both ways: a cap anywhere
// along a side reaches no further than one at either of its ends.
void addEveryDashCap(StrokeExtent& stroke, const Subpath& subpath)
{
  const std::vector<Corner>& corners = subpath.corners;
  const std::size_t n = corners.size();
  stroke.addRun(corners, subpath.closed);
  const std::size_t sides = subpath.closed ? n : n - 1;
  for (std::size_t i = 0; i < sides; ++i) {
    const Point d = unit(minus(corners[(i + 1) % n].point, corners[i].point)).value_or(Point{1, 0});
    stroke.addDot(corners[i].point, d);
    stroke.addDot(corners[(i + 1) % n].point, d);
  }
}

}  // namespace

std::optional<Rect> strokeBounds(const BezierPath& path, double lineWidth)
{
  if (!(lineWidth > 0) || !std::isfinite(lineWidth))
    return std::nullopt;
  StrokeStyle style;
  style.radius = lineWidth / 2;
  style.cap = path.lineCapStyle();
  style.join = path.lineJoinStyle();
  const double miter = path.miterLimit();
  style.miterLimit = std::isfinite(miter) && miter >= 1 ? miter : 1;

  // The back end follows curves to a tenth of a unit; so do we, and widen
  // the box by however far our chords may stray.
  constexpr double kTolerance = 0.1;
  // Kept from one call to the next on each thread: boxes are asked for by
  // the thousand (a transformed selection), and making the lists anew cost
  // a good part of the work.
  thread_local Outline outline;
  outlineOf(path, kTolerance, outline);
  StrokeExtent stroke(style);
  const std::optional<Dashes> dashes = drawableDashes(path);
  for (const Subpath& subpath : outline.used()) {
    if (!subpath.drawn)
      continue;
    if (subpath.corners.size() < 2) {
      // A subpath of no length shows its caps, as if heading along x.
      stroke.addDot(subpath.corners.front().point, Point{1, 0});
    } else if (dashes && dashCount(subpath, *dashes) <= kMaxDashes) {
      DashWalker(*dashes, stroke).walk(subpath);
    } else if (dashes) {
      addEveryDashCap(stroke, subpath);
    } else {
      stroke.addRun(subpath.corners, subpath.closed);
    }
  }
  const double stray = outline.stray;
  outline.trim();
  if (!stroke.extent().any())
    return Rect(path.bounds().origin, {});
  return stroke.extent().rect(stray);
}
