#pragma once
// The canvas of a document window: it shows the document's design, hosts
// the document's tool engine and tool context while it is the active view,
// and repairs its drawing at once, synchronously, when the design changes.
//
// Zoom and scroll live in the bounds: the frame is the canvas's size in the
// window, the bounds origin is the design point at the lower-left corner
// and the bounds size the design area shown. Zoom and scroll steps have an
// undo history of their own, apart from the document's.
//
// The document, its tool engine and the command objects are reached through
// small interfaces (PVCanvasDocument, PVCanvasToolEngine,
// PVCanvasCommandMaker); with none attached, whatever would go through them
// does nothing, and the canvas still draws and repairs.
//
// Notifications it posts carry the canvas as object. PVActiveCanvas is its
// first base, so the canvas has one address whichever of its types a
// poster or an observer names.

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/view/PVAlignmentGuidesView.h"
#include "canvas/view/PVBelowHighlightsImage.h"
#include "canvas/view/PVBelowSelectionImage.h"
#include "canvas/interfaces/PVCanvasToolEngine.h"
#include "canvas/interfaces/PVGraphicPickerView.h"
#include "canvas/view/PVGraphicScrollView.h"
#include "canvas/view/PVRulerScrollClient.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVGrid.h"
#include "model/PVPlacementManager.h"

#include "graphics/display/PVDisplayListView.h"
#include "graphics/display/PVDrawOptions.h"
#include "graphics/services/PVOwningView.h"

#include "platform/color/Color.h"
#include "platform/gui/windows/Cursor.h"
#include "platform/gui/transfer/DraggingInfo.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/windows/View.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"
#include "platform/values/BezierPath.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::gui {
class MenuItem;
}

class PVCanvasActions;
class PVCanvasDropHandler;
class PVCursorMagnifierSink;
class PVDamageArea;
class PVDesignLayer;
class PVOverlayWindow;
class PVSelectionList;
class PVToolContext;

// Posted before and after a canvas stops being the active view.
inline constexpr char PVViewWillResignActiveView[] = "PVViewWillResignActiveView";
// After the canvas's bounds (zoom or scroll) changed.
inline constexpr char PVGraphicViewBoundsChanged[] = "PVGraphicViewBoundsChanged";
// After the canvas was given a colorway to show; the user information holds
// the one shown before under "PreviousColorway" (an std::int64_t).
inline constexpr char PVColorwayNumberChanged[] = "PVColorwayNumberChanged";
inline constexpr char PVPreviousColorwayKey[] = "PreviousColorway";
// Asks the current tool to draw its temporary graphics on the overlay again
// (after something else drew there, or the selection moved under it).
inline constexpr char PVRedrawTmpGraphics[] = "PVRedrawTmpGraphics";
// Object: the window, which its document should lay out again.
inline constexpr char PVWindowNeedsLayout[] = "PVWindowNeedsLayout";

// Tags of the menu items the canvas validates.
enum PVGraphicViewMenuTag : int {
  kPVSnapToGridTag = 1101,
  kPVShowRulersTag = 1102,
  kPVShowPageBoundsTag = 1103,
  kPVSnapToPointTag = 1130,
  kPVSnapToPathTag = 1131,
  kPVAlignmentGuidesTag = 1135,
  kPVFirstColorwayTag = 2000,
  kPVLastColorwayTag = 2499,
};

class PVGraphicView : public PVActiveCanvas,
                      public platform::gui::View,
                      public PVRulerScrollClient,
                      public PVToolOwner,
                      public PVGraphicPickerView,
                      public PVAlignmentGuidesView,
                      public PVPlacementView,
                      public PVOwningView,
                      public platform::gui::DraggingSource {
public:
  // As the interface file makes it: bounds equal to the frame, not active,
  // not on screen, a simple placement, the arrow cursor. Delayed work (the
  // end of a coalesced scroll) and the view undo history run on `loop`.
  explicit PVGraphicView(const platform::Rect& frame = platform::Rect(),
                         platform::RunLoop& loop = platform::RunLoop::main());
  ~PVGraphicView() override;

  // --- Set-up by the document ------------------------------------------------------
  // Takes the document's design and registry, scales the bounds to design
  // units (72 per inch of screen), makes the command objects and starts
  // following the design's changes and the windows' key status.
  void setupWithOwningDocument(PVCanvasDocument* document);
  // Retained; the command object is given it too.
  void setSelectionList(std::shared_ptr<PVSelectionList> list);
  // Not owned; the canvas redraws when it changes.
  void setGrid(PVGrid* grid);
  void setUndoer(PVUndoer* undoer) { undoer_ = undoer; }
  void setPrintArguments(const platform::PlistDictionary* arguments) { printArguments_ = arguments; }
  void setColorwayManager(std::shared_ptr<PVColorwayManager> manager) { colorwayManager_ = std::move(manager); }
  void setCurrentInRepeatType(std::int64_t type) { currentInRepeatType_ = type; }
  void setOnScreen(bool on) { onScreen_ = on; }
  void setGuidelinesVisible(bool on) { guidelinesVisible_ = on; }
  void setShowPageBounds(bool on) { showPageBounds_ = on; }
  void setCursorMagnifier(PVCursorMagnifierSink* magnifier) override { cursorMagnifier_ = magnifier; }
  void setDrawByCompositingAllowed(bool on) { drawByCompositingAllowed_ = on; }

  // --- Accessors --------------------------------------------------------------------
  PVCanvasDocument* owningDocument() const override { return owningDoc_; }
  PVDesign* currentDesign() const override { return currentDesign_; }
  PVCanvasActions* actions() const override { return actions_.get(); }
  PVCanvasActions* canvasActions() const override { return actions(); }
  platform::gui::Responder* actionHandler() const { return actionHandler_.get(); }
  PVCanvasDropHandler* dropHandler() const { return ddHandler_.get(); }
  PVCanvasToolEngine* toolEngine() const override { return toolEngine_; }
  PVToolContext* toolContext() const override { return toolContext_; }
  PVUndoer* undoer() const override { return undoer_; }
  PVGrid* grid() const override { return grid_; }
  void documentShowGrid(bool show) override;
  // Whether the canvas redraws by itself when `grid` changes: it shows it
  // and is on screen.
  bool redrawsOnChangesOf(const PVGrid* grid) const { return onScreen_ && grid && grid == grid_; }
  PVSelectionList* selectionList() const override { return selectionList_.get(); }
  PVPlacementManager* placementManager() const override { return placementManager_.get(); }
  PVOverlayWindow* overlayWindow() const { return overlayWindow_.get(); }
  PVGraphicScrollView* scrollView() const { return scrollView_; }
  platform::UndoManager* viewUndoManager() const override { return &viewUndoManager_; }
  // Where the canvas and its command object run their delayed work.
  platform::RunLoop& runLoop() const { return runLoop_; }
  const platform::PlistDictionary* printArguments() const { return printArguments_; }
  std::int64_t currentColorway() const override { return currentColorway_; }
  std::int64_t currentInRepeatType() const { return currentInRepeatType_; }
  bool isMaster() const { return isMaster_; }
  bool onScreen() const { return onScreen_; }
  bool guidelinesVisible() const { return guidelinesVisible_; }
  bool showPageBounds() const override { return showPageBounds_; }
  bool hasRulers() const { return hasRulers_; }
  bool overlayViewInPlace() const { return overlayViewInPlace_; }
  PVCursorMagnifierSink* cursorMagnifier() const { return cursorMagnifier_; }
  bool drawByCompositingAllowed() const { return drawByCompositingAllowed_; }
  const platform::gui::Cursor& currentCursor() const { return currentCursor_; }
  int boundsTrackingRect() const { return boundsTrackingRect_; }
  bool coalescingBoundsChanges() const { return coalescingBoundsChanges_; }

  double magnification() const override { return magnification_; }
  double recipMagnification() const override { return recipMagnification_; }
  double oneScreenPixel() const override { return oneScreenPixel_; }
  // Bounds height per frame height.
  double scale() const override;

  // The document's undo history (not the view's).
  platform::UndoManager* undoManager() const override;
  // The design's background colour (none without a design) and creation layer.
  platform::Color backgroundColor() const override;
  PVDesignLayer* creationLayer() const;
  PVGraphicView* masterView() { return this; }
  bool snapToGrid() const;
  bool snapToPoint() const;
  bool snapToPath() const;
  bool alignmentGuides() const override;
  void acceptNewGraphic(std::shared_ptr<PVGraphic> graphic) override;

  // --- PVActiveCanvas ----------------------------------------------------------------
  PVGraphicsDocument* document() const override;
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return registry_; }
  std::shared_ptr<PVColorwayManager> colorwayManager() const override { return colorwayManager_; }
  platform::gui::Window* canvasWindow() const override { return window(); }
  // Through the window's close, which asks about unsaved changes first.
  void performCloseDocument() override;
  platform::Rect frame() const override { return View::frame(); }
  // The paper and print scale of the document's print information (the
  // defaults without a document), and the design's visible extent.
  platform::Size paperSize() const override;
  double printScalingFactor() const override;
  std::optional<platform::Rect> designBoundingBox() const override;
  // The engine as the palettes see it; none until an engine that offers it is attached.
  PVActiveToolEngine* activeToolEngine() const override;

  // --- PVToolOwner: the view's own operations -------------------------------------------
  platform::Rect convertRectToView(const platform::Rect& r, const platform::gui::View* view) const override
  {
    return View::convertRectToView(r, view);
  }
  platform::Point convertPointFromView(platform::Point p, const platform::gui::View* view) const override
  {
    return View::convertPointFromView(p, view);
  }
  platform::Point convertPointToView(platform::Point p, const platform::gui::View* view) const override
  {
    return View::convertPointToView(p, view);
  }
  platform::Rect bounds() const override { return View::bounds(); }
  platform::Rect shownRect() const override { return visibleRect(); }
  bool lockFocus() override { return View::lockFocus(); }
  void unlockFocus() override { View::unlockFocus(); }
  platform::gui::Window* window() const override { return View::window(); }

  // What display lists ask of the canvas that shows them.
  PVDisplayListView& displayListView() { return displayListView_; }

  // --- The active view ------------------------------------------------------------------
  // True: takes the document's tool context and engine and announces
  // itself; false: gives them back (once, however often it is called).
  void setIsMaster(bool flag);
  // Canvas, tool engine, command responder, then the views above.
  void resetResponders() override;
  platform::gui::View& rulerScrollClientView() override { return *this; }

  // --- Events -------------------------------------------------------------------------
  bool acceptsFirstResponder() const override { return true; }
  bool acceptsFirstMouse(const platform::gui::Event*) override { return true; }
  void mouseDown(platform::gui::Event& e) override;
  void rightMouseDown(platform::gui::Event& e) override;
  void rightMouseUp(platform::gui::Event& e) override;
  void mouseEntered(platform::gui::Event& e) override;
  void mouseExited(platform::gui::Event&) override {}
  void setTrackingRectsOn(bool on);
  // Forwarded unchanged to the drop handler; nothing is offered without one.
  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info);
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info);
  void draggingExited(platform::gui::DraggingInfo& info);
  bool performDragOperation(platform::gui::DraggingInfo& info);
  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;

  // --- Cursor -------------------------------------------------------------------------
  void setCursor(const platform::gui::Cursor& cursor) override;
  // As setCursor() unless the application holds cursor changes back.
  void setCursorWithLockCheck(const platform::gui::Cursor& cursor);
  void resetCursorRects() override;

  // --- Drawing ------------------------------------------------------------------------
  void drawRect(const platform::Rect& dirtyRect) override;
  // Draws each damaged rectangle, grown by `safetyMargin`, at once, and
  // flushes the window.
  void repairDamage(const PVDamageArea& area, double safetyMargin);
  // The rectangle grown to whole device pixels and two more on every side,
  // so that antialiased edges are drawn completely.
  platform::Rect pixelAlignedRectInView(const platform::Rect& r) const;

  // --- Notifications answered -------------------------------------------------------------
  void designChanged(const platform::Notification& notification);
  void gridChanged(const platform::Notification& notification);
  void windowDidResignKey(const platform::Notification& notification);

  // --- Zoom and scroll ----------------------------------------------------------------------
  // Sets the bounds, derives the magnification, redraws all and posts
  // PVGraphicViewBoundsChanged.
  void setBounds(const platform::Rect& bounds);
  // Only the view's own bounds change: nothing is derived or drawn.
  void superSetBounds(const platform::Rect& bounds) { View::setBounds(bounds); }
  // Restores a saved view: no drawing, no notification.
  void setBoundsByOrigin(platform::Point origin, double magnification);
  // Scrolls by moving the pixels on screen and drawing the uncovered strips.
  void setBoundsUsingPixelCopy(const platform::Rect& bounds);
  void zoomViewToBounds(const platform::Rect& bounds, bool undoable, const platform::Rect& undoTo) override;
  // A factor above 1 zooms in, about the centre of the bounds.
  void zoomViewByFactor(double factor, bool undoable) override;
  // Mode 0: no undo; 1: one undo step back to `undoOrigin`; any other: one
  // step of a run that ends 0.4 s after its last step, undone as a whole.
  void scrollByOffset(platform::Point offset, unsigned mode, platform::Point undoOrigin) override;
  void setUndoRedoBounds(const platform::Rect& bounds, const platform::Rect& oldBounds);
  void setUndoRedoBoundsUsingPixelCopy(const platform::Rect& bounds, const platform::Rect& oldBounds);
  void boundsFinishedChanging();
  // The delay after which a run of coalesced scroll steps ends.
  static constexpr double kCoalescingDelay = 0.4;

  // --- Overlay and switches ------------------------------------------------------------------
  void createOverlayWindowOverWindow(platform::gui::Window& window);
  void resizeOverlayWindow();
  // After each layout of the window.
  void windowResized() override;
  // Shows rulers around the canvas, or hides them.
  void setShowRuler(platform::gui::ActionSender* sender);
  void toggleShowPageBounds(platform::gui::ActionSender* sender);
  void setSnapToGrid(platform::gui::ActionSender* sender);
  void setSnapToPoint(platform::gui::ActionSender* sender);
  void setSnapToPath(platform::gui::ActionSender* sender);
  void setAlignmentGuides(platform::gui::ActionSender* sender);
  void viewSetAlignmentGuides(bool on) override;
  void setAlignmentGuides(bool on) override { viewSetAlignmentGuides(on); }
  void setNewColorway(platform::gui::ActionSender* sender);
  const platform::gui::ActionTable& actionTable() const override;
  bool validateMenuItem(const platform::gui::MenuItem& item) override;
  // Posts PVColorwayNumberChanged (also for the colorway already shown);
  // does not redraw.
  void setColorway(std::int64_t colorway);
  void setColorwayAsNSNumber(double number) { setColorway(static_cast<std::int64_t>(number)); }
  // Repeat placement on or off; no redraw.
  void setInRepeatOnOff(bool on);
  // What a writer puts on a page or into data: `area` drawn as drawRect()
  // draws, with the area itself rather than drawRect()'s rectangle, which
  // is widened and aligned to the screen's pixels. The grid goes in when
  // `withGrid` and the canvas shows it.
  void drawAreaForOutput(platform::GraphicsContext& context, const platform::Rect& area, bool withGrid);
  // The pixels drawn in `r` (bounds coordinates).
  QImage imageFromRect(const platform::Rect& r);

private:
  // Display lists ask for the colour table as a plain pointer, the
  // application as a shared one: the two cannot share one base.
  class DisplayListSide : public PVDisplayListView {
  public:
    explicit DisplayListSide(PVGraphicView& canvas) : canvas_(canvas) {}
    bool guidelinesVisible() const override { return canvas_.guidelinesVisible(); }
    double magnification() const override { return canvas_.magnification(); }
    platform::Size convertSizeToWindow(platform::Size size) const override
    {
      return canvas_.convertSizeToView(size, nullptr);
    }
    PVColorwayManager* colorwayManager() const override { return canvas_.colorwayManager_.get(); }
    std::int64_t currentColorway() const override { return canvas_.currentColorway(); }

  private:
    PVGraphicView& canvas_;
  };

  // What a drawing of an area reads of the canvas and the settings, taken
  // before it starts, so that tiles drawn on other threads read none of it.
  struct AreaDrawing {
    PVDrawOptions options;
    bool antialias = true;
    platform::Color background = platform::Color::white();
    bool showsGrid = false;
    PVGridViewport viewport;
    // How far past the area graphics may colour pixels.
    double reach = 0;
    // The page and margin outlines, when shown.
    std::optional<std::pair<platform::BezierPath, platform::BezierPath>> pageBounds;
    platform::Color pageBoundsColor = platform::Color::black();
  };
  // A full display draws its area in tiles of about this many device
  // pixels square, on the worker pool's threads.
  static constexpr int kTilePixels = 256;

  void recomputeDerivedValues();
  void keepScaleAcrossFrameChange();
  void postBoundsChanged();
  void post(const char* name, platform::UserInfo info = {});
  // What every drawing of the canvas starts from: the switches of the
  // process, the shadow scale of this magnification, the colorway shown and
  // the application's antialiasing.
  PVDrawOptions prepareDrawing(platform::GraphicsContext& context);
  // The step below the selection for an on-screen drawing of `area`.
  const PVDrawingStep* stepForDrawing(const PVDrawOptions& options, const platform::Rect& area);
  // The step below the selection's highlights for the same.
  const PVDrawingStep* highlightsStepForDrawing(const AreaDrawing& drawing, const platform::Rect& area);
  // Repairs a design change, from what lies below the selection when the
  // change touched only graphics at or above it.
  void repairChange(const PVDamageArea& area, double safetyMargin);
  void strokePageBounds(platform::GraphicsContext& context);
  // The rectangle drawRect() draws for a dirty rectangle.
  platform::Rect drawnRectFor(const platform::Rect& dirtyRect) const;
  // What drawRect() draws for `area` (whole device pixels), without a clip:
  // the background over `painted`, which holds `area`, and the design and
  // the aids over it.
  // The grid shows on screen, and in output when `gridInOutput`.
  void drawArea(platform::GraphicsContext& context, const platform::Rect& area, const platform::Rect& painted,
                bool gridInOutput = false);
  AreaDrawing prepareArea(platform::GraphicsContext& context, const platform::Rect& area, bool gridInOutput);
  // drawArea()'s drawing once prepared: reads only `drawing`, the design
  // and the grid, so it may run on any thread.
  void paintArea(platform::GraphicsContext& context, const AreaDrawing& drawing, const platform::Rect& area,
                 const platform::Rect& painted) const;
  // Draws `r` (whole device pixels) in tiles on several threads when the
  // pool has them and `r` spans more than one tile; false when it drew
  // nothing that way.
  bool drawTiled(platform::GraphicsContext& context, const platform::Rect& r);
  // Draws one damaged rectangle as drawRect() would, through a scratch
  // image where the window can make one.
  void repairRect(const platform::Rect& dirtyRect);
  void drawNewGraphicOverScreen(PVGraphic& graphic);
  bool newGraphicMayBePaintedOver() const;
  void resetAfterDesignChange();
  void scrollPixels(const platform::Rect& newBounds);
  void endCoalescingRunLater();

  // Scroll and zoom.
  double magnification_ = 1;
  double recipMagnification_ = 1;
  double oneScreenPixel_ = 1;
  platform::Rect savedBoundsForCoalescing_;
  bool coalescingBoundsChanges_ = false;

  // The document and its parts.
  std::shared_ptr<PVSelectionList> selectionList_;
  std::unique_ptr<PVPlacementManager> placementManager_;
  PVCanvasToolEngine* toolEngine_ = nullptr;
  PVToolContext* toolContext_ = nullptr;
  PVGrid* grid_ = nullptr;
  platform::RunLoop& runLoop_;
  // Mutable: handing out the view's own history does not change the view.
  mutable platform::UndoManager viewUndoManager_;
  std::shared_ptr<PVObjectSerialNumRegistry> registry_;
  std::unique_ptr<PVOverlayWindow> overlayWindow_;
  // Made the first time rulers are shown. While they are shown it is a Qt
  // child of the image area, holding the canvas; hidden, it is nobody's.
  QPointer<PVGraphicScrollView> scrollView_;
  std::unique_ptr<PVCanvasDropHandler> ddHandler_;
  PVUndoer* undoer_ = nullptr;
  std::unique_ptr<platform::gui::Responder> actionHandler_;
  std::unique_ptr<PVCanvasActions> actions_;
  PVDesign* currentDesign_ = nullptr;
  std::int64_t currentInRepeatType_ = 0;
  const platform::PlistDictionary* printArguments_ = nullptr;
  std::shared_ptr<PVColorwayManager> colorwayManager_;
  std::int64_t currentColorway_ = 0;
  int boundsTrackingRect_ = 0;
  std::vector<QImage> colorwayMenuImages_;
  PVCanvasDocument* owningDoc_ = nullptr;
  PVBelowSelectionImage belowSelection_;
  PVBelowHighlightsImage belowHighlights_;
  // The graphics the change being repaired altered, when it says.
  const std::vector<std::shared_ptr<PVGraphic>>* changeBeingRepaired_ = nullptr;
  // The change being repaired chose or let go of graphics and did nothing else.
  bool repairingOnlyHighlights_ = false;

  // Switches.
  bool isMaster_ = false;
  bool onScreen_ = false;
  bool guidelinesVisible_ = false;
  PVCursorMagnifierSink* cursorMagnifier_ = nullptr;
  bool overlayViewInPlace_ = false;
  bool hasRulers_ = false;
  bool showPageBounds_ = false;
  bool drawByCompositingAllowed_ = true;
  platform::gui::Cursor currentCursor_ = platform::gui::Cursor::arrowCursor();

  DisplayListSide displayListView_{*this};
  platform::ObserverToken designObserver_;
  platform::ObserverToken resignKeyObserver_;
  platform::ObserverToken gridObserver_;
};
