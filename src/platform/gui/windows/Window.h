#pragma once
// A window: a Qt top-level (or, for overlays, a child surface) holding a
// content view, a retained image the views draw into, and the dispatch of
// the events Qt delivers to it.
//
// Coordinates: window coordinates are points with y up from the bottom-left
// of the content; frames are screen rectangles (see DisplayScreen) that include
// the title bar.
//
// The retained image is a premultiplied ARGB32 QImage at the window's device
// pixel ratio, drawn through cairo. Views draw into it at once; flushWindow()
// copies the device area drawn since the last flush to the screen with a
// synchronous repaint, and Qt's own paint events only copy the image.

#include "platform/drawing/CairoGraphicsContext.h"
#include "platform/gui/windows/Cursor.h"
#include "platform/gui/events/EventTranslator.h"
#include "platform/gui/events/Responder.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/values/Geometry.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QWidget;

namespace platform {
class GraphicsContext;
class PixelBufferContext;
struct TileUnderWay;
class UndoManager;
}  // namespace platform

namespace platform::gui {

class View;
class WindowSurface;

// Posted with the window as object.
inline const char* const kWindowDidBecomeKeyNotification = "NSWindowDidBecomeKeyNotification";
inline const char* const kWindowDidResignKeyNotification = "NSWindowDidResignKeyNotification";
inline const char* const kWindowDidBecomeMainNotification = "NSWindowDidBecomeMainNotification";
inline const char* const kWindowDidResignMainNotification = "NSWindowDidResignMainNotification";
inline const char* const kWindowDidMoveNotification = "NSWindowDidMoveNotification";
inline const char* const kWindowDidResizeNotification = "NSWindowDidResizeNotification";
inline const char* const kWindowWillCloseNotification = "NSWindowWillCloseNotification";
inline const char* const kWindowDidMiniaturizeNotification = "NSWindowDidMiniaturizeNotification";
inline const char* const kWindowDidDeminiaturizeNotification = "NSWindowDidDeminiaturizeNotification";
inline const char* const kWindowWillBeginSheetNotification = "NSWindowWillBeginSheetNotification";
inline const char* const kWindowDidEndSheetNotification = "NSWindowDidEndSheetNotification";
inline const char* const kWindowDidBecomeVisibleNotification = "NSWindowDidBecomeVisible";
// Posted when a shown window is ordered out (not when the application hides
// it while inactive).
inline const char* const kWindowDidOrderOutNotification = "PVWindowDidOrderOut";

// The user-defaults key prefix of autosaved frames.
inline const char* const kSavedFrameKeyPrefix = "NSWindow Frame ";

enum class WindowKind {
  Document,      // titled, resizable, can become main
  UtilityPanel,  // floating, hidden while the application is inactive
  Borderless,    // no title bar
};

// The device pixels drawn into a window's image since a watch began or
// was last cleared; all of them once the image is made anew, its cached
// copy is taken or let go, or the window goes. One who draws in parts
// learns from it whether others drew over what it left.
struct DrawnArea {
  QRect device;
  bool everything = false;
  // The window went: nothing gathers here any more.
  bool windowGone = false;
  void clear()
  {
    device = QRect();
    everything = false;
  }
};

// A view's drawing as it stood at one step of it, kept per device pixel of
// the window's image, so that a later drawing of the same area can start
// from that step instead of drawing what came before it. Holds nothing
// until filled; a new image (a resize, another screen) leaves it empty.
struct DrawingSnapshot {
  QImage pixels;
  QRegion kept;  // device pixels of the image that hold the step
  std::uint64_t imageGeneration = 0;
  void clear()
  {
    pixels = QImage();
    kept = QRegion();
  }
};

// Pixels of a window's image kept to be put back where they lay (an
// example hidden and shown again in place), filled by Window::keepPixels.
// Rows that a smaller image leaves above it in its store are not copied:
// nothing draws there, and the image takes them back as it grows.
struct KeptPixels {
  QImage copied;  // the kept rows the image held; its memory is reused
  QRect store;    // the kept pixels, in the store's rows
  int copiedFrom = 0;  // the store row the copied rows begin at
  std::uint64_t storeGeneration = 0;
  double scale = 0;
  bool pending = false;  // nothing copied yet: the image has not changed since
  bool held = false;     // every kept pixel is copied or untouched in the store
};

class WindowDelegate {
public:
  virtual ~WindowDelegate();
  virtual bool windowShouldClose(class Window& window);
};

class Window : public Responder {
public:
  // `contentRect` in screen coordinates.
  Window(const Rect& contentRect, WindowKind kind);
  ~Window() override;

  // The window a widget lies in (its nearest window surface), or nothing.
  static Window* forWidget(const QWidget* widget);

  WindowKind kind() const { return kind_; }
  QWidget* surface() const;

  // --- Title and state ---------------------------------------------------------
  std::string title() const;
  void setTitle(const std::string& title);
  bool isDocumentEdited() const;
  void setDocumentEdited(bool edited);
  // Takes buttons off the title bar, for a dialog answered only by its own
  // buttons; the window manager keeps the title itself.
  enum class TitleButton { Close, Miniaturize, Zoom };
  void removeTitleButton(TitleButton button);
  // The narrowest content at which the window manager shows the whole
  // title, between the title bar's buttons (as near as can be told: it
  // draws them itself).
  double contentWidthShowingTitle() const;

  // --- Frame -------------------------------------------------------------------------
  Rect frame() const;
  void setFrame(const Rect& frame, bool display = true);
  void setFrameOrigin(Point origin);
  void setFrameTopLeftPoint(Point topLeft);
  // Centred across the main screen's visible frame, a little above the
  // middle as dialogs sit.
  void center();
  Size contentSize() const;
  void setContentSize(Size size);
  double contentHeight() const;
  // The part of the content (window coordinates) that nothing of the
  // window's own covers: all of it but the menu bar along its top.
  Rect contentLayoutRect() const;
  Point convertBaseToScreen(Point p) const;
  Point convertScreenToBase(Point p) const;
  // "x y w h sx sy sw sh" in whole points: the frame, then the visible frame
  // of its screen.
  std::string stringWithSavedFrame() const;
  // False (and the frame unchanged) for a damaged string. A frame that
  // sticks out of its screen's visible frame is moved inside it; one that
  // lies on no screen onto the main screen.
  bool setFrameFromString(const std::string& text);
  // Restores the frame saved under the name and saves it on every later
  // move or resize.
  void setFrameAutosaveName(const std::string& name);
  const std::string& frameAutosaveName() const { return autosaveName_; }
  // Off by default: the autosaved frame is written at every move and
  // resize. On, a window moved or resized again and again (a panel laid
  // out at every tool switch and row shown or hidden) writes it once it
  // has held still for kFrameSettleSeconds, and at the latest when the
  // window goes, lends its content or saveFramesNotYetSaved() runs: each
  // write rewrites the defaults file, which costs the main thread far more
  // than the layout, and none waits on the change the user just made.
  void setSavesFrameWhenSettled(bool flag);
  static constexpr double kFrameSettleSeconds = 1.0;
  // Writes every frame still waiting for its turn, for a quit.
  static void saveFramesNotYetSaved();
  void saveFrameUsingName(const std::string& name) const;
  bool setFrameUsingName(const std::string& name);

  // --- Ordering, key and main ---------------------------------------------------------
  void orderFront();
  void orderOut();
  void makeKeyAndOrderFront();
  void makeKeyWindow();
  void makeMainWindow();
  bool isVisible() const;
  // A frame set before the window manager framed the window, set again
  // once it has.
  bool hasFrameAwaitingWindowManager() const { return frameAwaitingBorder_.has_value(); }
  // Not placed yet: it looks for a free place when it is first shown.
  bool placesItselfWhereFree() const { return placesItselfWhereFree_; }
  bool isKeyWindow() const;
  bool isMainWindow() const;
  virtual bool canBecomeKeyWindow() const;
  virtual bool canBecomeMainWindow() const;
  // Panels that take the keyboard only when a field needs it.
  void setBecomesKeyOnlyIfNeeded(bool flag);
  bool becomesKeyOnlyIfNeeded() const { return becomesKeyOnlyIfNeeded_; }
  void setHidesOnDeactivate(bool flag) { hidesOnDeactivate_ = flag; }
  bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
  // Shown, but hidden by the application while another one is active: it
  // comes back when this one is active again.
  bool isHiddenWhileInactive() const;
  void performClose();
  void close();
  void miniaturize();
  void deminiaturize();
  bool isMiniaturized() const;

  // --- Sheets ------------------------------------------------------------------------------
  // A sheet blocks this window only.
  void beginSheet(Window& sheet);
  void endSheet(Window& sheet);
  Window* attachedSheet() const { return sheet_; }
  bool isSheet() const { return sheetParent_ != nullptr; }

  // --- Views and responders -----------------------------------------------------------------
  View* contentView() const;
  // The window takes ownership.
  void setContentView(View* view);
  // A palette bar docked into a document window shows its content in a row
  // of that window. Lending adds the content view to `holder` (a view of
  // another window) and makes this window forget its views (responders,
  // cursor and tracking rectangles); it stays this window's content view,
  // which takeBackContentView() puts back in place. A content view still
  // lent when this window goes is deleted with it.
  void lendContentView(View& holder);
  void takeBackContentView();
  bool contentViewIsLent() const;
  Responder* firstResponder() const;
  bool makeFirstResponder(Responder* responder);
  void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }
  WindowDelegate* delegate() const { return delegate_; }
  void setWindowController(Responder* controller) { controller_ = controller; }
  Responder* windowController() const { return controller_; }
  void setDocument(Responder* document, UndoManager* undoManager);
  Responder* document() const { return document_; }
  UndoManager* undoManager() const { return undoManager_; }
  // The controller, else the document.
  Responder* nextResponder() const override;
  const ActionTable& actionTable() const override;
  bool validateMenuItem(const MenuItem& item) override;
  void setAcceptsMouseMovedEvents(bool flag) { acceptsMouseMoved_ = flag; }
  bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }

  // --- Events -----------------------------------------------------------------------------------
  // The dispatch point: mouse downs to the view under the pointer (an
  // activating click only when the view accepts it), drags and ups to the
  // view the press went to, keys to the first responder.
  virtual void sendEvent(Event& e);
  // Whether events reach this window now (no sheet over it).
  bool acceptsInput() const { return sheet_ == nullptr; }
  EventTranslator& translator() { return translator_; }
  // A key that got past the application's hooks and menus: to the first
  // responder, unless one of Qt's own widgets has the focus (then false,
  // and Qt delivers it).
  bool deliverKeyEvent(Event& e);
  // One of Qt's own widgets (a field, a button) has the keyboard.
  bool qtFieldHasFocus() const;
  // Typing would go somewhere here: a field has the focus.
  bool needsKeys() const;

  // --- The retained image and drawing -------------------------------------------------------------
  double backingScaleFactor() const;
  // The device pixels per point of the retained image as last made: read
  // without asking the system, for the views of a pass drawn into it.
  double imageScale() const { return image_.devicePixelRatio(); }
  // A copy of the retained image (device pixels, the top row first).
  QImage retainedImage();
  // The pixels under a rectangle in window coordinates, at device resolution.
  QImage imageFromRect(const Rect& r);
  // The same into `into`, whose memory is reused when it has the size: one
  // who keeps pixels again and again takes no new memory each time.
  void imageFromRect(const Rect& r, QImage& into);
  bool lockFocusOn(View& view);
  // The same for a view whose transform to the window and visible part in
  // window coordinates are known.
  bool lockFocusOn(View& view, const AffineTransform& toWindow, const Rect& visibleInWindow);
  void unlockFocusOn(View& view);
  // Draws part of a view through a scratch image instead of the retained
  // one: `draw` runs with a context over the device pixels of `area` (view
  // coordinates, on whole device pixels) and `marginPixels` more on every
  // side, handed the whole scratch in view coordinates, and then only the
  // pixels of `area` that the view shows are copied into the retained
  // image. Nothing clips the drawing to `area`, so what reaches a little
  // past it is drawn as a drawing of the whole view draws it. False, with
  // nothing drawn, when no scratch image can be made or the view's visible
  // edge splits a device pixel; the caller then draws in place.
  bool drawAside(View& view, const Rect& area, int marginPixels, const std::function<void(const Rect&)>& draw);
  // Draws the pixels of `area` that the view shows as drawAside() does, in
  // tiles of about `tilePixels` square drawn on the worker pool, each
  // through a scratch image and a context of its own: draw(context, tile,
  // scratch) runs on any thread, handed the tile and its scratch in view
  // coordinates, and may read only what no one changes meanwhile. False,
  // with some of the area perhaps drawn, where drawAside() answers false.
  // With `continuesImage` each tile's image starts as the window's pixels
  // instead of transparent. keepDrawnPixels() called from a tile keeps that
  // tile's pixels.
  bool drawTilesAside(View& view, const Rect& area, int tilePixels, int marginPixels,
                      const std::function<void(GraphicsContext&, const Rect&, const Rect&)>& draw,
                      bool continuesImage = false);
  // Keeps the whole device pixels inside `r` (window coordinates) of the
  // drawing under way, in place, aside or in a tile (the tile's own pixels
  // only; tiles may keep at once), in `snapshot`. Does nothing when the
  // current graphics context draws elsewhere.
  void keepDrawnPixels(DrawingSnapshot& snapshot, const Rect& r);
  // Whether the current graphics context draws into this window's pixels,
  // in place or aside: only then can what it draws be kept.
  bool isDrawingIntoImage() { return drawingUnderWay().has_value(); }
  // Puts the kept pixels of `r` (window coordinates, widened to whole
  // device pixels) into the drawing under way. Answers false, and puts
  // nothing, unless `snapshot` holds every one of them for this image.
  // With `drawnSinceKept`, a watch its caller clears whenever the image
  // holds what it kept, pixels drawn in place that nobody has drawn into
  // since are there already and are not copied again.
  bool putBackDrawnPixels(const DrawingSnapshot& snapshot, const Rect& r,
                          const DrawnArea* drawnSinceKept = nullptr);
  // Copies `pixels`, drawn for `r` (window coordinates) at this window's
  // backing scale, into the image where they meet `clip`, between the views
  // of a drawing: a view that draws the same opaque picture again and again
  // (a colour well) stamps it instead of drawing it (see
  // View::stampIntoWindow). False, with nothing copied, where `r` or `clip`
  // splits a device pixel, the sizes or scale differ, or a view is focused
  // or a graphics context current; the caller then draws.
  bool stampPixels(const QImage& pixels, const Rect& r, const Rect& clip);
  // The same for a picture of `size` device pixels given row by row, each
  // of size.width() pixels: a picture that is one flat colour inside its
  // edges (a colour chip in its border) is put together from a few rows,
  // which stay in the processor's caches, not kept whole for each colour.
  bool stampRows(std::span<const std::uint32_t* const> rows, QSize size, double scale, const Rect& r,
                 const Rect& clip);
  // The same for pictures of `size` device pixels side by side, left to
  // right, together filling `r` (as many pictures wide), each given row by
  // row. A device row for which every picture gives the rows it gave the
  // row above is copied from that row in one piece: a row of colour chips,
  // flat inside their edges, costs about a copy a device row.
  bool stampRowsSideBySide(std::span<const std::span<const std::uint32_t* const>> pictures, QSize size,
                           double scale, const Rect& r, const Rect& clip);
  // Keeps the whole device pixels of `r` (window coordinates) in `kept`,
  // for putBackKeptPixels(): copied when the window next makes ready to
  // draw, but for the rows its image then no longer holds, which stay in
  // the store until drawn over or the store is made anew. False, with
  // nothing kept, where `r` splits a device pixel or lies outside the image.
  bool keepPixels(const Rect& r, const std::shared_ptr<KeptPixels>& kept);
  // Puts the kept pixels back where they meet `clip`, between the views of
  // a drawing as stampPixels() copies. False, with nothing copied, unless
  // `r` is where they were kept, at the same scale, and every one of them
  // is still held.
  bool putBackKeptPixels(KeptPixels& kept, const Rect& r, const Rect& clip);
  // The part of `r` (window coordinates) made of whole device pixels of
  // the image, as a window rectangle; empty where none is whole.
  Rect wholeDevicePixelsIn(const Rect& r) const;
  // Sets every device pixel of `r` (window coordinates) to `pixel` (see
  // devicePixelOf), between the views of a drawing as stampPixels copies:
  // a view painting one flat opaque colour fills instead of drawing. False,
  // with nothing set, where `r` splits a device pixel or a view is focused
  // or a graphics context current; the caller then draws.
  bool fillPixels(std::uint32_t pixel, const Rect& r);
  // The device pixel a window's drawing paints an opaque `color` as;
  // nothing for a colour that lets what lies below show through.
  static std::optional<std::uint32_t> devicePixelOf(const Color& color);
  // Copies what was drawn since the last flush to the screen, now.
  void flushWindow();
  void flushWindowIfNeeded() { flushWindow(); }
  void disableFlushWindow() { ++flushDisabled_; }
  void enableFlushWindow();
  bool isFlushWindowDisabled() const { return flushDisabled_ > 0; }
  // Device pixels drawn and not yet flushed (rows from the top).
  QRect areaDrawnSinceFlush() const { return drawnSinceFlush_; }

  // A window whose views may fall behind what they show until the run loop
  // comes round (a grid following a table that a burst of events changes)
  // is given `catchUp`, which brings them up to date when they are behind.
  // The window runs it before it answers its frame or size, draws, gives
  // its pixels or hands input and drags to its views; what it marks is
  // drawn with what waits. Qt's paint passes do not run it, as it may
  // resize the window. None by default.
  void setCatchUpHandler(std::function<void()> catchUp) { catchUp_ = std::move(catchUp); }

  void displayIfNeeded();
  // Off by default: what views mark is drawn when each event ends. On, it
  // is drawn once the run loop comes round again, so that a burst of
  // events each changing a little (a thousand colours added one by one)
  // draws once. Reading the pixels draws what waits first.
  void setDisplaysOncePerLoopTurn(bool flag);
  // Off by default: a window that shrank a long way takes a smaller store.
  // On, it keeps the largest store it had, for a window that often grows
  // back (a palette following a table, never taller than its screen): new
  // memory costs a page fault for each page it draws into.
  void setKeepsLargestBackingStore(bool flag) { keepsLargestBackingStore_ = flag; }
  void display();
  void setViewsNeedDisplay(bool flag);
  bool viewsNeedDisplay() const;

  // One saved copy of a rectangle of the image (window coordinates);
  // restoring copies back only what was drawn since. Harmless without one.
  void cacheImageInRect(const Rect& r);
  void restoreCachedImage();
  // Copies back only what lies inside `r` (window coordinates, widened to
  // whole device pixels); the rest stays as drawn.
  void restoreCachedImageInRect(const Rect& r);
  void discardCachedImage();
  bool hasCachedImage() const { return cache_.has_value(); }
  // `r` (window coordinates) widened to whole device pixels and cut to the
  // image: a clip of it takes whole pixels, as a restore does.
  Rect pixelAlignedRect(const Rect& r);
  // Gathers the device pixels drawn into the image from now on into the
  // area answered, for as long as the caller holds it.
  std::shared_ptr<DrawnArea> watchDrawnArea();
  // Whether `area` holds anything drawn into `r` (window coordinates).
  bool wasDrawnInto(const DrawnArea& area, const Rect& r);

  // Each paint pass Qt ran over the surface, in device pixels, for tests
  // that check what a flush copied.
  void setRecordsPaintPasses(bool flag);
  std::vector<QRect> takePaintPasses();

  // --- Cursors and tracking ------------------------------------------------------------------------
  void invalidateCursorRectsForView(View* view);
  void resetCursorRects();

protected:
  // For overlays: a child surface inside `parent` rather than a top-level.
  Window(QWidget* parent, const Rect& contentRect);
  // Copies the retained image into `dirty` (logical pixels of the surface).
  virtual void paintSurface(QWidget& surface, const QRect& dirty);
  // Whether a fresh retained image starts transparent (else white).
  virtual bool isOpaque() const { return true; }

private:
  // Stamps a picture of `size` whose row i starts at rowStart(i).
  template <class RowStart>
  bool stampRowsFrom(const RowStart& rowStart, QSize size, double scale, const Rect& r, const Rect& clip);
  // Where stamped pixels of `size` may go for `r` and `clip`: the device
  // area to write, and the picture's place; false where nothing may.
  bool stampArea(QSize size, double scale, const Rect& r, const Rect& clip, QRect& area, QRect& place);
  // Notes pixels of `area` written in place, between the views of a pass.
  void noteStamped(const QRect& area);
  friend class View;
  friend class WindowSurface;
  friend class Application;

  struct CursorRect {
    QPointer<View> view;
    Rect rect;  // window coordinates
    Cursor cursor;
  };
  struct TrackingRect {
    int tag;
    QPointer<View> view;
    Rect rect;  // window coordinates
    Responder* owner;
    void* userData;
    bool inside;
  };
  struct CachedImage {
    QRect area;  // device pixels
    QImage pixels;
  };
  // Pixels a view draws into: the image, or a scratch drawn aside; where
  // they lie in the image and the context drawing into them.
  struct DrawingTarget {
    QImage* pixels;
    QRect area;
    PixelBufferContext* context;
  };

  void setUp(const Rect& contentRect);
  bool ensureImage();
  // ensureImage, taken as done for the rest of a pass that did it.
  bool imageReadyBetweenViews();
  // Makes image_ `device` pixels at `scale` over the backing store, a new
  // one with `newStore`. With `keep`, the pixels of the image so far stay
  // at their window coordinates (the bottom-left corner holds still) and
  // only what lies outside them starts afresh.
  bool placeImage(QSize device, double scale, bool keep, bool newStore);
  // Whether the content view paints every pixel of `device` (pixels of the
  // image) in the drawing it is marked for.
  bool contentWillCover(const QRect& device) const;
  void noteDrawn(const DeviceArea& area);
  // Copies what waits to be kept, but for the rows the image leaves in the
  // store; with `all`, every row, the store being about to go.
  void copyKeptPixels(bool all);
  // Pixels kept in the store and written over (`device`, rows of the image,
  // may reach above it) are no longer held.
  void noteStoreWritten(const QRect& device);
  // The store row of the image's first row.
  int imageTopInStore() const { return backing_.height() - image_.height(); }
  // The device pixels `windowRect` touches, or only those it covers whole.
  QRect deviceRectOf(const Rect& windowRect, bool wholePixelsOnly = false) const;
  // The device pixels `windowRect` covers (within the image) when its every
  // edge lies on a whole pixel; false when one cuts a pixel.
  bool onWholeDevicePixels(const Rect& windowRect, QRect& device) const;
  // The device pixels of `area` that a drawing aside of `view` replaces;
  // nothing when the view's visible edges fall inside pixels, which only
  // drawing in place clips the same way.
  std::optional<QRect> asideTargetOf(View& view, const Rect& area) const;
  // Whether `snapshot` was kept from the present image.
  bool holdsThisImage(const DrawingSnapshot& snapshot) const;
  // Makes `snapshot` one for this image, empty, unless it is one already.
  bool readySnapshot(DrawingSnapshot& snapshot) const;
  void keepTilePixels(DrawingSnapshot& snapshot, const TileUnderWay& tile, const Rect& r);
  // The pixels the current graphics context draws into, when they are this
  // window's.
  std::optional<DrawingTarget> drawingUnderWay();
  Rect windowRectOf(const QRect& deviceRect) const;
  // Tells every watch that all of the image may have changed.
  void noteAllChanged();
  void restoreCachedArea(const QRect& area);
  void viewNeedsDisplay(View* view);
  // When an event ends: draws what was marked, now or on the next turn.
  void eventEnded();
  // Asks for a drawing of what was marked when the loop comes round.
  void displayOnNextTurn();
  void catchUpViews() const
  {
    if (catchUp_)
      catchUp_();
  }
  // Draws the views marked since the last drawing, without flushing.
  void drawMarkedViews();
  // Draws what waits for the next turn, for those about to read pixels.
  void drawPendingDisplay();
  void viewWillGo(View* view);
  // viewWillGo() for the view and every view inside it.
  void viewsWillGo(View& view);
  void scrollViewRect(View& view, const Rect& r, Size delta);
  void addCursorRect(View* view, const Rect& r, const Cursor& cursor);
  void discardCursorRects(View* view);
  int addTrackingRect(View* view, const Rect& r, Responder* owner, void* userData, bool assumeInside);
  void removeTrackingRect(int tag);
  void updateTracking(const Event& e);
  void updateCursor(Point location);
  void releaseLostGrab();

  // Called by the surface.
  bool handleQtEvent(QEvent* event);
  // Hands the modifier keys held now to the first responder.
  void catchUpModifiers();
  void surfaceResized();
  void surfaceMoved();
  void surfaceActivated(bool active);
  void post(const char* name) const;
  void autosaveFrame();
  // Writes the frame a move or resize left waiting for its turn.
  void savePendingFrame();
  // Writes the waiting frame if it has held still long enough, else waits
  // for the rest of the time.
  void saveFrameIfSettled();
  // Once the window manager has framed the shown window, moves a frame that
  // sticks out of its screen's free area inside it.
  void keepInsideScreenOnceFramed();
  // Puts the window where it covers no floating window and no title bar,
  // and no document window while the screen has room for that.
  void placeWhereFree();
  // Moves the window to `frame`, of its present size.
  void moveFrame(const Rect& frame);
  // A titled window the window manager has not framed yet (not shown).
  bool awaitsBorder() const;
  // The frame in Qt's coordinates: once framed the window manager's, before
  // that the content with the border windows of its kind were given.
  QRect outerGeometry() const;
  void moveFrameInsideScreen();

  WindowKind kind_;
  QPointer<WindowSurface> surface_;
  QPointer<View> contentView_;
  Responder* firstResponder_ = nullptr;
  WindowDelegate* delegate_ = nullptr;
  Responder* controller_ = nullptr;
  Responder* document_ = nullptr;
  UndoManager* undoManager_ = nullptr;
  Window* sheet_ = nullptr;
  Window* sheetParent_ = nullptr;
  bool becomesKeyOnlyIfNeeded_ = false;
  bool hidesOnDeactivate_ = false;
  bool acceptsMouseMoved_ = true;
  std::string autosaveName_;
  bool restoringFrame_ = false;
  // A panel the program has not placed (and whose saved frame was not
  // restored) finds its place where free the first time it is shown.
  bool placesItselfWhereFree_ = false;
  // Asked for before the window was framed, with no border known (or a
  // place found where free): set again once it is framed.
  std::optional<Rect> frameAwaitingBorder_;
  // The frame last asked for before the window was framed, until it is.
  std::optional<Rect> frameAskedBeforeBorder_;
  // The content was sized since: only the frame's top-left corner is set.
  bool contentSizedAwaitingBorder_ = false;
  // Placed where free and not framed yet: a new content size places it again.
  bool placedWhereFreeAwaitingBorder_ = false;
  bool savesFrameWhenSettled_ = false;
  PerformId pendingFrameSave_;
  double lastFrameChange_ = 0;  // run loop seconds

  EventTranslator translator_;
  // The modifier keys held when the keyboard last went to another window.
  std::uint32_t modifiersWhenFocusLeft_ = 0;
  QPointer<View> mouseDownView_;
  bool swallowingClick_ = false;
  bool qtHasGrab_ = false;  // a press went to one of Qt's own widgets

  // The retained image is the bottom-left part of a store that may be
  // larger: a window that shrinks, or grows back within the store, takes
  // no new memory, and its pixels stay where they were in the window.
  QImage backing_;
  QImage image_;
  std::unique_ptr<PixelBufferContext> context_;
  std::vector<View*> focusStack_;
  int drawingAside_ = 0;
  std::optional<DrawingTarget> aside_;
  // Counts the images made, so that pixels kept from an earlier one are
  // never put into a later one.
  std::uint64_t imageGeneration_ = 0;
  QRect drawnSinceFlush_;
  int flushDisabled_ = 0;
  std::optional<CachedImage> cache_;
  QRect drawnSinceCache_;
  std::vector<std::weak_ptr<DrawnArea>> drawnAreaWatches_;
  std::vector<std::weak_ptr<KeptPixels>> keptPixels_;
  // Counts the stores made by every window, so that pixels left in one are
  // never looked for in another.
  std::uint64_t storeGeneration_ = 0;
  bool keptPixelsPending_ = false;
  std::vector<QPointer<View>> needingDisplay_;
  // The opaque views among those a pass of marked views draws: a view
  // drawn first leaves what they paint over to them.
  std::vector<QPointer<View>> opaqueViewsOfPass_;
  // The views those lie in: only these look for what they leave to them.
  std::unordered_set<const View*> opaqueViewsHoldersOfPass_;
  // The image was made ready when the pass of marked views under way
  // began: its views stamp into it without checking its size and scale
  // with the system for each.
  bool imageReadyForPass_ = false;
  std::unordered_map<const View*, QPointer<View>> queuedViews_;
  ObserverToken passEnd_;
  bool displaysOncePerLoopTurn_ = false;
  bool keepsLargestBackingStore_ = false;
  PerformId pendingDisplay_;
  std::function<void()> catchUp_;
  bool recordsPaintPasses_ = false;
  std::vector<QRect> paintPasses_;

  std::vector<CursorRect> cursorRects_;
  bool cursorRectsValid_ = false;
  std::vector<TrackingRect> trackingRects_;
  int nextTrackingTag_ = 1;
};

}  // namespace platform::gui
