/*
 * Builds, queries, edits, cuts and measures Bézier paths held as lists of move, line, curve and
 * close elements. An element stores where it leads but not where it starts, so pointBefore and
 * subpathStart recover the start by looking back through the list, while the loops that cut or
 * open a path carry it along in current and start. Reshaping functions hand back a changed copy or
 * fill output paths; the control point setters and appendBezierPathWithoutMoveTo change the path
 * they are given. An index outside the path leads to an early return, not an element access.
 */
#include "geometry/PVBezierUtilities.h"

#include "geometry/VectorFunctions.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::PathElement;
using platform::Point;
using Element = platform::BezierPath::Element;

namespace {

bool inRange(const BezierPath& path, int i)
{
  return i >= 0 && i < path.elementCount();
}

// A path with the same line attributes and no elements.
BezierPath emptyLike(const BezierPath& path)
{
  BezierPath out = path;
  out.removeAllPoints();
  return out;
}

// A close has no end point of its own, so callers handle that kind first or turn it into a line
// before asking.
Point endPoint(const Element& e)
{
  return e.kind == PathElement::CurveTo ? e.points[2] : e.points[0];
}

// The start of the subpath that element `index` belongs to: the nearest move
// at or before it.
Point subpathStart(const BezierPath& path, int index)
{
  // The index may lie past the end or be negative: the first is pulled back to the last element,
  // the second skips the loop and yields the origin.
  for (int i = std::min(index, path.elementCount() - 1); i >= 0; --i)
    if (path.element(i).kind == PathElement::MoveTo)
      return path.element(i).points[0];
  return Point{};
}

// Where segment `index` starts: the current point after the elements before it.
Point pointBefore(const BezierPath& path, int index)
{
  // An index equal to the element count is allowed and gives the point at which an appended
  // segment would start.
  if (index <= 0 || index > path.elementCount())
    return Point{};
  const Element& previous = path.element(index - 1);
  // A close takes the pen back to its subpath's move, so the search resumes at the element before
  // that close.
  if (previous.kind == PathElement::ClosePath)
    return subpathStart(path, index - 2);
  return endPoint(previous);
}

// Slots a kind does not use stay at the zero point.
Element makeElement(PathElement kind, const Point& a, const Point& b = {}, const Point& c = {})
{
  return Element{kind, {a, b, c}};
}

Element curveElement(const Point& c1, const Point& c2, const Point& end)
{
  return makeElement(PathElement::CurveTo, c1, c2, end);
}

Element lineElement(const Point& p)
{
  return makeElement(PathElement::LineTo, p);
}

Element moveElement(const Point& p)
{
  return makeElement(PathElement::MoveTo, p);
}

}  // namespace

BezierPath bezierPathWithRoundRect(const platform::Rect& r, double radius)
{
  // Half the shorter side is the largest radius at which neighbouring arcs do not overlap: a 100
  // by 40 rectangle asked for radius 50 gets 20. NaN must be replaced before the clamp, since it
  // compares false with both bounds and would pass through; infinity becomes 0 as well, not the
  // limit.
  double limit = std::min(std::fabs(r.size.width), std::fabs(r.size.height)) / 2;
  double rr = std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, limit);
  double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  BezierPath path;
  // The outline starts just after the corner at the origin and follows increasing angles, so the
  // last arc ends at (x + rr, y), exactly on this point.
  path.moveTo({x + rr, y});
  path.appendArc({x + w - rr, y + rr}, rr, 270, 360);
  path.appendArc({x + w - rr, y + h - rr}, rr, 0, 90);
  path.appendArc({x + rr, y + h - rr}, rr, 90, 180);
  path.appendArc({x + rr, y + rr}, rr, 180, 270);
  path.closePath();
  return path;
}

// --- Element access ---------------------------------------------------------------

Point getControlPointNumber(const BezierPath& path, int n, int index)
{
  // n is checked against the three slots, not against the element's kind, so a spare slot of a
  // line can be read although setControlPointNumber may refuse to write it.
  if (!inRange(path, index) || n < 0 || n > 2)
    return Point{};
  return path.element(index).points[static_cast<std::size_t>(n)];
}

void setControlPointNumber(BezierPath& path, int n, int index, const Point& p)
{
  if (!inRange(path, index) || n < 0)
    return;
  // The element is changed in a copy and written back with its other points as they were.
  Element e = path.element(index);
  if (n >= BezierPath::pointCount(e.kind))
    return;
  e.points[static_cast<std::size_t>(n)] = p;
  path.setAssociatedPoints(e.points.data(), index);
}

void translateControlPointNumber(BezierPath& path, int n, int index, const Point& by)
{
  // With an index out of range the getter supplies a zero point, and the setter then drops the
  // write for the same reason.
  setControlPointNumber(path, n, index, addPoints(getControlPointNumber(path, n, index), by));
}

Point getEndControlPointAtIndex(const BezierPath& path, int index)
{
  if (!inRange(path, index) || path.element(index).kind == PathElement::ClosePath)
    return Point{};
  return endPoint(path.element(index));
}

void setEndControlPointAtIndex(BezierPath& path, int index, const Point& p)
{
  if (!inRange(path, index))
    return;
  // A kind without points would give -1 here, which setControlPointNumber rejects.
  setControlPointNumber(path, BezierPath::pointCount(path.element(index).kind) - 1, index, p);
}

void translateEndControlPointAtIndex(BezierPath& path, int index, const Point& by)
{
  if (!inRange(path, index) || path.element(index).kind == PathElement::ClosePath)
    return;
  setEndControlPointAtIndex(path, index, addPoints(getEndControlPointAtIndex(path, index), by));
}

void getFirstPoint(const BezierPath& path, Point& first, Point& last)
{
  first = Point{};
  last = Point{};
  if (path.isEmpty())
    return;
  // A close at either end of the path leaves the matching output at the zero point.
  if (path.element(0).kind != PathElement::ClosePath)
    first = path.element(0).points[0];
  last = getEndControlPointAtIndex(path, path.elementCount() - 1);
}

void getFirstPoint(const BezierPath& path, Point& first, Point& firstDirection, Point& last, Point& lastDirection)
{
  first = last = Point{};
  // These defaults remain when the path does not start with a move and a drawn segment or does not
  // end with a line or curve, so a path ending in a close reports them too.
  firstDirection = lastDirection = Point{1, 0};
  int count = path.elementCount();
  if (count < 2 || path.element(0).kind != PathElement::MoveTo)
    return;
  const Element& second = path.element(1);
  if (second.kind != PathElement::LineTo && second.kind != PathElement::CurveTo)
    return;
  const Element& tail = path.element(count - 1);
  Point end, reference;
  if (tail.kind == PathElement::LineTo) {
    end = tail.points[0];
    // The real start of the last line, also when a close precedes it.
    reference = pointBefore(path, count - 1);
  } else if (tail.kind == PathElement::CurveTo) {
    end = tail.points[2];
    reference = tail.points[1];
  } else {
    return;
  }
  Point start = path.element(0).points[0];
  Point firstReference = second.points[0];
  first = start;
  // Both directions point outward, away from the path: a line from (0, 0) to (10, 0) passes (-10,
  // 0) here and (10, 0) for the last point. On a curve the adjacent control point serves as the
  // reference.
  firstDirection = unitVector(start.x - firstReference.x, start.y - firstReference.y);
  last = end;
  lastDirection = unitVector(end.x - reference.x, end.y - reference.y);
}

void findMoveToPoint(const BezierPath& path, Point& point, int& index, int closeIndex)
{
  if (!inRange(path, closeIndex))
    return;
  // From here on -1 means no move was found, and point keeps the caller's value. A closeIndex out
  // of range returns earlier and leaves both outputs untouched.
  index = -1;
  for (int i = closeIndex - 1; i >= 0; --i) {
    if (path.element(i).kind == PathElement::MoveTo) {
      index = i;
      point = path.element(i).points[0];
      return;
    }
  }
}

int findIndexOfClosePathMatchingMoveToAtIndex(const BezierPath& path, int moveIndex)
{
  int count = path.elementCount();
  // At least two elements must follow the move, so a path of just a move and a close has no match.
  if (!inRange(path, moveIndex) || moveIndex + 2 >= count)
    return -1;
  for (int i = moveIndex; i < count; ++i) {
    PathElement kind = path.element(i).kind;
    if (kind == PathElement::ClosePath)
      return i;
    // The next subpath's close does not close this one.
    if (kind == PathElement::MoveTo && i > moveIndex)
      return -1;
  }
  return -1;
}

// A close does not count by itself: a move followed by a close gives false.
bool hasVisibleSegments(const BezierPath& path)
{
  return std::any_of(path.elements().begin(), path.elements().end(), [](const Element& e) {
    return e.kind == PathElement::LineTo || e.kind == PathElement::CurveTo;
  });
}

// --- Editing ------------------------------------------------------------------------

BezierPath bezierPathByRemovingElementAtIndex(const BezierPath& path, int index)
{
  BezierPath copy = path;
  if (!inRange(path, index))
    return copy;
  // The first element is kept while others follow it, since they need its starting point; it goes
  // only when it is the sole element.
  if (index == 0)
    return path.elementCount() >= 2 ? copy : emptyLike(path);
  copy.removeElementAtIndex(index);
  return copy;
}

BezierPath bezierPathByRemovingLastSegment(const BezierPath& path)
{
  if (path.elementCount() < 2)
    return emptyLike(path);
  BezierPath copy = path;
  copy.removeElementAtIndex(copy.elementCount() - 1);
  return copy;
}

BezierPath replaceSegmentWithCurveToAtIndex(const BezierPath& path, int index)
{
  BezierPath copy = path;
  if (!inRange(path, index))
    return copy;
  const Element& e = path.element(index);
  Point from = pointBefore(path, index);
  if (e.kind == PathElement::LineTo) {
    copy.removeElementAtIndex(index);
    // Control points placed on the two ends keep the line's shape while giving it handles to drag.
    // The reference e points into path, not copy, so the removal above does not disturb it.
    copy.insertElement(index, curveElement(from, e.points[0], e.points[0]));
  } else if (e.kind == PathElement::ClosePath) {
    Point start = subpathStart(path, index);
    // The curve goes in before the close, which stays and now has no distance left to cover.
    copy.insertElement(index, curveElement(from, start, start));
  }
  return copy;
}

BezierPath pathWithAddedControlPointInSegment(const BezierPath& path, int index, double t)
{
  if (std::isnan(t))
    t = 0;
  BezierPath copy = path;
  if (!inRange(path, index))
    return copy;
  const Element& e = path.element(index);
  Point from = pointBefore(path, index);
  switch (e.kind) {
  case PathElement::LineTo:
    // The new line ends at the cut and the old one, pushed one place on, covers the rest: from (0,
    // 0) to (10, 0) with t = 0.25 the inserted point is (2.5, 0).
    copy.insertElement(index, lineElement(combineVectors(1 - t, from, t, e.points[0])));
    break;
  case PathElement::ClosePath: {
    Point start = subpathStart(path, index);
    copy.insertElement(index, lineElement(combineVectors(1 - t, from, t, start)));
    break;
  }
  case PathElement::CurveTo: {
    BezierSegment g{from, e.points[0], e.points[1], e.points[2], {}, {}, {}, {}, {}};
    splitBezierSegmentAt(g, t);
    copy.removeElementAtIndex(index);
    // The second half goes in first; inserting the first half at the same index then pushes it
    // behind, giving the right order.
    copy.insertElement(index, curveElement(g.r1, g.r2, g.p3));
    copy.insertElement(index, curveElement(g.q0, g.q1, g.s));
    break;
  }
  case PathElement::MoveTo:
    break;
  }
  return copy;
}

BezierPath openPathFromClosedBezierPath(const BezierPath& path)
{
  int count = path.elementCount();
  // Counts the elements to carry over. A lone move after the final close is left out, and a path
  // that ends in neither way is returned unchanged.
  int used = 0;
  if (count >= 1 && path.element(count - 1).kind == PathElement::ClosePath)
    used = count;
  else if (count >= 2 && path.element(count - 2).kind == PathElement::ClosePath &&
           path.element(count - 1).kind == PathElement::MoveTo)
    used = count - 1;
  else
    return path;

  BezierPath out = emptyLike(path);
  Point current{}, start{};
  for (int i = 0; i < used; ++i) {
    const Element& e = path.element(i);
    switch (e.kind) {
    case PathElement::MoveTo:
      start = e.points[0];
      [[fallthrough]];
    case PathElement::LineTo:
    case PathElement::CurveTo:
      out.appendElement(e);
      current = endPoint(e);
      break;
    case PathElement::ClosePath:
      // Each close, also one in the middle of the path, becomes the line it would draw, unless the
      // pen is already at the start and the line would have no length.
      if (distanceBetweenPoints(current, start) > 0)
        out.appendElement(lineElement(start));
      current = start;
      break;
    }
  }
  return out;
}

void appendBezierPathWithoutMoveTo(BezierPath& path, const BezierPath& other)
{
  for (const Element& e : other.elements()) {
    switch (e.kind) {
    case PathElement::MoveTo:
      // A move nearer than 0.001 to the current point is taken as the same place and dropped; a
      // larger gap is bridged with a line so that the result stays one piece.
      if (distanceBetweenPoints(e.points[0], path.currentPoint()) >= 0.001)
        path.lineTo(e.points[0]);
      break;
    case PathElement::LineTo:
      path.lineTo(e.points[0]);
      break;
    case PathElement::CurveTo:
      // curveTo takes the end point first, whereas elements store it last.
      path.curveTo(e.points[2], e.points[0], e.points[1]);
      break;
    case PathElement::ClosePath:
      break;
    }
  }
}

bool splitOpenPathAtSegment(const BezierPath& path, int index, double t, BezierPath& newPath1,
                            BezierPath& newPath2)
{
  if (!inRange(path, index))
    return false;
  if (std::isnan(t))
    t = 0;
  // Both outputs are emptied before the elements are read, so neither may be the same object as
  // path.
  newPath1 = emptyLike(path);
  newPath2 = emptyLike(path);
  // Elements go to newPath1 until the cut, after which target stays on newPath2. If index names a
  // move, no cut takes place: newPath2 stays empty and the result is still true.
  BezierPath* target = &newPath1;
  Point current{}, start{};
  int count = path.elementCount();
  for (int i = 0; i < count; ++i) {
    const Element& source = path.element(i);
    if (source.kind == PathElement::MoveTo) {
      if (i != count - 1)  // a trailing move draws nothing
        target->appendElement(source);
      current = start = source.points[0];
      continue;
    }
    // A closing segment is cut like the line it draws.
    Element e = source.kind == PathElement::ClosePath ? lineElement(start) : source;
    if (i != index) {
      target->appendElement(e);
      current = endPoint(e);
      continue;
    }
    Point end = endPoint(e);
    // At or beyond an end the segment moves whole to one side, which avoids a piece of zero
    // length. With t >= 1 on the last segment newPath2 holds nothing but a move.
    if (t <= 0) {
      target = &newPath2;
      target->appendElement(moveElement(current));
      target->appendElement(e);
    } else if (t >= 1) {
      target->appendElement(e);
      target = &newPath2;
      target->appendElement(moveElement(end));
    } else if (e.kind == PathElement::LineTo) {
      Point cut = combineVectors(1 - t, current, t, end);
      target->appendElement(lineElement(cut));
      target = &newPath2;
      target->appendElement(moveElement(cut));
      // The original line still ends at the right point; the move before it supplies its new
      // start.
      target->appendElement(e);
    } else {
      BezierSegment g{current, e.points[0], e.points[1], e.points[2], {}, {}, {}, {}, {}};
      splitBezierSegmentAt(g, t);
      target->appendElement(curveElement(g.q0, g.q1, g.s));
      target = &newPath2;
      target->appendElement(moveElement(g.s));
      target->appendElement(curveElement(g.r1, g.r2, g.p3));
    }
    current = end;
  }
  return true;
}

bool splitClosedPathAtSegment(const BezierPath& path, int index, double t, BezierPath& newPath)
{
  BezierPath first, second;
  if (!splitOpenPathAtSegment(path, index, t, first, second))
    return false;
  // One element or none means that piece draws nothing, so the other is already the whole answer.
  if (first.elementCount() > 1) {
    if (second.elementCount() <= 1) {
      newPath = first;
      return true;
    }
    // The piece before the cut goes after the other, so the path starts and ends at the cut. For
    // the triangle (0, 0), (10, 0), (10, 10) cut at index 1 with t = 0.5, second runs (5, 0), (10,
    // 0), (10, 10), (0, 0), and first adds only the line to (5, 0), its move being where second
    // ended.
    appendBezierPathWithoutMoveTo(second, first);
  }
  newPath = second;
  return true;
}

std::vector<BezierPath> splitPathIntoSubpaths(const BezierPath& path)
{
  std::vector<BezierPath> subpaths;
  BezierPath current = emptyLike(path);
  bool building = false;
  // The pen position, needed when a segment follows a close without a move of its own.
  Point at{};
  for (const Element& e : path.elements()) {
    switch (e.kind) {
    case PathElement::MoveTo:
      if (building)
        subpaths.push_back(current);
      current = emptyLike(path);
      current.appendElement(e);
      building = true;
      at = e.points[0];
      break;
    case PathElement::LineTo:
    case PathElement::CurveTo:
      if (!building) {
        // A segment with no move before it starts where the last one ended.
        current = emptyLike(path);
        current.appendElement(moveElement(at));
        building = true;
      }
      current.appendElement(e);
      at = endPoint(e);
      break;
    case PathElement::ClosePath:
      if (building) {
        current.appendElement(e);
        subpaths.push_back(current);
        // The first element is a move in every subpath built here, so this is where the close
        // returns the pen.
        at = current.element(0).points[0];
      }
      building = false;
      break;
    }
  }
  // A trailing move with nothing after it is not a subpath.
  if (building && current.elementCount() > 1)
    subpaths.push_back(current);
  return subpaths;
}

double arcLengthForFlatness(const BezierPath& path, double flatness)
{
  BezierPath measured = path;
  // Set on a copy, so the caller's path keeps its own flatness. A finer value gives more chords
  // and a length closer to the true one, approached from below.
  measured.setFlatness(flatness);
  BezierPath flat = measured.flattened();
  int count = flat.elementCount();
  if (count > 0 && flat.element(count - 1).kind == PathElement::MoveTo)
    --count;
  if (count <= 1)
    return 0;
  Point first = flat.element(0).points[0];
  Point previous = first;
  double length = 0;
  for (int i = 1; i < count; ++i) {
    const Element& e = flat.element(i);
    if (e.kind == PathElement::MoveTo)
      break;  // only the first subpath is measured
    // The closing side counts as well: (0, 0), (3, 0), (3, 4) and a close give 3 + 4 + 5 = 12.
    // Gaps under 1e-4 are ignored as rounding.
    if (e.kind == PathElement::ClosePath) {
      double closing = distanceBetweenPoints(previous, first);
      if (closing >= 1e-4)
        length += closing;
      previous = first;
      continue;
    }
    // Flattening has replaced curves with lines, so the first point is the segment's end.
    length += distanceBetweenPoints(previous, e.points[0]);
    previous = e.points[0];
  }
  return length;
}
