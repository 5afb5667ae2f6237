#pragma once
// A Bézier path as the drawing code knows it: an ordered list of elements
// (move, line, curve, close) with stable indexes, plus the line attributes
// that travel with the path and its copies.
//
// A close element carries no point; it draws back to the point of the last
// move. After a close the current point is that subpath's start.
// A line width of 0 means the thinnest visible line (one device pixel).

#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

namespace platform {

enum class PathElement : int { MoveTo = 0, LineTo = 1, CurveTo = 2, ClosePath = 3 };
enum class LineCap : int { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : int { Miter = 0, Round = 1, Bevel = 2 };
enum class WindingRule : int { NonZero = 0, EvenOdd = 1 };

// The least and greatest coordinates that some points reach.
struct PathExtent {
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;

  // The rectangle BezierPath::bounds() makes of its extent.
  Rect rect() const { return Rect(minX, minY, maxX - minX, maxY - minY); }
  // The extent of the same points each taken through `steps` in turn, as
  // AffineTransform::transformPoint() computes it, when that follows to the
  // last bit from this extent alone: no step turns or shears (each
  // coordinate then maps on its own and keeps or reverses its order), and
  // no end comes out infinite or as a zero whose sign could depend on which
  // point reached it. None otherwise.
  std::optional<PathExtent> transformed(std::span<const AffineTransform> steps) const;
};

class BezierPath {
public:
  // One element: a move and a line use points[0]; a curve uses all three
  // (first control point, second control point, end point); a close none.
  struct Element {
    PathElement kind = PathElement::MoveTo;
    std::array<Point, 3> points{};
    friend bool operator==(const Element&, const Element&) = default;
  };

  // The elements kept flat in one block of memory: the points of all of
  // them in one run (a move or line holds one, a curve three, a close none),
  // where each element's points begin, and one kind byte each. Read element
  // by element as values. A path that is copied takes one allocation.
  class Elements {
  public:
    class const_iterator {
    public:
      using iterator_category = std::input_iterator_tag;
      using value_type = Element;
      using difference_type = std::ptrdiff_t;
      using reference = Element;
      using pointer = void;
      const_iterator() = default;
      const_iterator(const Elements* owner, std::size_t index) : owner_(owner), index_(index) {}
      Element operator*() const { return (*owner_)[index_]; }
      const_iterator& operator++()
      {
        ++index_;
        return *this;
      }
      const_iterator operator++(int)
      {
        const_iterator before = *this;
        ++index_;
        return before;
      }
      friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

    private:
      const Elements* owner_ = nullptr;
      std::size_t index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = Element;

    Elements() = default;
    Elements(const Elements& other);
    Elements(Elements&& other) noexcept;
    // Keeps this block when the other's elements fit in it.
    Elements& operator=(const Elements& other);
    Elements& operator=(Elements&& other) noexcept;
    ~Elements();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    PathElement kind(std::size_t i) const { return static_cast<PathElement>(kinds()[i]); }
    const Point* points(std::size_t i) const { return points_ + firsts()[i]; }
    Point* points(std::size_t i) { return points_ + firsts()[i]; }
    Element operator[](std::size_t i) const;
    Element back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    void push_back(const Element& e);
    // push_back() of a move or a line, without making an element of it. The
    // point is taken by value: it may be one of this path's own.
    void pushOnePoint(PathElement kind, Point p);
    void insert(std::size_t i, const Element& e);
    void erase(std::size_t i);
    void append(const Elements& other);
    // append() with the other's points written by `writePoints(from, to,
    // count)` where a copy of them would go.
    template <class WritePoints>
    void appendWith(const Elements& other, WritePoints&& writePoints);
    // Keeps the room.
    void clear();
    // Room for n elements and n points.
    void reserve(std::size_t n);
    // Room for `elements` elements that carry `points` points in all.
    void reserve(std::size_t elements, std::size_t points);
    // Every point of every element, in order.
    std::span<Point> allPoints() { return {points_, pointCount_}; }
    std::span<const Point> allPoints() const { return {points_, pointCount_}; }

    friend bool operator==(const Elements& a, const Elements& b);

  private:
    // The block holds pointCapacity_ points, then capacity_ first-point
    // indexes, then capacity_ kinds.
    std::uint32_t* firsts() const { return reinterpret_cast<std::uint32_t*>(points_ + pointCapacity_); }
    std::uint8_t* kinds() const { return reinterpret_cast<std::uint8_t*>(firsts() + capacity_); }
    // Room for `moreElements` and `morePoints` beyond those held.
    void makeRoom(std::size_t moreElements, std::size_t morePoints);
    // Moves the contents into a block of exactly this room.
    void reallocate(std::size_t elements, std::size_t points);
    void release() noexcept;

    Point* points_ = nullptr;  // the start of the block
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t pointCount_ = 0;
    std::uint32_t pointCapacity_ = 0;
  };

  BezierPath();

  static BezierPath withRect(const Rect& r);
  static BezierPath withOvalInRect(const Rect& r);

  // --- Construction --------------------------------------------------------
  // A line or curve with no open subpath (on an empty path, or right after a
  // close) first starts one with a move to the current point, so every
  // subpath begins with a move.
  void moveTo(const Point& p);
  void lineTo(const Point& p);
  void curveTo(const Point& end, const Point& control1, const Point& control2);
  // Ignored when no subpath is open.
  void closePath();
  void removeAllPoints();

  // Counter-clockwise rectangle starting at its origin, closed.
  void appendRect(const Rect& r);
  // Ellipse inscribed in r: four curves counter-clockwise from the rightmost
  // point, closed.
  void appendOvalInRect(const Rect& r);
  // Arc about `center` from `startDegrees` to `endDegrees`, counter-clockwise
  // unless `clockwise`. Joined to the current point by a line, also one of
  // zero length (or started with a move on an empty path). At most 90° per
  // curve element: a quarter arc is one curve, a full circle four.
  void appendArc(const Point& center, double radius, double startDegrees, double endDegrees,
                 bool clockwise = false);
  // Move to the first point, lines to the others; not closed.
  void appendPolygon(const std::vector<Point>& points);
  // Appends every element of `other` as it is.
  void appendPath(const BezierPath& other);
  // Appends every element of `other` with each of its points taken through
  // `steps` in turn, each step as AffineTransform::transformPoint()
  // computes it: the same points as transforming a copy step by step, in
  // one pass.
  void appendPath(const BezierPath& other, std::span<const AffineTransform> steps);
  // Appends one element as it is, without starting a subpath for it.
  void appendElement(const Element& e) { elements_.push_back(e); }
  // Room for `elements` more elements carrying `points` points in all: a
  // path whose size is known before it is built then takes one block of
  // just that size (a read design holds many such paths).
  void reserve(std::size_t elements, std::size_t points)
  {
    elements_.reserve(elements_.size() + elements, elements_.allPoints().size() + points);
  }

  // --- Elements ------------------------------------------------------------
  int elementCount() const { return static_cast<int>(elements_.size()); }
  bool isEmpty() const { return elements_.empty(); }
  // Number of points an element of this kind carries (1, 1, 3, 0).
  static constexpr int pointCount(PathElement kind)
  {
    switch (kind) {
    case PathElement::MoveTo:
    case PathElement::LineTo:
      return 1;
    case PathElement::CurveTo:
      return 3;
    case PathElement::ClosePath:
      return 0;
    }
    return 0;
  }
  // Kind of element i; fills `points` (room for three) with the points the
  // element carries when given. An index out of range answers ClosePath and
  // writes nothing.
  PathElement elementAtIndex(int i, Point* points = nullptr) const;
  // Element i; a point-less close element when i is out of range.
  Element element(int i) const;
  const Elements& elements() const { return elements_; }
  // Replaces the points of element i (as many as its kind carries); nothing
  // happens when i is out of range.
  void setAssociatedPoints(const Point* points, int i);
  // Removes element i (ignored out of range); the caller keeps the path well
  // formed.
  void removeElementAtIndex(int i);
  // Inserts before element i; 0 <= i <= elementCount(), else ignored.
  void insertElement(int i, const Element& e);

  // The end of the last element; after a close, the start of that subpath.
  // The zero point for an empty path.
  Point currentPoint() const;

  // --- Geometry ------------------------------------------------------------
  // Tight bounds of the drawn curve (curve extrema, not control points);
  // move points count too. The zero rectangle for an empty path.
  Rect bounds() const;
  // bounds() as an extent, when bounds() needs no curve's turning points:
  // each curve's inner points lie within the box of the points met up to
  // its end. Glyph outlines mostly are so; their placed copies then have
  // bounds that follow from this extent (see PathExtent::transformed()).
  // None when a curve needs its turning points or no point is finite.
  std::optional<PathExtent> hullExtent() const;
  // Bounds of every point the elements carry, control points included.
  Rect controlPointBounds() const;
  // Inside test with the path's winding rule; open subpaths count as closed.
  bool containsPoint(const Point& p) const;
  // The same path with every curve replaced by lines, each within the
  // path's flatness of the curve.
  BezierPath flattened() const;
  // The same outline drawn in the opposite direction, subpath by subpath;
  // a closed subpath stays closed and starts at its old last point.
  BezierPath reversed() const;
  void transformUsing(const AffineTransform& t);
  BezierPath transformed(const AffineTransform& t) const;

  // --- Line attributes -----------------------------------------------------
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }
  LineCap lineCapStyle() const { return lineCap_; }
  void setLineCapStyle(LineCap c) { lineCap_ = c; }
  LineJoin lineJoinStyle() const { return lineJoin_; }
  void setLineJoinStyle(LineJoin j) { lineJoin_ = j; }
  double miterLimit() const { return miterLimit_; }
  void setMiterLimit(double m) { miterLimit_ = m; }
  double flatness() const { return flatness_; }
  void setFlatness(double f) { flatness_ = f; }
  WindingRule windingRule() const { return windingRule_; }
  void setWindingRule(WindingRule w) { windingRule_ = w; }
  // Dash lengths (on, off, ...) and phase; an empty pattern is solid.
  const std::vector<double>& dashPattern() const { return dash_; }
  double dashPhase() const { return dashPhase_; }
  void setLineDash(const std::vector<double>& pattern, double phase);

  // Process-wide defaults that new paths start with.
  static double defaultLineWidth();
  static void setDefaultLineWidth(double w);
  static LineCap defaultLineCapStyle();
  static void setDefaultLineCapStyle(LineCap c);
  static LineJoin defaultLineJoinStyle();
  static void setDefaultLineJoinStyle(LineJoin j);
  static double defaultMiterLimit();
  static void setDefaultMiterLimit(double m);
  static double defaultFlatness();
  static void setDefaultFlatness(double f);
  static WindingRule defaultWindingRule();
  static void setDefaultWindingRule(WindingRule w);

  friend bool operator==(const BezierPath&, const BezierPath&) = default;

private:
  Elements elements_;
  double lineWidth_;
  LineCap lineCap_;
  LineJoin lineJoin_;
  double miterLimit_;
  double flatness_;
  WindingRule windingRule_;
  std::vector<double> dash_;
  double dashPhase_ = 0;
};

}  // namespace platform
