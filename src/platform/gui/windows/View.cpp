#include "platform/gui/windows/View.h"

#include "platform/gui/windows/Window.h"
#include "platform/values/BezierPath.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>

namespace platform::gui {
namespace {

// The widget's pixels: what it is given of its rectangle.
QRect roundedGeometry(const QRectF& r)
{
  return QRect(roundedToInt(r.x()), roundedToInt(r.y()), roundedToInt(r.width()), roundedToInt(r.height()));
}

// Every view alive. A widget's children are told apart by address: a cast
// through a view's bases costs far more, most of all for a child that is
// no view (a button of a row), which it walks in full. Never destroyed, as
// views may go after static objects at exit.
std::unordered_set<const QObject*>& liveViews()
{
  static auto* views = new std::unordered_set<const QObject*>;
  return *views;
}

// The view `object` is, if it is one. An object that is no widget (an
// event filter a well keeps as its child) is passed over before the set
// is looked in.
View* asView(const QObject* object)
{
  if (!object || !object->isWidgetType() || !liveViews().contains(object))
    return nullptr;
  return static_cast<View*>(static_cast<QWidget*>(const_cast<QObject*>(object)));
}

}  // namespace

View::View(const Rect& frame, QWidget* parent) : QWidget(parent), frame_(frame)
{
  liveViews().insert(this);
  // The window's retained image shows through: Qt paints nothing here.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setMouseTracking(true);
  placeWidget();
}

View::~View()
{
  if (Window* w = window())
    w->viewWillGo(this);
  // Qt deletes the subviews once this is no longer a view: they must not
  // answer it as their superview meanwhile.
  for (QObject* child : children())
    if (View* v = asView(child)) {
      v->superviewParent_.clear();
      v->superview_ = nullptr;
    }
  // A view until its own destructor is done, as a cast would answer.
  liveViews().erase(this);
}

// --- Geometry ------------------------------------------------------------------

Rect View::bounds() const
{
  return bounds_ ? *bounds_ : Rect(Point{}, frame_.size);
}

void View::setFrame(const Rect& frame)
{
  const bool moved = frame != frame_;
  const bool mayKeep = moved && preservesContentDuringLiveResize();
  const Rect oldBounds = bounds();
  const AffineTransform oldToWindow = mayKeep ? boundsToWindowTransform() : AffineTransform();
  frame_ = frame;
  if (keepsTallestWidget_)
    tallestHeight_ = std::max(tallestHeight_, frame_.height());
  if (!moved) {
    // Given its own frame again (panels stack their rows again at every
    // layout): the views inside lie where they did, unless the widget must
    // follow a superview that changed.
    if (geometry() != roundedGeometry(widgetRect()))
      placeWidget();
    return;
  }
  placeWidget();
  // Bounds drawn where they still lie keep their pixels: only what the new
  // frame uncovers is drawn.
  if (mayKeep && boundsToWindowTransform() == oldToWindow) {
    setNeedsDisplayOutside(oldBounds, bounds());
    return;
  }
  // What the window holds where the view now lies was drawn for something
  // else (or not at all, where it grew).
  setNeedsDisplay(true);
}

void View::setFrameMarkedBySuperview(const Rect& frame)
{
  if (frame == frame_) {
    setFrame(frame);
    return;
  }
  frame_ = frame;
  if (keepsTallestWidget_)
    tallestHeight_ = std::max(tallestHeight_, frame_.height());
  placeWidget();
}

void View::setNeedsDisplayOutside(const Rect& before, const Rect& now)
{
  const Rect kept = intersectionRect(before, now);
  if (isEmptyRect(kept)) {
    setNeedsDisplayInRect(now);
    return;
  }
  // The strips below and above what was kept, then those beside it.
  setNeedsDisplayInRect(Rect(now.minX(), now.minY(), now.width(), kept.minY() - now.minY()));
  setNeedsDisplayInRect(Rect(now.minX(), kept.maxY(), now.width(), now.maxY() - kept.maxY()));
  setNeedsDisplayInRect(Rect(now.minX(), kept.minY(), kept.minX() - now.minX(), kept.height()));
  setNeedsDisplayInRect(Rect(kept.maxX(), kept.minY(), now.maxX() - kept.maxX(), kept.height()));
}

void View::setBounds(const Rect& bounds)
{
  if (!(bounds.width() > 0) || !(bounds.height() > 0))
    return;  // a collapsed bounds would map every point to infinity
  bounds_ = bounds;
  placeSubviews();
}

void View::setKeepsTallestWidget(bool flag)
{
  keepsTallestWidget_ = flag;
  tallestHeight_ = frame_.height();
  placeWidget();
}

void View::setLeavesWidgetWhileOutside(bool flag)
{
  leavesWidgetWhileOutside_ = flag;
  placeWidget();
}

void View::setLeftOut(bool flag)
{
  if (flag == leftOut_)
    return;
  leftOut_ = flag;
  setAttribute(Qt::WA_TransparentForMouseEvents, flag);
  if (Window* w = window())
    w->invalidateCursorRectsForView(this);
}

bool View::isLeftOutOfWindow() const
{
  for (const View* v = this; v; v = v->superview())
    if (v->leftOut_)
      return true;
  return false;
}

double View::widgetHeight() const
{
  // Flipped, the subviews hang from the top edge, which the room would move.
  return keepsTallestWidget_ && !isFlipped() ? std::max(tallestHeight_, frame_.height()) : frame_.height();
}

QRectF View::widgetRect() const
{
  if (const View* super = superview()) {
    // The superview's bounds mapped to its widget's pixels.
    const Rect b = super->bounds();
    const double sx = super->frame_.width() / b.width();
    const double sy = super->frame_.height() / b.height();
    const double x = (frame_.minX() - b.minX()) * sx;
    const double w = frame_.width() * sx;
    const double room = (widgetHeight() - frame_.height()) * sy;
    const double h = frame_.height() * sy + room;
    const double y = super->isFlipped() ? (frame_.minY() - b.minY()) * sy - room
                                        : super->widgetHeight() - (frame_.maxY() - b.minY()) * sy - room;
    return QRectF(x, y, w, h);
  }
  const double parentHeight = parentWidget() ? parentWidget()->height() : frame_.height();
  const double room = widgetHeight() - frame_.height();
  return QRectF(frame_.minX(), parentHeight - frame_.maxY() - room, frame_.width(), frame_.height() + room);
}

void View::placeWidget()
{
  if (leavesWidgetWhileOutside_) {
    const View* super = superview();
    const bool outside = super && !intersectsRect(frame_, super->bounds());
    // Nothing of Qt's (a tooltip, a drop) reaches a widget left behind.
    if (outside != testAttribute(Qt::WA_TransparentForMouseEvents))
      setAttribute(Qt::WA_TransparentForMouseEvents, outside);
    if (outside)
      return;
  }
  // Once placed, an unchanged geometry is not given to Qt again: it would
  // work through it all the same.
  const QRect placed = roundedGeometry(widgetRect());
  if (placed != geometry() || !testAttribute(Qt::WA_Resized) || !testAttribute(Qt::WA_Moved))
    setGeometry(placed);
  placeSubviews();
}

View::SubviewPlacement View::subviewPlacement() const
{
  // What widgetRect() reads of the superview: its bounds' origin, the scale
  // from bounds to frame and, with y up, the widget's height.
  const Rect b = bounds();
  const bool flipped = isFlipped();
  return {b.origin, frame_.width() / b.width(), frame_.height() / b.height(), flipped,
          flipped ? 0 : widgetHeight()};
}

void View::placeSubviews()
{
  // A view that moved, or grew where its subviews do not hang, leaves them
  // where they lie in it: a grid of many cells grown by a row places none.
  const SubviewPlacement placement = subviewPlacement();
  if (subviewsPlacedFor_ == placement)
    return;
  subviewsPlacedFor_ = placement;
  for (View* v : subviews())
    v->placeWidget();
}

void View::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // Non-flipped subviews hang from the bottom edge, which has moved.
  placeSubviews();
}

// --- Hierarchy ---------------------------------------------------------------------

View* View::superview() const
{
  QWidget* parent = parentWidget();
  if (!parent)
    return nullptr;
  // The guard is cleared when the parent goes, so a new widget at its
  // address is cast afresh.
  if (parent != superviewParent_.data()) {
    superviewParent_ = parent;
    superview_ = asView(parent);
  }
  return superview_;
}

std::vector<View*> View::subviews() const
{
  std::vector<View*> views;
  for (QObject* child : children())
    if (View* v = asView(child))
      views.push_back(v);
  return views;
}

std::vector<View*> View::subviewsMeeting(const Rect&) const
{
  return subviews();
}

void View::addSubview(View* view)
{
  if (!view || view == this)
    return;
  view->setLeftOut(false);
  view->setParent(this);
  view->placeWidget();
  view->show();
  // Whatever the view's old window was to draw of it, that window no longer
  // will: its new one draws it whole at the end of the pass.
  view->setNeedsDisplay(true);
}

void View::removeFromSuperview()
{
  if (Window* w = window())
    w->viewWillGo(this);
  hide();
  setLeftOut(false);
  setParent(nullptr);
}

Window* View::window() const
{
  return Window::forWidget(this);
}

Responder* View::nextResponder() const
{
  if (Responder* next = Responder::nextResponder())
    return next;
  if (View* super = superview())
    return super;
  return window();
}

// --- Coordinates ---------------------------------------------------------------------

AffineTransform View::boundsToFrameSpace() const
{
  const Rect b = bounds();
  const double sx = frame_.width() / b.width();
  const double sy = frame_.height() / b.height();
  const View* super = superview();
  const bool superFlipped = super && super->isFlipped();
  // Bounds → offsets from the frame's origin along the superview's axes.
  if (isFlipped() == superFlipped)
    return AffineTransform(
        TransformStruct{sx, 0, 0, sy, frame_.minX() - b.minX() * sx, frame_.minY() - b.minY() * sy});
  return AffineTransform(
      TransformStruct{sx, 0, 0, -sy, frame_.minX() - b.minX() * sx, frame_.maxY() + b.minY() * sy});
}

AffineTransform View::boundsToWindowTransform() const
{
  AffineTransform t = boundsToFrameSpace();
  if (const View* super = superview()) {
    t.appendTransform(super->boundsToWindowTransform());
    return t;
  }
  // A top view's frame is in its parent widget's pixels, y up; the window's
  // surface may lie above that widget.
  const QWidget* parent = parentWidget();
  const Window* w = window();
  if (parent && w && parent != w->surface()) {
    const QPointF o = parent->mapTo(w->surface(), QPointF(0, 0));
    t.appendTransform(AffineTransform::translation(o.x(), w->contentHeight() - o.y() - parent->height()));
  }
  return t;
}

Point View::convertPointToView(Point p, const View* view) const
{
  Point inWindow = boundsToWindowTransform().transformPoint(p);
  if (!view)
    return inWindow;
  AffineTransform back = view->boundsToWindowTransform();
  back.invert();
  return back.transformPoint(inWindow);
}

Point View::convertPointFromView(Point p, const View* view) const
{
  const Point inWindow = view ? view->boundsToWindowTransform().transformPoint(p) : p;
  AffineTransform back = boundsToWindowTransform();
  back.invert();
  return back.transformPoint(inWindow);
}

namespace {

Rect mapRect(const Rect& r, const std::function<Point(Point)>& map)
{
  const Point a = map(r.origin);
  const Point b = map({r.maxX(), r.maxY()});
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}  // namespace

// Each corner goes through the window as a point does, with the transforms
// walked up once for both. Into a view this one lies in (a row's place in
// its panel) the steps up compose directly.
Rect View::convertRectToView(const Rect& r, const View* view) const
{
  if (view) {
    AffineTransform up = boundsToFrameSpace();
    for (const View* s = superview(); s; s = s->superview()) {
      if (s == view)
        return mapRect(r, [&](Point p) { return up.transformPoint(p); });
      up.appendTransform(s->boundsToFrameSpace());
    }
  }
  const AffineTransform toWindow = boundsToWindowTransform();
  if (!view)
    return mapRect(r, [&](Point p) { return toWindow.transformPoint(p); });
  AffineTransform back = view->boundsToWindowTransform();
  back.invert();
  return mapRect(r, [&](Point p) { return back.transformPoint(toWindow.transformPoint(p)); });
}

Rect View::convertRectFromView(const Rect& r, const View* view) const
{
  AffineTransform back = boundsToWindowTransform();
  back.invert();
  if (!view)
    return mapRect(r, [&](Point p) { return back.transformPoint(p); });
  const AffineTransform fromView = view->boundsToWindowTransform();
  return mapRect(r, [&](Point p) { return back.transformPoint(fromView.transformPoint(p)); });
}

Size View::convertSizeToView(Size s, const View* view) const
{
  const Rect r = convertRectToView(Rect(Point{}, s), view);
  return r.size;
}

Rect View::visibleRectInWindow(const AffineTransform& toWindow) const
{
  // Each superview's bounds in the window, walked up once: a view's
  // transform is its own step onto its superview's.
  Rect inWindow = mapRect(bounds(), [&](Point p) { return toWindow.transformPoint(p); });
  AffineTransform step = boundsToFrameSpace();
  step.invert();
  AffineTransform superToWindow = step;
  superToWindow.appendTransform(toWindow);
  for (const View* v = superview(); v; v = v->superview()) {
    inWindow = intersectionRect(inWindow, mapRect(v->bounds(), [&](Point p) { return superToWindow.transformPoint(p); }));
    AffineTransform up = v->boundsToFrameSpace();
    up.invert();
    up.appendTransform(superToWindow);
    superToWindow = up;
  }
  return inWindow;
}

Rect View::visibleInBounds(const Rect& visibleInWindow, const AffineTransform& toWindow) const
{
  if (isEmptyRect(visibleInWindow))
    return Rect();
  AffineTransform fromWindow = toWindow;
  fromWindow.invert();
  return intersectionRect(mapRect(visibleInWindow, [&](Point p) { return fromWindow.transformPoint(p); }), bounds());
}

Rect View::visibleRect() const
{
  const AffineTransform toWindow = boundsToWindowTransform();
  return visibleInBounds(visibleRectInWindow(toWindow), toWindow);
}

View* View::hitTest(Point p)
{
  if (isHidden() || leftOut_)
    return nullptr;
  AffineTransform toBounds = boundsToFrameSpace();
  toBounds.invert();
  const Point inBounds = toBounds.transformPoint(p);
  // A pointer at a pixel's top edge is inside that pixel: with y up the
  // top edge of a rectangle belongs to it and the bottom edge does not.
  const bool inside = isFlipped() ? pointInRect(inBounds, bounds()) : mouseInRect(inBounds, bounds());
  if (!inside)
    return nullptr;
  // Later subviews lie above earlier ones.
  const std::vector<View*> views = subviews();
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if (View* hit = (*it)->hitTest(inBounds))
      return hit;
  return this;
}

bool View::acceptsFirstMouse(const Event*)
{
  return false;
}

// --- Drawing -----------------------------------------------------------------------------

void View::drawRect(const Rect&) {}

bool View::drawsContent() const
{
  // A plain view is a row of controls or a container.
  return typeid(*this) != typeid(View);
}

bool View::stampIntoWindow(Window&, const AffineTransform&, const Rect&)
{
  return false;
}

std::vector<View*> View::stampSubviews(Window&, const AffineTransform&, const Rect& area)
{
  return subviewsMeeting(area);
}

bool View::pictureRows(Window&, const AffineTransform&, PictureRows&)
{
  return false;
}

std::optional<std::pair<AffineTransform, Rect>> View::cellPlacement(const View& cell, const AffineTransform& toWindow,
                                                                    const Rect& area) const
{
  const Rect& f = cell.frame_;
  const Rect part = intersectionRect(area, f);
  if (isEmptyRect(part) || cell.isHidden() || cell.leftOut_ || cell.bounds_)
    return std::nullopt;
  // What lies inside the cell would not be drawn.
  for (const QObject* child : cell.children())
    if (child->isWidgetType())
      return std::nullopt;
  // The cell's bounds are its frame's size from (0, 0): a flip between the
  // two views turns y over within the frame.
  const bool turned = cell.isFlipped() != isFlipped();
  const TransformStruct& t = toWindow.transformStruct();
  if (t.m12 != 0 || t.m21 != 0)
    return std::nullopt;
  const AffineTransform cellToWindow(TransformStruct{
      t.m11, 0, 0, turned ? -t.m22 : t.m22, t.tX + t.m11 * f.minX(), t.tY + t.m22 * (turned ? f.maxY() : f.minY())});
  const Rect inCell(part.minX() - f.minX(), turned ? f.maxY() - part.maxY() : part.minY() - f.minY(), part.width(),
                    part.height());
  return std::pair{cellToWindow, inCell};
}

void View::forgetDrawingStamped(View& cell, const Rect& part)
{
  if (cell.dirty_ && containsRect(part, intersectionRect(*cell.dirty_, cell.bounds())))
    cell.dirty_.reset();
}

bool View::stampSubview(View& cell, Window& w, const AffineTransform& toWindow, const Rect& area)
{
  if (!intersectsRect(area, cell.frame_))
    return true;
  const auto placement = cellPlacement(cell, toWindow, area);
  if (!placement || !cell.stampIntoWindow(w, placement->first, placement->second))
    return false;
  forgetDrawingStamped(cell, placement->second);
  return true;
}

std::vector<View*> View::stampCellsSideBySide(std::span<View* const> cells, Window& w,
                                              const AffineTransform& toWindow, const Rect& area)
{
  // The scratch of each cell of a run: a run is as long as a row of cells.
  // The run's pictures point into the scratch's rows, which must stay put
  // when the scratch grows by a cell: moved, not copied.
  static_assert(std::is_nothrow_move_constructible_v<PictureRows>);
  static thread_local std::vector<PictureRows> scratch;
  std::vector<std::span<const std::uint32_t* const>> pictures;
  std::vector<std::pair<View*, Rect>> run;  // each cell, and its part of the area
  std::vector<View*> left;
  Rect runFrame;
  const auto stampRun = [&] {
    if (run.empty())
      return;
    const PictureRows& first = scratch.front();
    const TransformStruct& t = toWindow.transformStruct();
    // The run's frame in the window (the transform is upright, see cellPlacement).
    const double x0 = t.tX + t.m11 * runFrame.minX();
    const double x1 = t.tX + t.m11 * runFrame.maxX();
    const double y0 = t.tY + t.m22 * runFrame.minY();
    const double y1 = t.tY + t.m22 * runFrame.maxY();
    const Rect inWindow(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
    const Point a = toWindow.transformPoint(area.origin);
    const Point b = toWindow.transformPoint(Point{area.maxX(), area.maxY()});
    const Rect clip(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    if (w.stampRowsSideBySide(pictures, first.size, first.scale, inWindow, clip)) {
      for (const auto& [cell, part] : run)
        forgetDrawingStamped(*cell, part);
    } else {
      for (const auto& [cell, part] : run)
        if (!stampSubview(*cell, w, toWindow, area))
          left.push_back(cell);
    }
    run.clear();
    pictures.clear();
  };
  for (View* cell : cells) {
    const Rect& f = cell->frame_;
    if (!intersectsRect(area, f))
      continue;
    // A cell joins the run when it lies just right of the run's last cell,
    // as high, and gives its picture's rows at the run's size.
    const bool beside = !run.empty() && f.minX() == runFrame.maxX() && f.minY() == runFrame.minY() &&
                        f.height() == runFrame.height() && f.width() == run.front().first->frame_.width();
    if (!beside)
      stampRun();
    if (scratch.size() <= run.size())
      scratch.resize(run.size() + 1);
    PictureRows& rows = scratch[run.size()];
    const auto placement = cellPlacement(*cell, toWindow, area);
    if (!placement || !cell->pictureRows(w, placement->first, rows) ||
        (!run.empty() && (rows.size != scratch.front().size || rows.scale != scratch.front().scale))) {
      stampRun();
      if (!stampSubview(*cell, w, toWindow, area))
        left.push_back(cell);
      continue;
    }
    runFrame = run.empty() ? f : unionRect(runFrame, f);
    run.emplace_back(cell, placement->second);
    pictures.emplace_back(rows.rows);
  }
  stampRun();
  return left;
}

bool View::lockFocus()
{
  Window* w = window();
  if (!w || !w->lockFocusOn(*this))
    return false;
  ++focusDepth_;
  return true;
}

void View::unlockFocus()
{
  if (focusDepth_ == 0)
    return;
  --focusDepth_;
  if (Window* w = window())
    w->unlockFocusOn(*this);
}

bool View::insideHiddenContainer(const Window* w) const
{
  const QWidget* top = w ? w->contentView() : nullptr;
  for (const QWidget* p = parentWidget(); p && p != top; p = p->parentWidget()) {
    if (p->isHidden())
      return true;
    // A view left out is as good as hidden here, though Qt shows it.
    if (const View* v = asView(p); v && v->leftOut_)
      return true;
  }
  return false;
}

void View::drawWithSubviews(const Rect& r)
{
  // A view in a container that is not shown (a page of a panel not chosen)
  // would otherwise draw into the window over what is shown there.
  Window* w = window();
  if (insideHiddenContainer(w))
    return;
  const AffineTransform toWindow = boundsToWindowTransform();
  drawTree(r, toWindow, visibleRectInWindow(toWindow), w);
}

void View::drawTree(const Rect& r, const AffineTransform& toWindow, const Rect& visibleInWindow, Window* w)
{
  const Rect visible = visibleInBounds(visibleInWindow, toWindow);
  const Rect area = intersectionRect(r, visible);
  if (isEmptyRect(area) || isHidden() || leftOut_)
    return;
  // What opaque subviews paint over in this pass (an example in its panel)
  // is not painted first. Most views have none: their area is painted
  // whole, without a list made for it.
  std::vector<Rect> partsLeft;
  const bool draws = drawsContent() && w;
  const bool cut = draws && partsLeftByOpaqueSubviews(area, toWindow, *w, partsLeft);
  const std::span<const Rect> parts =
      cut ? std::span<const Rect>(partsLeft) : std::span<const Rect>(&area, draws ? 1 : 0);
  if (!parts.empty() && !stampParts(*w, toWindow, parts) && w->lockFocusOn(*this, toWindow, visibleInWindow)) {
    ++focusDepth_;
    if (GraphicsContext* context = GraphicsContext::current()) {
      context->saveGraphicsState();
      // The parts do not overlap: their union is the clip.
      BezierPath clip;
      for (const Rect& part : parts)
        clip.appendRect(part);
      context->clipToPath(clip);
      drawRect(area);
      context->restoreGraphicsState();
    }
    // The window is known: looking it up again walks up every widget.
    --focusDepth_;
    w->unlockFocusOn(*this);
  }
  // Each subview's place in the window follows from this view's, so the
  // tree is drawn without walking up from every view again. Most views
  // drawn (the cells of a grid) have none.
  const std::vector<View*> inside = w ? stampSubviews(*w, toWindow, area) : subviewsMeeting(area);
  const Rect areaInWindow =
      inside.empty() ? Rect() : mapRect(area, [&](Point p) { return toWindow.transformPoint(p); });
  for (View* v : inside) {
    // A subview draws inside its frame only: one the area misses (most
    // rows of a panel when one row changed, the spare wells of a grid) is
    // passed over before its place in the window is worked out, by a test
    // made here for each of hundreds.
    const Rect& f = v->frame_;
    if (!(f.width() > 0 && f.height() > 0 && f.minX() < area.maxX() && area.minX() < f.maxX() &&
          f.minY() < area.maxY() && area.minY() < f.maxY()))
      continue;
    AffineTransform subToWindow = v->boundsToFrameSpace();
    subToWindow.appendTransform(toWindow);
    const Rect subVisible =
        intersectionRect(visibleInWindow, mapRect(v->bounds(), [&](Point p) { return subToWindow.transformPoint(p); }));
    AffineTransform fromWindow = subToWindow;
    fromWindow.invert();
    v->drawTree(mapRect(areaInWindow, [&](Point p) { return fromWindow.transformPoint(p); }), subToWindow, subVisible, w);
  }
  // What was asked for and cannot be seen (a canvas larger than its scroll
  // view) is drawn when it comes into view, as a pass drawing this view
  // itself would forget it: this view's drawing is done.
  if (dirty_ && containsRect(area, intersectionRect(*dirty_, visible)))
    dirty_.reset();
}

bool View::stampParts(Window& w, const AffineTransform& toWindow, std::span<const Rect> parts)
{
  // All or the drawing does it.
  for (const Rect& part : parts)
    if (!stampIntoWindow(w, toWindow, part))
      return false;
  return true;
}

namespace {

// Past this many pieces, what is left of a view's area is painted whole
// under further opaque views: cutting would cost more than painting twice.
constexpr std::size_t kMostPartsLeft = 64;

// Replaces `pieces` (disjoint) by what of them lies outside `cut`: the
// strips below and above the cut, then those beside it, of each piece it
// meets. They stay disjoint.
void cutOut(std::vector<Rect>& pieces, const Rect& cut, std::vector<Rect>& spare)
{
  spare.clear();
  for (const Rect& p : pieces) {
    // Most pieces lie clear of the cut (a row's cells cut one piece each).
    if (cut.maxX() <= p.minX() || p.maxX() <= cut.minX() || cut.maxY() <= p.minY() || p.maxY() <= cut.minY()) {
      spare.push_back(p);
      continue;
    }
    const Rect c = intersectionRect(p, cut);
    const Rect strips[] = {
        Rect(p.minX(), p.minY(), p.width(), c.minY() - p.minY()),
        Rect(p.minX(), c.maxY(), p.width(), p.maxY() - c.maxY()),
        Rect(p.minX(), c.minY(), c.minX() - p.minX(), c.height()),
        Rect(c.maxX(), c.minY(), p.maxX() - c.maxX(), c.height()),
    };
    for (const Rect& strip : strips)
      if (!isEmptyRect(strip))
        spare.push_back(strip);
  }
  pieces.swap(spare);
}

}  // namespace

bool View::partsLeftByOpaqueSubviews(const Rect& area, const AffineTransform& toWindow, const Window& w,
                                     std::vector<Rect>& parts) const
{
  // Among the opaque views marked for this pass, those inside this one:
  // each view's rectangle is carried up, cut by every view it lies in as
  // its drawing is, and each view on the way must be drawn.
  // Most views drawn (the cells of a grid) hold none: the marked views
  // are not walked up for them.
  if (!w.opaqueViewsHoldersOfPass_.contains(this))
    return false;
  bool cut = false;
  std::vector<Rect> spare;
  AffineTransform fromWindow;
  for (const QPointer<View>& marked : w.opaqueViewsOfPass_) {
    const View* v = marked;
    if (!v || v == this)
      continue;
    Rect r = v->isOpaque() ? v->bounds() : intersectionRect(v->areaCoveredBySubviews(), v->bounds());
    for (; v && v != this && !isEmptyRect(r); v = v->superview()) {
      if (v->isHidden() || v->leftOut_)
        break;
      const AffineTransform step = v->boundsToFrameSpace();
      r = mapRect(r, [&](Point p) { return step.transformPoint(p); });
      if (const View* super = v->superview(); super && super != this)
        r = intersectionRect(r, super->bounds());
    }
    if (v != this)
      continue;
    r = intersectionRect(r, area);
    if (isEmptyRect(r))
      continue;
    // Edges that cut a device pixel are painted by both, as before.
    const Rect whole = w.wholeDevicePixelsIn(mapRect(r, [&](Point p) { return toWindow.transformPoint(p); }));
    if (isEmptyRect(whole))
      continue;
    if (!cut) {
      cut = true;
      parts.assign(1, area);
      fromWindow = toWindow;
      fromWindow.invert();
    }
    cutOut(parts, intersectionRect(area, mapRect(whole, [&](Point p) { return fromWindow.transformPoint(p); })),
           spare);
    if (parts.empty() || parts.size() > kMostPartsLeft)
      break;
  }
  return cut;
}

void View::displayRect(const Rect& r)
{
  drawWithSubviews(r);
  if (Window* w = window())
    w->flushWindow();
}

void View::display()
{
  displayRect(bounds());
}

void View::displayIfNeeded()
{
  if (Window* w = window())
    w->displayIfNeeded();
}

void View::setNeedsDisplay(bool flag)
{
  if (flag)
    setNeedsDisplayInRect(bounds());
  else
    dirty_.reset();
}

void View::setNeedsDisplayInRect(const Rect& r)
{
  if (isEmptyRect(r))
    return;
  dirty_ = dirty_ ? unionRect(*dirty_, r) : r;
  if (Window* w = window())
    w->viewNeedsDisplay(this);
}

void View::scrollRect(const Rect& r, Size delta)
{
  if (Window* w = window())
    w->scrollViewRect(*this, r, delta);
}

// --- Cursors and tracking ------------------------------------------------------------

void View::resetCursorRects() {}

void View::addCursorRect(const Rect& r, const Cursor& cursor)
{
  if (Window* w = window())
    w->addCursorRect(this, r, cursor);
}

void View::discardCursorRects()
{
  if (Window* w = window())
    w->discardCursorRects(this);
}

int View::addTrackingRect(const Rect& r, Responder* owner, void* userData, bool assumeInside)
{
  Window* w = window();
  return w ? w->addTrackingRect(this, r, owner, userData, assumeInside) : 0;
}

void View::removeTrackingRect(int tag)
{
  if (Window* w = window())
    w->removeTrackingRect(tag);
}

}  // namespace platform::gui
