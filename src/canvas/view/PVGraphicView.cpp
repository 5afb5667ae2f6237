#include "canvas/view/PVGraphicView.h"

#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/interfaces/PVCanvasCommandMaker.h"
#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/interfaces/PVCanvasDropHandler.h"
#include "canvas/interfaces/PVCanvasTextView.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/interfaces/PVCanvasToolEngine.h"
#include "canvas/view/PVGraphicScrollView.h"
#include "canvas/view/PVOverlayWindow.h"

#include "model/PVDamageArea.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVGrid.h"
#include "model/PVRepeatPlacementManager.h"
#include "model/PVSelectionList.h"
#include "model/PVSimplePlacementManager.h"
#include "model/PVToolContext.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/ColorAdditions.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/VectorFunctions.h"

#include "platform/drawing/CairoGraphicsContext.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/PixelBufferContext.h"
#include "platform/images/Image.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/windows/ViewNotifications.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/WorkerPool.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

constexpr char kBoundsFinishedChanging[] = "boundsFinishedChanging:";
// Damage is repaired with this many screen pixels around it.
constexpr double kRepairMarginPixels = 5;
// A repair is drawn into a scratch image reaching this many window points
// past the repaired rectangle: the graphics that cross the rectangle's edge
// and are no larger than that lie whole in the scratch.
constexpr double kRepairScratchMarginPoints = 64;

double screenDPI()
{
  return PVSettingsHub::shared().screenDPI();
}

bool isUsable(double value)
{
  return std::isfinite(value) && value > 0;
}

bool isUsableBounds(const Rect& r)
{
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && isUsable(r.width()) && isUsable(r.height()) &&
         std::isfinite(r.maxX()) && std::isfinite(r.maxY());
}

// Whole pixels, at least as many as asked; a hair above a whole number
// (rounding in the unit conversion) is that whole number.
double wholePixelsCovering(double pixels)
{
  return std::ceil(pixels - 1e-6);
}

int scratchMarginPixels(const platform::gui::Window& w)
{
  const double scale = w.backingScaleFactor() > 0 ? w.backingScaleFactor() : 1;
  return static_cast<int>(std::ceil(kRepairScratchMarginPoints * scale));
}

// The side of the tiles, in device pixels, that a drawing of `devicePixels`
// is cut into. The selection's outlines drawn alone over the kept pixels
// below them cost by the outline, not by the pixel, and an outline that
// crosses a tile's edge is drawn whole once for every tile it meets: there
// about two tiles a thread keep the threads busy with fewer edges to cross.
int tilePixelsFor(double devicePixels, bool onlyHighlights, int threads, int usualTilePixels)
{
  if (!onlyHighlights || threads < 1)
    return usualTilePixels;
  const double side = std::sqrt(devicePixels / (2.0 * threads));
  if (!(side > usualTilePixels))
    return usualTilePixels;
  return static_cast<int>(std::ceil(std::min(side, 1e6)));
}

bool senderShowsOn(platform::gui::ActionSender* sender)
{
  const auto* item = dynamic_cast<const platform::gui::MenuItem*>(sender);
  return item && item->state() == platform::gui::MenuItemState::On;
}

QImage qImageFromImage(const platform::Image& image)
{
  for (const platform::ImageRep& rep : image.representations()) {
    const auto* bitmap = std::get_if<platform::Bitmap>(&rep);
    if (!bitmap || bitmap->pixelsWide() <= 0 || bitmap->pixelsHigh() <= 0)
      continue;
    QImage pixels(bitmap->pixelsWide(), bitmap->pixelsHigh(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    auto context = platform::PixelBufferContext::create(pixels.bits(), pixels.width(), pixels.height(),
                                                        static_cast<std::size_t>(pixels.bytesPerLine()), 1);
    if (!context)
      return {};
    context->drawBitmap(*bitmap, Rect(0, 0, bitmap->pixelsWide(), bitmap->pixelsHigh()));
    context->flushDrawing();
    return pixels;
  }
  return {};
}

}  // namespace

// --- Creation and set-up ----------------------------------------------------------------

PVGraphicView::PVGraphicView(const Rect& frame, platform::RunLoop& loop)
    : View(frame), runLoop_(loop), viewUndoManager_(loop)
{
  placementManager_ = std::make_unique<PVSimplePlacementManager>(this);
  viewUndoManager_.setLevelsOfUndo(static_cast<int>(PVSettingsHub::shared().viewingUndoLevels()));
  recomputeDerivedValues();
}

PVGraphicView::~PVGraphicView()
{
  // A run of coalesced scroll steps ends with this canvas.
  runLoop_.cancelAllPerformRequests(this);
  if (PVDisplayListView::activeView() == &displayListView_)
    PVDisplayListView::setActiveView(nullptr);
  overlayWindow_.reset();
  if (scrollView_) {
    if (hasRulers_)
      scrollView_->detachGraphicView();
    if (!scrollView_->parentWidget())
      delete scrollView_.data();
  }
}

void PVGraphicView::setupWithOwningDocument(PVCanvasDocument* document)
{
  owningDoc_ = document;
  currentDesign_ = document ? document->design() : nullptr;
  if (platform::gui::Window* w = window())
    w->setDocumentEdited(true);
  registry_ = document ? document->objectSerialNumRegistry() : nullptr;

  const Rect b = bounds();
  const double toDesignUnits = 72 / screenDPI();
  // Scaled without drawing: the document shows the canvas once it has set
  // it up, and a large design costs a whole draw.
  const Rect scaled(b.origin, Size{b.width() * toDesignUnits, b.height() * toDesignUnits});
  if (overlayWindow_)
    overlayWindow_->setContentBounds(scaled);
  View::setBounds(scaled);
  recomputeDerivedValues();
  postBoundsChanged();
  const double pixel = bounds().width() / frame().width();
  if (isUsable(pixel))
    oneScreenPixel_ = pixel;
  magnification_ = recipMagnification_ = 1;
  overlayViewInPlace_ = false;

  if (PVCanvasCommandMaker* maker = PVCanvasCommandMaker::installed()) {
    actionHandler_ = maker->makeActionHandler(*this);
    ddHandler_ = maker->makeDropHandler(*this);
    actions_ = maker->makeActions(*this);
  }

  auto& center = platform::NotificationCenter::defaultCenter();
  designObserver_.reset();
  if (currentDesign_)
    designObserver_ = center.addObserver(PVDesignChanged, currentDesign_,
                                         [this](const platform::Notification& n) { designChanged(n); });
  resignKeyObserver_ =
      center.addObserver(platform::gui::kWindowDidResignKeyNotification, nullptr,
                         [this](const platform::Notification& n) { windowDidResignKey(n); });
}

void PVGraphicView::setSelectionList(std::shared_ptr<PVSelectionList> list)
{
  selectionList_ = std::move(list);
  if (actions_)
    actions_->setSelectionList(selectionList_.get());
}

void PVGraphicView::setGrid(PVGrid* grid)
{
  grid_ = grid;
  gridObserver_.reset();
  if (grid_)
    gridObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        PVGridChanged, grid_, [this](const platform::Notification& n) { gridChanged(n); });
}

// --- Derived answers ------------------------------------------------------------------------

double PVGraphicView::scale() const
{
  return bounds().height() / frame().height();
}

platform::UndoManager* PVGraphicView::undoManager() const
{
  return owningDoc_ ? owningDoc_->undoManager() : nullptr;
}

platform::Color PVGraphicView::backgroundColor() const
{
  if (currentDesign_ && currentDesign_->backgroundColor())
    return currentDesign_->backgroundColor()->nsColor();
  return platform::Color::white();
}

PVDesignLayer* PVGraphicView::creationLayer() const
{
  return currentDesign_ ? currentDesign_->creationLayer().get() : nullptr;
}

bool PVGraphicView::snapToGrid() const
{
  return grid_ && grid_->snapToGrid();
}

bool PVGraphicView::snapToPoint() const
{
  return toolEngine_ && toolEngine_->snapToPoint();
}

bool PVGraphicView::snapToPath() const
{
  return toolEngine_ && toolEngine_->snapToPath();
}

bool PVGraphicView::alignmentGuides() const
{
  return toolEngine_ && toolEngine_->alignmentGuides();
}

void PVGraphicView::acceptNewGraphic(std::shared_ptr<PVGraphic> graphic)
{
  if (PVDesignLayer* layer = creationLayer())
    layer->addGraphic(std::move(graphic));
}

PVActiveToolEngine* PVGraphicView::activeToolEngine() const
{
  return toolEngine_ ? toolEngine_->activeToolEngine() : nullptr;
}

PVGraphicsDocument* PVGraphicView::document() const
{
  return owningDoc_ ? owningDoc_->graphicsDocument() : nullptr;
}

platform::Size PVGraphicView::paperSize() const
{
  const PVGraphicsDocument* file = document();
  return file ? file->printInfo.paperSize() : PVActiveCanvas::paperSize();
}

double PVGraphicView::printScalingFactor() const
{
  const PVGraphicsDocument* file = document();
  return file ? file->printInfo.scalingFactor : PVActiveCanvas::printScalingFactor();
}

std::optional<platform::Rect> PVGraphicView::designBoundingBox() const
{
  if (!currentDesign_)
    return std::nullopt;
  const platform::Rect design = currentDesign_->bbox();
  // A text being edited in place is shown though the design does not hold
  // it as shown.
  PVCanvasTextView* editor = owningDoc_ ? owningDoc_->textObjectTextView() : nullptr;
  const std::optional<platform::Rect> edited = editor ? editor->editedTextBounds() : std::nullopt;
  return edited ? platform::unionRect(design, *edited) : design;
}

void PVGraphicView::performCloseDocument()
{
  if (platform::gui::Window* w = window())
    w->performClose();
}

void PVGraphicView::post(const char* name, platform::UserInfo info)
{
  platform::NotificationCenter::defaultCenter().post(name, static_cast<const PVActiveCanvas*>(this), std::move(info));
}

// --- The active view --------------------------------------------------------------------------

void PVGraphicView::setIsMaster(bool flag)
{
  if (!flag) {
    if (isMaster_) {
      post(PVViewWillResignActiveView);
      if (toolEngine_)
        toolEngine_->popTool();
      toolContext_ = nullptr;
      toolEngine_ = nullptr;
      if (actions_)
        actions_->setToolContext(nullptr);
      post(kPVViewResignedActiveView);
    }
    if (PVDisplayListView::activeView() == &displayListView_)
      PVDisplayListView::setActiveView(nullptr);
    isMaster_ = false;
    return;
  }
  // First: whether guidelines are shown, snapped to and picked follows the
  // canvas the user works in, and the snap points below are collected by it.
  PVDisplayListView::setActiveView(&displayListView_);
  toolContext_ = owningDoc_ ? owningDoc_->toolContext() : nullptr;
  if (toolContext_)
    toolContext_->setOwningView(this);
  toolEngine_ = owningDoc_ ? owningDoc_->toolEngine() : nullptr;
  if (toolEngine_) {
    toolEngine_->setOwningView(this);
    if (!toolEngine_->hasCurrentTool())
      toolEngine_->setTool(PVCanvasToolEngine::kMoveAndPickTool);
    if (toolEngine_->snapToPoint())
      toolEngine_->resetInterestingPoints();
  }
  if (actions_)
    actions_->setToolContext(toolContext_);
  resetResponders();
  post(kPVViewBecameActiveView);
  if (toolEngine_)
    if (std::optional<platform::gui::Cursor> cursor = toolEngine_->currentToolCursor())
      setCursor(*cursor);
  isMaster_ = true;
}

void PVGraphicView::resetResponders()
{
  // A missing link is skipped, so that the chain still reaches the views
  // above.
  Responder* above = superview();
  if (actionHandler_)
    actionHandler_->setNextResponder(above);
  if (toolEngine_)
    toolEngine_->setNextResponder(actionHandler_ ? actionHandler_.get() : above);
  setNextResponder(toolEngine_);
}

// --- Events -------------------------------------------------------------------------------------

void PVGraphicView::mouseDown(platform::gui::Event& e)
{
  if (!overlayViewInPlace_) {
    overlayViewInPlace_ = true;
    resizeOverlayWindow();
  }
  Responder::mouseDown(e);
}

void PVGraphicView::rightMouseDown(platform::gui::Event& e)
{
  if (toolEngine_)
    toolEngine_->rightMouseDown(e);
}

void PVGraphicView::rightMouseUp(platform::gui::Event& e)
{
  if (toolEngine_)
    toolEngine_->rightMouseUp(e);
}

void PVGraphicView::mouseEntered(platform::gui::Event& e)
{
  platform::gui::Window* w = window();
  if (e.trackingNumber != boundsTrackingRect_ || boundsTrackingRect_ == 0 || !w || !w->isMainWindow() || !onScreen_)
    return;
  w->makeKeyWindow();
  post(kPVViewBecameActiveView);
  currentCursor_.set();
}

void PVGraphicView::setTrackingRectsOn(bool on)
{
  if (boundsTrackingRect_ != 0)
    removeTrackingRect(boundsTrackingRect_);
  boundsTrackingRect_ = on ? addTrackingRect(bounds(), this, nullptr, false) : 0;
}

platform::gui::DragOperation PVGraphicView::draggingEntered(platform::gui::DraggingInfo& info)
{
  return ddHandler_ ? ddHandler_->draggingEntered(info) : platform::gui::kDragOperationNone;
}

platform::gui::DragOperation PVGraphicView::draggingUpdated(platform::gui::DraggingInfo& info)
{
  return ddHandler_ ? ddHandler_->draggingUpdated(info) : platform::gui::kDragOperationNone;
}

void PVGraphicView::draggingExited(platform::gui::DraggingInfo& info)
{
  if (ddHandler_)
    ddHandler_->draggingExited(info);
}

bool PVGraphicView::performDragOperation(platform::gui::DraggingInfo& info)
{
  return ddHandler_ && ddHandler_->performDragOperation(info);
}

platform::gui::DragOperation PVGraphicView::draggingSourceOperationMaskForLocal(bool)
{
  return platform::gui::kDragOperationEvery;
}

// --- Cursor -------------------------------------------------------------------------------------

void PVGraphicView::setCursor(const platform::gui::Cursor& cursor)
{
  if (cursor.isSameAs(currentCursor_))
    return;
  currentCursor_ = cursor;
  if (platform::gui::Window* w = window())
    w->invalidateCursorRectsForView(this);
}

void PVGraphicView::setCursorWithLockCheck(const platform::gui::Cursor& cursor)
{
  if (!PVSettingsHub::shared().cursorChangesLockedOut())
    setCursor(cursor);
}

void PVGraphicView::resetCursorRects()
{
  addCursorRect(visibleRect(), currentCursor_);
}

// --- Drawing ------------------------------------------------------------------------------------

Rect PVGraphicView::pixelAlignedRectInView(const Rect& r) const
{
  // Aligned to the window's device pixels, not its points: at a fractional
  // scale a point edge falls inside a pixel, and a clip there would blend
  // the repaired pixel with what was on screen.
  const platform::gui::Window* w = window();
  const double scale = w && w->backingScaleFactor() > 0 ? w->backingScaleFactor() : 1;
  const Rect inWindow = View::convertRectToView(r, nullptr);
  const double minX = std::floor(inWindow.minX() * scale) - 2;
  const double minY = std::floor(inWindow.minY() * scale) - 2;
  const double maxX = std::ceil(inWindow.maxX() * scale) + 2;
  const double maxY = std::ceil(inWindow.maxY() * scale) + 2;
  const Rect aligned(minX / scale, minY / scale, (maxX - minX) / scale, (maxY - minY) / scale);
  return View::convertRectFromView(aligned, nullptr);
}

PVDrawOptions PVGraphicView::prepareDrawing(platform::GraphicsContext& context)
{
  if (!PVDrawingContext::drawingToPDF() && !PVDrawingContext::drawingToBitmap())
    PVDrawingContext::setShadowScaleFactor(magnification_);
  if (colorwayManager_)
    colorwayManager_->setCurrentColorway(currentColorway_);
  context.setShouldAntialias(PVSettingsHub::shared().antialiasedRendering());
  return PVDrawingContext::currentOptions();
}

void PVGraphicView::strokePageBounds(platform::GraphicsContext& context)
{
  if (!owningDoc_)
    return;
  context.setStrokeColor(contrastingUIColor(backgroundColor()));
  context.strokePath(owningDoc_->pageBoundsPath());
  context.strokePath(owningDoc_->pageMarginsPath());
}

Rect PVGraphicView::drawnRectFor(const Rect& dirtyRect) const
{
  return pixelAlignedRectInView(outsetRectCopy(dirtyRect, 2 * oneScreenPixel_));
}

void PVGraphicView::drawRect(const Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  const Rect r = drawnRectFor(dirtyRect);
  if (drawTiled(*context, r))
    return;
  context->saveGraphicsState();
  context->clipToRect(r);
  drawArea(*context, r, r);
  context->restoreGraphicsState();
}

bool PVGraphicView::drawTiled(platform::GraphicsContext& context, const Rect& r)
{
  platform::gui::Window* w = window();
  const double scale = w && w->backingScaleFactor() > 0 ? w->backingScaleFactor() : 1;
  const Size pixels = convertSizeToView(r.size, nullptr);
  const double tiles = (pixels.width * scale / kTilePixels) * (pixels.height * scale / kTilePixels);
  if (!w || platform::WorkerPool::threadCount() < 2 || tiles < 2)
    return false;
  // Boxes left to their first reading are worked out here, once, and not
  // by several tiles at a time.
  if (currentDesign_) {
    for (const auto& layer : currentDesign_->graphicsLayers())
      layer->totalBbox();
  }
  if (selectionList_)
    selectionList_->totalBbox();
  context.saveGraphicsState();
  const AreaDrawing drawing = prepareArea(context, r, false);
  context.restoreGraphicsState();
  // A drawing that starts above the selection found what lies below it
  // already put back into the window's pixels: the tiles go on from them.
  // Otherwise each tile keeps its own part of what lies below.
  const bool continuesImage = (drawing.options.step && drawing.options.step->startsHere) ||
                              (drawing.options.highlights && drawing.options.highlights->startsHere);
  PVBusyIndicator* wheel = toolContext_ ? toolContext_->progressWheel() : nullptr;
  if (wheel)
    wheel->startAnimation();
  const PVSettingsHub::DrawingValuesScope settingsForTiles(PVSettingsHub::shared());
  const bool onlyHighlights = drawing.options.highlights && drawing.options.highlights->startsHere;
  const int tilePixels = tilePixelsFor(pixels.width * scale * pixels.height * scale, onlyHighlights,
                                       platform::WorkerPool::threadCount(), kTilePixels);
  const bool drawn = w->drawTilesAside(*this, r, tilePixels, scratchMarginPixels(*w),
                                       [&](platform::GraphicsContext& tileContext, const Rect& tile, const Rect& scratch) {
                                         paintArea(tileContext, drawing, intersectionRect(tile, r), scratch);
                                       },
                                       continuesImage);
  if (wheel)
    wheel->stopAnimation();
  return drawn;
}

void PVGraphicView::drawAreaForOutput(platform::GraphicsContext& context, const Rect& area, bool withGrid)
{
  context.saveGraphicsState();
  context.clipToRect(area);
  drawArea(context, area, area, withGrid);
  context.restoreGraphicsState();
}

PVGraphicView::AreaDrawing PVGraphicView::prepareArea(platform::GraphicsContext& context, const Rect& area,
                                                      bool gridInOutput)
{
  AreaDrawing drawing;
  drawing.options = prepareDrawing(context);
  drawing.antialias = PVSettingsHub::shared().antialiasedRendering();
  drawing.background = backgroundColor();
  // Pages show the grid as the canvas does; the clipboard's copy, which
  // holds the selection alone, goes without it.
  drawing.showsGrid =
      grid_ && (gridInOutput || (!drawing.options.drawingToPDF && !drawing.options.drawingToBitmap));
  drawing.options.highlights = highlightsStepForDrawing(drawing, area);
  // A drawing that starts at the highlights draws nothing below them.
  if (!drawing.options.highlights || !drawing.options.highlights->startsHere)
    drawing.options.step = stepForDrawing(drawing.options, area);
  drawing.viewport = PVGridViewport{bounds(), oneScreenPixel_};
  drawing.reach = 2 * oneScreenPixel_;
  if (showPageBounds_ && !drawing.options.suppressPageBounds && owningDoc_) {
    drawing.pageBounds = {owningDoc_->pageBoundsPath(), owningDoc_->pageMarginsPath()};
    drawing.pageBoundsColor = contrastingUIColor(drawing.background);
  }
  return drawing;
}

void PVGraphicView::drawArea(platform::GraphicsContext& context, const Rect& area, const Rect& painted,
                             bool gridInOutput)
{
  PVBusyIndicator* wheel = toolContext_ ? toolContext_->progressWheel() : nullptr;
  if (wheel)
    wheel->startAnimation();
  context.saveGraphicsState();
  const AreaDrawing drawing = prepareArea(context, area, gridInOutput);
  paintArea(context, drawing, area, painted);
  context.restoreGraphicsState();
  if (wheel)
    wheel->stopAnimation();
}

void PVGraphicView::paintArea(platform::GraphicsContext& context, const AreaDrawing& drawing, const Rect& area,
                              const Rect& painted) const
{
  const PVDrawOptions& options = drawing.options;
  context.saveGraphicsState();
  context.setShouldAntialias(drawing.antialias);
  const bool startsAboveSelection =
      (options.step && options.step->startsHere) || (options.highlights && options.highlights->startsHere);
  // A PDF page starts empty, and clearing it would turn the whole page
  // into a picture: PDF has no operator that clears.
  if (!(options.suppressBackground && options.drawingToPDF) && !startsAboveSelection) {
    context.saveGraphicsState();
    if (options.suppressBackground) {
      // "In" with a transparent colour leaves nothing of what lies beneath.
      context.setCompositeOperation(platform::CompositeOperation::SourceIn);
      context.setFillColor(platform::Color::clear());
    } else {
      context.setFillColor(drawing.background);
    }
    context.fillRect(painted);
    context.restoreGraphicsState();
  }

  if (drawing.showsGrid && grid_->drawUnder() && !startsAboveSelection)
    grid_->drawGridInRect(context, painted, drawing.viewport);
  // Graphics are picked by their boxes, and antialiasing and soft edges
  // reach a little past a box: a graphic just outside the area still
  // colours its edge pixels, as it does in a full redraw. Pictures on the
  // canvas come back at the same scale on every repair: their resampled
  // pixels are kept; a writer's one-off drawing keeps none.
  auto* raster = dynamic_cast<platform::CairoGraphicsContext*>(&context);
  const bool keptResampled = raster && raster->keepsResampledBitmaps();
  if (raster && !options.drawingToPDF && !options.drawingToBitmap)
    raster->setKeepsResampledBitmaps(true);
  placementManager_->drawMe(context, options, outsetRectCopy(area, drawing.reach));
  if (raster)
    raster->setKeepsResampledBitmaps(keptResampled);
  // Over the whole bounds, so that a repaired rectangle shows the same
  // lines as the rest of the view.
  if (drawing.showsGrid && grid_->drawOver())
    grid_->drawGridInRect(context, drawing.viewport.visibleRect, drawing.viewport);
  if (drawing.pageBounds) {
    context.setStrokeColor(drawing.pageBoundsColor);
    context.strokePath(drawing.pageBounds->first);
    context.strokePath(drawing.pageBounds->second);
  }
  context.restoreGraphicsState();
}

const PVDrawingStep* PVGraphicView::stepForDrawing(const PVDrawOptions& options, const Rect& area)
{
  // Only what the canvas shows is kept; writers draw for themselves.
  if (options.drawingToPDF || options.drawingToBitmap || options.selectedOnly || options.suppressBackground ||
      !currentDesign_ || !selectionList_) {
    return nullptr;
  }
  const Rect shown = platform::intersectionRect(area, bounds());
  if (platform::isEmptyRect(shown))
    return nullptr;
  return belowSelection_.begin(*this, *currentDesign_, *selectionList_, shown, changeBeingRepaired_);
}

const PVDrawingStep* PVGraphicView::highlightsStepForDrawing(const AreaDrawing& drawing, const Rect& area)
{
  const PVDrawOptions& options = drawing.options;
  // Only what the canvas shows is kept, and only the design's own
  // placement draws the highlights over its layers.
  if (options.drawingToPDF || options.drawingToBitmap || options.selectedOnly || options.suppressBackground ||
      !currentDesign_ || currentInRepeatType_ != 0) {
    return nullptr;
  }
  const Rect shown = platform::intersectionRect(area, bounds());
  if (platform::isEmptyRect(shown))
    return nullptr;
  const PVBelowHighlightsImage::Settings settings{options,
                                                 drawing.antialias,
                                                 drawing.background,
                                                 drawing.showsGrid && grid_->drawUnder(),
                                                 PVDisplayListView::activeViewShowsGuidelines(),
                                                 currentColorway_};
  return belowHighlights_.begin(*this, shown, settings, repairingOnlyHighlights_);
}

void PVGraphicView::repairRect(const Rect& dirtyRect)
{
  const Rect r = drawnRectFor(dirtyRect);
  // A large repair (a selection of much of the view changing) is drawn
  // as a full display is.
  if (platform::GraphicsContext* context = platform::GraphicsContext::current(); context && drawTiled(*context, r))
    return;
  platform::gui::Window* w = window();
  // The graphics that reach past the rectangle are drawn whole into the
  // scratch, not cut by a clip at its edge: a shape a clip cuts has to be
  // painted through a mask of its own to come out as a full redraw draws
  // it, and most shapes of a small repair cross its edge.
  const bool drawn = w && w->drawAside(*this, r, scratchMarginPixels(*w), [&](const Rect& scratch) {
    if (platform::GraphicsContext* context = platform::GraphicsContext::current())
      drawArea(*context, r, scratch);
  });
  if (!drawn)
    drawRect(dirtyRect);
}

void PVGraphicView::repairDamage(const PVDamageArea& area, double safetyMargin)
{
  if (!lockFocus())
    return;
  // Each rectangle is widened and aligned to whole pixels as drawRect()
  // does it. Only what is in view is drawn: a damaged area as large as a
  // page would otherwise draw every graphic on it, shown or not.
  const Rect shown = bounds();
  for (const Rect& r : area.rectsToRepair(safetyMargin))
    if (const Rect visible = platform::intersectionRect(r, shown); !platform::isEmptyRect(visible))
      repairRect(visible);
  unlockFocus();
  if (platform::gui::Window* w = window()) {
    w->flushWindow();
    w->setViewsNeedDisplay(false);
  }
}

// --- Design and grid changes ----------------------------------------------------------------------

bool PVGraphicView::newGraphicMayBePaintedOver() const
{
  const PVDesignLayer* layer = creationLayer();
  // A graphic on a hidden layer shows nothing, so it is repaired rather
  // than painted.
  return layer && layer->visible() && !layer->drawsAsGroup() &&
         currentDesign_->creationLayerIsTopVisibleLayer();
}

void PVGraphicView::drawNewGraphicOverScreen(PVGraphic& graphic)
{
  if (!lockFocus())
    return;
  if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
    context->saveGraphicsState();
    const PVDrawOptions options = prepareDrawing(*context);
    graphic.drawMe(*context, options, bounds());
    if (selectionList_)
      selectionList_->selectedDrawMe(*context, options, graphic.bbox());
    if (showPageBounds_)
      strokePageBounds(*context);
    context->restoreGraphicsState();
  }
  unlockFocus();
  if (platform::gui::Window* w = window()) {
    w->flushWindow();
    w->setViewsNeedDisplay(false);
  }
}

void PVGraphicView::designChanged(const platform::Notification& notification)
{
  if (!currentDesign_ || notification.object != currentDesign_)
    return;
  if (!onScreen_) {
    // The change is not drawn, so what was kept below the selection may no
    // longer be what lies there; below the highlights it still is, when
    // only they changed.
    belowSelection_.forget();
    if (const std::shared_ptr<PVDamageArea> area = designChangeDamageArea(notification);
        !area || !area->changesOnlyHighlights())
      belowHighlights_.forget();
    return;
  }
  const double margin = kRepairMarginPixels * oneScreenPixel_;
  const bool inRepeat = currentInRepeatType_ != 0;
  switch (designChangeType(notification)) {
  case PVDesignChangeRepeatSettings:
    if (!inRepeat)
      return;
    display();
    break;
  case PVDesignChangeGraphicsChanged:
    if (designChangeDisplaysLater(notification)) {
      belowSelection_.forget();
      belowHighlights_.forget();
      setNeedsDisplay(true);
    } else if (std::shared_ptr<PVDamageArea> area = designChangeDamageArea(notification); area && !inRepeat)
      repairChange(*area, margin);
    else
      display();
    break;
  case PVDesignChangeNewGraphic: {
    std::shared_ptr<PVGraphic> graphic = designChangeNewGraphic(notification);
    std::shared_ptr<PVDamageArea> area = designChangeDamageArea(notification);
    if (inRepeat) {
      display();
    } else if (graphic && newGraphicMayBePaintedOver()) {
      // Painted over the highlights, not into what was kept below them.
      belowHighlights_.forget();
      drawNewGraphicOverScreen(*graphic);
    } else if (area) {
      repairDamage(*area, margin);
    } else {
      display();  // nothing says where the graphic lies
    }
    break;
  }
  default:
    return;
  }
  resetAfterDesignChange();
}

void PVGraphicView::repairChange(const PVDamageArea& area, double safetyMargin)
{
  // An edit that names the graphics it changed may leave what lies below
  // the selection as the canvas kept it.
  const auto changed = area.changedGraphics();
  changeBeingRepaired_ = changed ? &*changed : nullptr;
  repairingOnlyHighlights_ = area.changesOnlyHighlights();
  repairDamage(area, safetyMargin);
  changeBeingRepaired_ = nullptr;
  repairingOnlyHighlights_ = false;
}

void PVGraphicView::resetAfterDesignChange()
{
  if (!toolEngine_)
    return;
  toolEngine_->resetInterestingPoints();
  toolEngine_->resetGuideRects();
}

void PVGraphicView::documentShowGrid(bool show)
{
  if (owningDoc_)
    owningDoc_->documentShowGrid(show);
}

void PVGraphicView::gridChanged(const platform::Notification& notification)
{
  if (!grid_ || notification.object != grid_)
    return;
  // A grid drawn under the design lies in what is kept below the highlights.
  belowHighlights_.forget();
  if (onScreen_)
    display();
}

void PVGraphicView::windowDidResignKey(const platform::Notification& notification)
{
  const platform::gui::Window* w = window();
  if (w && notification.object == w && isMaster_ && toolEngine_)
    toolEngine_->popTool();
}

// --- Zoom and scroll ------------------------------------------------------------------------------

void PVGraphicView::recomputeDerivedValues()
{
  const Rect b = bounds();
  const Rect f = frame();
  // A collapsed frame or bounds keeps the last usable values.
  const double m = f.height() * 72 / (screenDPI() * b.height());
  if (isUsable(m)) {
    magnification_ = m;
    recipMagnification_ = 1 / m;
  }
  const double pixel = b.width() / f.width();
  if (isUsable(pixel))
    oneScreenPixel_ = pixel;
}

void PVGraphicView::postBoundsChanged()
{
  post(PVGraphicViewBoundsChanged);
}

void PVGraphicView::setBounds(const Rect& newBounds)
{
  if (overlayWindow_)
    overlayWindow_->setContentBounds(newBounds);
  View::setBounds(newBounds);
  recomputeDerivedValues();
  display();
  postBoundsChanged();
}

void PVGraphicView::setBoundsByOrigin(Point origin, double m)
{
  if (!isUsable(m))
    return;
  const Rect f = frame();
  const double units = 72 / (screenDPI() * m);
  const Size size{f.width() * units, f.height() * units};
  if (!isUsable(size.width) || !isUsable(size.height))
    return;
  magnification_ = m;
  recipMagnification_ = 1 / m;
  oneScreenPixel_ = size.width / f.width();
  superSetBounds(Rect(origin, size));
}

void PVGraphicView::setBoundsUsingPixelCopy(const Rect& newBounds)
{
  if (overlayWindow_)
    overlayWindow_->setContentBounds(newBounds);
  const Rect b = bounds();
  const Point d{b.minX() - newBounds.minX(), b.minY() - newBounds.minY()};
  if (d.x == 0 && d.y == 0)
    return;
  if (std::abs(d.x) >= b.width() || std::abs(d.y) >= b.height()) {
    View::setBounds(newBounds);
    display();
    return;
  }
  scrollPixels(newBounds);
}

void PVGraphicView::scrollPixels(const Rect& newBounds)
{
  const Rect b = bounds();
  const Point d{b.minX() - newBounds.minX(), b.minY() - newBounds.minY()};
  // Window points per bounds unit along each axis.
  const Size perUnit = convertSizeToView(Size{1, 1}, nullptr);
  const Size pixels{wholePixelsCovering(std::abs(d.x) * perUnit.width),
                    wholePixelsCovering(std::abs(d.y) * perUnit.height)};
  const Size t{pixels.width / perUnit.width, pixels.height / perUnit.height};
  const double sx = d.x > 0 ? 1 : -1;
  const double sy = d.y > 0 ? 1 : -1;

  // Moved by whole window pixels, the pixels on screen stay where a fresh
  // drawing would put them: no resampling, no seam.
  if (t.width > 0)
    scrollRect(b, Size{t.width * sx, 0});
  if (t.height > 0)
    scrollRect(b, Size{0, t.height * sy});
  // Where the window could not move its pixels (a fractional device pixel
  // ratio), it asked for the view to be drawn instead.
  const bool pixelsMoved = !needsDisplay();

  const Rect moved(Point{b.minX() - t.width * sx, b.minY() - t.height * sy}, newBounds.size);
  View::setBounds(moved);
  // The overlay was given the bounds asked for; it must show the rounded
  // ones, or temporary graphics would lie beside what they stand for.
  if (overlayWindow_)
    overlayWindow_->setContentBounds(moved);
  recomputeDerivedValues();
  postBoundsChanged();
  if (!pixelsMoved) {
    setNeedsDisplay(false);  // marked in the bounds before the move
    display();
    return;
  }

  // The window moved only the pixels the view shows: where the view reaches
  // past its superview, the strips the scroll uncovered lie at the edges of
  // the part shown, not of the bounds.
  Rect rest = visibleRect();
  Rect columnStrip;
  if (t.width > 0) {
    columnStrip = d.x > 0 ? Rect(rest.minX(), rest.minY(), t.width, rest.height())
                          : Rect(rest.maxX() - t.width, rest.minY(), t.width, rest.height());
    rest = d.x > 0 ? Rect(rest.minX() + t.width, rest.minY(), rest.width() - t.width, rest.height())
                   : Rect(rest.minX(), rest.minY(), rest.width() - t.width, rest.height());
  }
  Rect rowStrip;
  if (t.height > 0)
    rowStrip = d.y > 0 ? Rect(rest.minX(), rest.minY(), rest.width(), t.height)
                       : Rect(rest.minX(), rest.maxY() - t.height, rest.width(), t.height);
  if (lockFocus()) {
    for (const Rect& strip : {columnStrip, rowStrip})
      if (!platform::isEmptyRect(strip))
        drawRect(strip);
    unlockFocus();
  }
  if (platform::gui::Window* w = window())
    w->flushWindow();
  // The strips were all the canvas lacked. Other views keep what they are
  // waiting for: the rulers, told of the new origin, draw at the event's end.
  setNeedsDisplay(false);
}

void PVGraphicView::zoomViewToBounds(const Rect& newBounds, bool undoable, const Rect& undoTo)
{
  // Bounds that are not finite, or have no area, leave a canvas that shows
  // nothing and that no later zoom by a factor brings back.
  if (!isUsableBounds(newBounds))
    return;
  if (undoable)
    setUndoRedoBounds(newBounds, undoTo);
  else
    setBounds(newBounds);
}

void PVGraphicView::zoomViewByFactor(double factor, bool undoable)
{
  if (!isUsable(factor))
    return;
  const Rect b = bounds();
  const Size size{b.width() / factor, b.height() / factor};
  const Point origin{b.minX() + b.width() * (factor - 1) / (2 * factor),
                     b.minY() + b.height() * (factor - 1) / (2 * factor)};
  zoomViewToBounds(Rect(origin, size), undoable, b);
}

void PVGraphicView::scrollByOffset(Point offset, unsigned mode, Point undoOrigin)
{
  const Rect b = bounds();
  const Rect moved(Point{b.minX() + offset.x, b.minY() + offset.y}, b.size);
  if (!isUsableBounds(moved))
    return;
  switch (mode) {
  case 0:
    setBoundsUsingPixelCopy(moved);
    return;
  case 1:
    setUndoRedoBoundsUsingPixelCopy(moved, Rect(undoOrigin, b.size));
    return;
  default:
    if (coalescingBoundsChanges_) {
      runLoop_.cancelPerformRequests(this, kBoundsFinishedChanging);
    } else {
      coalescingBoundsChanges_ = true;
      savedBoundsForCoalescing_ = b;
    }
    endCoalescingRunLater();
    setBoundsUsingPixelCopy(moved);
    return;
  }
}

void PVGraphicView::endCoalescingRunLater()
{
  runLoop_.performAfterDelay(this, kBoundsFinishedChanging, kCoalescingDelay, [this] { boundsFinishedChanging(); });
}

void PVGraphicView::boundsFinishedChanging()
{
  coalescingBoundsChanges_ = false;
  const Rect saved = savedBoundsForCoalescing_;
  const Rect current = bounds();
  viewUndoManager_.registerUndo(this, [this, saved, current] { setUndoRedoBoundsUsingPixelCopy(saved, current); });
  postBoundsChanged();
}

void PVGraphicView::setUndoRedoBounds(const Rect& newBounds, const Rect& oldBounds)
{
  viewUndoManager_.registerUndo(this, [this, oldBounds, newBounds] { setUndoRedoBounds(oldBounds, newBounds); });
  setBounds(newBounds);
}

void PVGraphicView::setUndoRedoBoundsUsingPixelCopy(const Rect& newBounds, const Rect& oldBounds)
{
  viewUndoManager_.registerUndo(
      this, [this, oldBounds, newBounds] { setUndoRedoBoundsUsingPixelCopy(oldBounds, newBounds); });
  setBoundsUsingPixelCopy(newBounds);
  postBoundsChanged();
}

// --- Overlay ------------------------------------------------------------------------------------------

void PVGraphicView::createOverlayWindowOverWindow(platform::gui::Window& w)
{
  if (overlayWindow_)
    return;
  if (View::window() != &w)
    return;  // the overlay lies in the canvas's own window
  overlayWindow_ = std::make_unique<PVOverlayWindow>(*this);
  overlayWindow_->setContentBounds(bounds());
  overlayWindow_->clearContent();
}

void PVGraphicView::resizeOverlayWindow()
{
  if (!overlayWindow_)
    return;
  // The overlay takes the canvas's frame directly: clearing it before it
  // moves is all that keeps stale temporary graphics from showing.
  overlayWindow_->clearContent();
  overlayWindow_->placeOverUnderlyingView();
  overlayWindow_->setContentBounds(bounds());
  overlayWindow_->setViewsNeedDisplay(false);
}

void PVGraphicView::windowResized()
{
  if (hasRulers_ && scrollView_) {
    platform::gui::View* imageArea = owningDoc_ ? owningDoc_->imageAreaView() : scrollView_->superview();
    if (imageArea)
      scrollView_->setFrame(Rect(Point{}, imageArea->frame().size));
    // The canvas fills the content view: its frame lies in the content
    // view's own coordinates, not in the rulers' view beside it, where the
    // content view starts past the vertical ruler.
    setFrame(Rect(Point{}, scrollView_->contentSize()));
  }
  // Rulers and palettes follow the bounds the new frame shows.
  const Rect before = bounds();
  keepScaleAcrossFrameChange();
  if (bounds() != before)
    postBoundsChanged();
  if (boundsTrackingRect_ != 0)
    removeTrackingRect(boundsTrackingRect_);
  boundsTrackingRect_ = addTrackingRect(bounds(), this, nullptr, false);
  if (overlayWindow_)
    resizeOverlayWindow();
  // Told only now: what is drawn on the overlay for the new frame (the
  // text being edited) would be cleared with the old overlay.
  platform::NotificationCenter::defaultCenter().post(platform::gui::kViewFrameDidChangeNotification,
                                                     static_cast<const platform::gui::View*>(this));
}

void PVGraphicView::keepScaleAcrossFrameChange()
{
  // A new frame (a resized window, bars or rulers taking room) shows more or
  // less of the design at the same magnification. Bounds left as they were
  // would stretch the drawing to the new frame, each axis by its own factor,
  // and screen pixels would no longer be oneScreenPixel high.
  const Size f = frame().size;
  const Size kept{f.width * oneScreenPixel_, f.height * oneScreenPixel_};
  const Rect b = bounds();
  const auto same = [](double a, double c) { return std::abs(a - c) <= 1e-9 * std::abs(c); };
  if (!isUsable(kept.width) || !isUsable(kept.height) || (same(b.width(), kept.width) && same(b.height(), kept.height)))
    return;
  superSetBounds(Rect(b.origin, kept));
  recomputeDerivedValues();
}

void PVGraphicView::setShowRuler(platform::gui::ActionSender*)
{
  if (!overlayViewInPlace_) {
    overlayViewInPlace_ = true;
    resizeOverlayWindow();
  }
  if (hasRulers_) {
    hasRulers_ = false;
    if (scrollView_)
      scrollView_->detachGraphicView();
  } else {
    if (!scrollView_)
      scrollView_ = new PVGraphicScrollView(frame());
    scrollView_->attachGraphicView(*this);
    hasRulers_ = true;
    if (toolEngine_)
      toolEngine_->setLastRulerPoint(Point{-1, -1});
  }
  platform::NotificationCenter::defaultCenter().post(PVWindowNeedsLayout, View::window());
}

// --- Menu actions and validation -------------------------------------------------------------------------

const platform::gui::ActionTable& PVGraphicView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(&View::actionTable(),
                                 {
                                     {"setShowRuler:", ActionTable::member(&PVGraphicView::setShowRuler)},
                                     {"toggleShowPageBounds:", ActionTable::member(&PVGraphicView::toggleShowPageBounds)},
                                     {"setSnapToGrid:", ActionTable::member(&PVGraphicView::setSnapToGrid)},
                                     {"setSnapToPoint:", ActionTable::member(&PVGraphicView::setSnapToPoint)},
                                     {"setSnapToPath:", ActionTable::member(&PVGraphicView::setSnapToPath)},
                                     {"setAlignmentGuides:", ActionTable::member(&PVGraphicView::setAlignmentGuides)},
                                     {"setNewColorway:", ActionTable::member(&PVGraphicView::setNewColorway)},
                                 });
  return table;
}

void PVGraphicView::toggleShowPageBounds(platform::gui::ActionSender*)
{
  showPageBounds_ = !showPageBounds_;
  display();
}

// Choosing an item that shows the switch on turns it off; any other choice
// turns it on.
void PVGraphicView::setSnapToGrid(platform::gui::ActionSender* sender)
{
  if (grid_)
    grid_->setSnapToGrid(!senderShowsOn(sender));
}

void PVGraphicView::setSnapToPoint(platform::gui::ActionSender* sender)
{
  if (toolEngine_)
    toolEngine_->setSnapToPoint(!senderShowsOn(sender));
}

void PVGraphicView::setSnapToPath(platform::gui::ActionSender* sender)
{
  if (toolEngine_)
    toolEngine_->setSnapToPath(!senderShowsOn(sender));
}

void PVGraphicView::setAlignmentGuides(platform::gui::ActionSender* sender)
{
  viewSetAlignmentGuides(!senderShowsOn(sender));
}

void PVGraphicView::viewSetAlignmentGuides(bool on)
{
  if (toolEngine_)
    toolEngine_->setAlignmentGuides(on);
}

void PVGraphicView::setNewColorway(platform::gui::ActionSender* sender)
{
  if (!sender)
    return;
  setColorway(sender->tag() - kPVFirstColorwayTag);
  display();
}

bool PVGraphicView::validateMenuItem(const platform::gui::MenuItem& constItem)
{
  using platform::gui::MenuItemState;
  // Menus validate the items they own, which they hand over as mutable
  // (Menu::validateItem); only the responder interface names them const.
  auto& item = const_cast<platform::gui::MenuItem&>(constItem);
  const auto stateOf = [](bool on) { return on ? MenuItemState::On : MenuItemState::Off; };
  const int tag = item.tag();
  switch (tag) {
  case kPVSnapToGridTag:
    item.setState(stateOf(snapToGrid()));
    return true;
  case kPVShowRulersTag:
    item.setTitle(platform::localized(hasRulers_ ? "Hide Rulers" : "Show Rulers"));
    return true;
  case kPVShowPageBoundsTag:
    item.setTitle(platform::localized(showPageBounds_ ? "Hide Page Bounds" : "Show Page Bounds"));
    return true;
  case kPVSnapToPointTag:
    item.setState(stateOf(snapToPoint()));
    return true;
  case kPVSnapToPathTag:
    item.setState(stateOf(snapToPath()));
    return true;
  case kPVAlignmentGuidesTag:
    item.setState(stateOf(alignmentGuides()));
    return true;
  default:
    break;
  }
  if (tag < kPVFirstColorwayTag || tag > kPVLastColorwayTag)
    return true;
  if (tag == kPVFirstColorwayTag) {
    colorwayMenuImages_.clear();
    if (colorwayManager_)
      for (const platform::Image& image : colorwayManager_->colorwayMenuImages())
        colorwayMenuImages_.push_back(qImageFromImage(image));
  }
  const auto index = static_cast<std::size_t>(tag - kPVFirstColorwayTag);
  item.setImage(QImage());
  if (index < colorwayMenuImages_.size())
    item.setImage(colorwayMenuImages_[index]);
  item.setState(stateOf(tag - kPVFirstColorwayTag == currentColorway_));
  return true;
}

// --- Colorway, placement and the magnifier ------------------------------------------------------------------

void PVGraphicView::setColorway(std::int64_t colorway)
{
  const std::int64_t previous = currentColorway_;
  currentColorway_ = colorway;
  if (colorwayManager_)
    colorwayManager_->setCurrentColorway(colorway);
  post(PVColorwayNumberChanged, {{PVPreviousColorwayKey, previous}});
}

void PVGraphicView::setInRepeatOnOff(bool on)
{
  belowHighlights_.forget();
  if (!on) {
    currentInRepeatType_ = 0;
    placementManager_ = std::make_unique<PVSimplePlacementManager>(this);
    return;
  }
  std::shared_ptr<PVSimpleRepeat> repeat = currentDesign_ ? currentDesign_->repeat(0) : nullptr;
  currentInRepeatType_ = repeat ? repeat->inRepeatType() : 0;
  auto manager = std::make_unique<PVRepeatPlacementManager>(this);
  manager->setSimpleRepeat(repeat);
  placementManager_ = std::move(manager);
}

QImage PVGraphicView::imageFromRect(const Rect& r)
{
  platform::gui::Window* w = window();
  if (!w || !lockFocus())
    return {};
  QImage image = w->imageFromRect(View::convertRectToView(r, nullptr));
  unlockFocus();
  return image;
}
