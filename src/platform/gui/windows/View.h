#pragma once
// A rectangle of a window that draws and takes events. A view is a QWidget
// (interface files hold views), but it paints nothing through Qt: it draws
// into its window's retained image whenever it needs to, between
// lockFocus() and unlockFocus(), and the window copies what was drawn to
// the screen when it is flushed.
//
// Geometry follows the platform: the frame is in the superview's
// coordinates, the bounds are the view's own (their size against the
// frame's gives the zoom), y grows upwards unless the view is flipped.

#include "platform/gui/events/Responder.h"
#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace platform::gui {

class Cursor;
class Window;

// A picture of a view given row by row (see View::pictureRows): each row
// points into `made`, rows the view put together for it, or into `held`.
struct PictureRows {
  QSize size;  // device pixels
  double scale = 0;
  std::vector<const std::uint32_t*> rows;
  std::vector<std::uint32_t> made;
  QImage held;
  // What `made` was put together for, for the view's own use: a view given
  // the same scratch again need not make it anew.
  std::uint64_t madeFor = 0;
};

class View : public QWidget, public Responder {
public:
  explicit View(const Rect& frame = Rect(), QWidget* parent = nullptr);
  ~View() override;

  // --- Geometry -------------------------------------------------------------
  Rect frame() const { return frame_; }
  // A new frame marks the view for drawing whole, or only what it uncovers
  // when the view preserves its content and its bounds stay where they
  // were in the window.
  void setFrame(const Rect& frame);
  // Moves the view as setFrame() does without marking it for drawing: a
  // superview that puts many cells in place at once (a grid) marks the
  // area they cover in itself, once, instead of each marking itself.
  void setFrameMarkedBySuperview(const Rect& frame);
  void setFrameOrigin(Point origin) { setFrame(Rect(origin, frame_.size)); }
  void setFrameSize(Size size) { setFrame(Rect(frame_.origin, size)); }
  // Until set, the bounds follow the frame's size from (0, 0).
  Rect bounds() const;
  void setBounds(const Rect& bounds);
  void setBoundsOrigin(Point origin) { setBounds(Rect(origin, bounds().size)); }
  void setBoundsSize(Size size) { setBounds(Rect(bounds().origin, size)); }
  virtual bool isFlipped() const { return false; }
  // Whether each point of the bounds is drawn the same whatever the view's
  // size (a grid of subviews in fixed cells): then what was drawn stays
  // valid when the frame changes around it.
  virtual bool preservesContentDuringLiveResize() const { return false; }
  // Whether the view paints every pixel of the area it draws with opaque
  // paint (a panel's flat grey): what lay there before does not show.
  virtual bool isOpaque() const { return false; }
  // A view whose subviews tile part of it with opaque paint (a grid of
  // opaque cells) says so, and answers that part of its bounds when asked
  // (empty for none): a view under it drawn in the same pass as one of
  // those subviews leaves that part to them.
  void setSubviewsCoverOpaquely(bool flag) { subviewsCoverOpaquely_ = flag; }
  virtual Rect areaCoveredBySubviews() const { return Rect(); }
  // A view whose height comes and goes at its top (a panel whose upper rows
  // are shown and hidden) may keep its widget as tall as its tallest frame
  // so far, reaching up past the frame. Its subviews hang from its bottom
  // edge (y up), so they then keep their place in the widget, and Qt moves
  // one widget instead of each of theirs when the frame changes height.
  void setKeepsTallestWidget(bool flag);
  // A view put outside its superview's bounds while unused (a spare well
  // parked off its grid) may leave its widget where it was, letting events
  // through to what lies under it: Qt then neither moves it out nor, when
  // it comes back to the same place, in again.
  void setLeavesWidgetWhileOutside(bool flag);
  // Leaves the view out of its window while Qt keeps its widget shown where
  // it lies: the view and its subviews are neither drawn nor hit, have no
  // cursor rectangles, and Qt's own clicks pass through the widget to what
  // lies under it. Hiding a widget and showing it again sends events to it
  // and to every widget inside and has Qt repaint the area; a view without
  // keyboard controls that comes and goes often in one place (an example
  // above its button) is left out instead. Added to a superview or taken
  // off, the view is in again.
  void setLeftOut(bool flag);
  bool isLeftOut() const { return leftOut_; }
  // Whether this view or a view it lies in is left out.
  bool isLeftOutOfWindow() const;

  // --- Hierarchy --------------------------------------------------------------
  View* superview() const;
  std::vector<View*> subviews() const;
  // The subviews that may draw in `area` (the bounds), in drawing order:
  // all of them, unless the view knows better (a grid of hundreds of cells
  // finds the cells of the area without looking at the others).
  virtual std::vector<View*> subviewsMeeting(const Rect& area) const;
  // Adds `view` (from wherever it was) and marks it for drawing whole.
  void addSubview(View* view);
  void removeFromSuperview();
  Window* window() const;
  // The superview, else the window.
  Responder* nextResponder() const override;

  // --- Coordinates --------------------------------------------------------------
  // `view` null means the window's coordinates.
  Point convertPointToView(Point p, const View* view) const;
  Point convertPointFromView(Point p, const View* view) const;
  Rect convertRectToView(const Rect& r, const View* view) const;
  Rect convertRectFromView(const Rect& r, const View* view) const;
  Size convertSizeToView(Size s, const View* view) const;
  AffineTransform boundsToWindowTransform() const;
  // The part of the bounds not clipped away by the superviews.
  Rect visibleRect() const;
  // The deepest visible view under `p` (the superview's coordinates).
  View* hitTest(Point p);

  // --- Events -----------------------------------------------------------------------
  // Whether a click that activates the window also reaches this view (else
  // it only activates).
  virtual bool acceptsFirstMouse(const Event* e);

  // --- Drawing ------------------------------------------------------------------------
  virtual void drawRect(const Rect& dirtyRect);
  // Whether drawRect draws anything. A plain view draws nothing, nor does
  // a container that only holds others and says so: the window is not
  // focused on them in a pass only to run an empty drawRect.
  virtual bool drawsContent() const;
  // A view that keeps a picture of its whole drawing may copy it into `w`
  // (Window::stampPixels) instead of being focused and drawn, given its
  // transform to the window and the part of its bounds to draw: it answers
  // whether it did. A grid of hundreds of such views then costs little
  // more than their pixels. None does unless it says so.
  virtual bool stampIntoWindow(Window& w, const AffineTransform& toWindow, const Rect& area);
  // A view that stamps a picture of its whole drawing may give its rows
  // instead, for a superview stamping a row of cells at once: with the
  // same transform to the window as stampIntoWindow, it puts them in
  // `into` (its scratch, which it may find as it left it) and answers
  // whether it did. None does unless it says so.
  virtual bool pictureRows(Window& w, const AffineTransform& toWindow, PictureRows& into);
  // Stamps the subviews that meet `area` (bounds) into `w` in one loop,
  // given this view's transform to the window, and answers those it left
  // to be drawn as usual, in drawing order. A grid of hundreds of cells
  // that stamp their pictures (see stampSubview) finds its cells of the
  // area and stamps them without each walking its own tree. By default
  // every subview meeting the area is left.
  virtual std::vector<View*> stampSubviews(Window& w, const AffineTransform& toWindow, const Rect& area);
  // Makes the window's context current, transformed to the bounds and
  // clipped to the visible rectangle. Nests. False (and nothing to undo)
  // when the view is not in a window that can draw.
  bool lockFocus();
  void unlockFocus();
  bool lockFocusIfCanDraw() { return lockFocus(); }

  // Draws now (with the subviews) and flushes the window.
  void display();
  void displayRect(const Rect& r);
  // Draws what was marked, now.
  void displayIfNeeded();
  // Marks for drawing when the run loop's pass ends.
  void setNeedsDisplay(bool flag);
  void setNeedsDisplayInRect(const Rect& r);
  bool needsDisplay() const { return dirty_.has_value(); }
  std::optional<Rect> rectNeedingDisplay() const { return dirty_; }

  // Moves the pixels of `r` (bounds coordinates) by `delta`, in whole
  // device pixels; under a fractional backing scale marks `r` for drawing.
  void scrollRect(const Rect& r, Size delta);

  // --- Cursors and tracking ----------------------------------------------------------
  // Called when the window rebuilds its cursor rectangles.
  virtual void resetCursorRects();
  void addCursorRect(const Rect& r, const Cursor& cursor);
  void discardCursorRects();
  // Reports entered and exited to `owner` once per crossing; answers the
  // rectangle's tag (never 0).
  int addTrackingRect(const Rect& r, Responder* owner, void* userData, bool assumeInside);
  void removeTrackingRect(int tag);

protected:
  void resizeEvent(QResizeEvent* event) override;
  // For stampSubviews: stamps `cell`, a subview without subviews that lies
  // inside this view's bounds and overlaps no other, where it meets `area`
  // (this view's bounds), given this view's transform to the window, and
  // answers whether it did (or had nothing to stamp). False for a cell
  // that is hidden, left out or not upright, or that would not stamp: it
  // is then drawn as usual.
  bool stampSubview(View& cell, Window& w, const AffineTransform& toWindow, const Rect& area);
  // For stampSubviews: stamps `cells`, subviews as stampSubview takes, a
  // device row at a time across each run of cells of one size that lie
  // side by side and give their pictures' rows (Window::stampRowsSideBySide),
  // the others one by one, and answers those left to be drawn as usual.
  std::vector<View*> stampCellsSideBySide(std::span<View* const> cells, Window& w, const AffineTransform& toWindow,
                                          const Rect& area);

private:
  friend class Window;

  // The frame in the parent widget's pixels (y down).
  QRectF widgetRect() const;
  void placeWidget();
  // Places the subviews' widgets, unless nothing they depend on changed
  // since they were last placed.
  void placeSubviews();
  struct SubviewPlacement {
    Point boundsOrigin;
    double scaleX = 0;
    double scaleY = 0;
    bool flipped = false;
    double height = 0;  // of the frame, when y runs up
    friend bool operator==(const SubviewPlacement&, const SubviewPlacement&) = default;
  };
  SubviewPlacement subviewPlacement() const;
  // The frame's height plus the room its widget keeps above it.
  double widgetHeight() const;
  AffineTransform boundsToFrameSpace() const;
  void drawWithSubviews(const Rect& r);
  // Whether a widget between this view and the content view of its window
  // `w` is hidden: such a view is not on screen, whatever it asks for.
  bool insideHiddenContainer(const Window* w) const;
  void drawTree(const Rect& r, const AffineTransform& toWindow, const Rect& visibleInWindow, Window* w);
  // Whether opaque views inside this one, marked for the pass under way,
  // paint over parts of `area` (bounds) on whole device pixels of `w`;
  // if so, `parts` is set to what is left of `area` for this view to paint
  // (disjoint rectangles, none when nothing is left).
  bool partsLeftByOpaqueSubviews(const Rect& area, const AffineTransform& toWindow, const Window& w,
                                 std::vector<Rect>& parts) const;
  // Stamps each of `parts` (bounds); false when one would not stamp.
  bool stampParts(Window& w, const AffineTransform& toWindow, std::span<const Rect> parts);
  // A subview's transform to the window, given this view's, and the part
  // of `area` (this view's bounds) that lies in it, in its bounds; nothing
  // for a subview stampSubview does not take.
  std::optional<std::pair<AffineTransform, Rect>> cellPlacement(const View& cell, const AffineTransform& toWindow,
                                                                const Rect& area) const;
  // A cell stamped where `part` (its bounds) lies has drawn what it asked for there.
  static void forgetDrawingStamped(View& cell, const Rect& part);
  // The part of the view its superviews leave visible, in window
  // coordinates, for the view's transform to the window `toWindow`.
  Rect visibleRectInWindow(const AffineTransform& toWindow) const;
  Rect visibleInBounds(const Rect& visibleInWindow, const AffineTransform& toWindow) const;
  void forgetDrawing() { dirty_.reset(); }
  // Marks what `now` holds outside `before` (both bounds rectangles).
  void setNeedsDisplayOutside(const Rect& before, const Rect& now);

  // The superview, cast again only once the parent widget changed: the
  // cast through a view's bases is asked for at every step up the tree.
  mutable QPointer<QWidget> superviewParent_;
  mutable View* superview_ = nullptr;
  Rect frame_;
  std::optional<Rect> bounds_;
  std::optional<Rect> dirty_;  // bounds coordinates
  std::optional<SubviewPlacement> subviewsPlacedFor_;
  bool keepsTallestWidget_ = false;
  bool leavesWidgetWhileOutside_ = false;
  bool leftOut_ = false;
  bool subviewsCoverOpaquely_ = false;
  double tallestHeight_ = 0;
  int focusDepth_ = 0;
};

}  // namespace platform::gui
