/*
 * Sets up a scratch view with a playback engine of its own and keeps it looking like the owning
 * canvas. Live strokes reach the view through SampleOwner::acceptNewGraphic(), and the engine's
 * notifications trigger the redraws. validate() empties the picture, takes over the canvas's look,
 * context and tool, and then replays the recorded strokes. If the palette loads without a sample
 * view, no engine is made, so the methods test for both before using them.
 */
#include "app/palettes/brushes/PVBrushSamplePalette.h"

#include "canvas/engine/PVPlaybackToolEngine.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVOverlayWindow.h"
#include "canvas/view/PVSimpleGraphicView.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "platform/gui/windows/Window.h"

#include <QAbstractButton>

namespace {

PVBrushSamplePalette* sharedSample = nullptr;

}  // namespace

PVBrushSamplePalette& PVBrushSamplePalette::sharedPalette()
{
  if (!sharedSample)
    sharedSample = new PVBrushSamplePalette;  // lives as long as the process
  return *sharedSample;
}

bool PVBrushSamplePalette::exists()
{
  return sharedSample != nullptr;
}

PVBrushSamplePalette::PVBrushSamplePalette()
{
  loadPalette("PVBrushSamplePalette");
}

PVBrushSamplePalette::~PVBrushSamplePalette()
{
  // Another sample installed since then is left in place.
  if (PVBrushSample::installed() == this)
    PVBrushSample::install(nullptr);
}

const platform::gui::InterfaceOwner::OutletTable& PVBrushSamplePalette::outletTable() const
{
  using Self = PVBrushSamplePalette;
  static const OutletTable table(&PVPaletteController::outletTable(),
                                 {{"brushSampleView", OutletTable::member(&Self::brushSampleView_)},
                                  {"clearButton", OutletTable::member(&Self::clearButton_)}});
  return table;
}

const platform::gui::ActionTable& PVBrushSamplePalette::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVPaletteController::actionTable(),
      {{"handleClearButton:", ActionTable::member(&PVBrushSamplePalette::handleClearButton)}});
  return table;
}

void PVBrushSamplePalette::awakeFromPalette()
{
  // Returning here also means that the palette never installs itself as the brush sample.
  if (!brushSampleView_)
    return;
  // The engine keeps working through owner_, which is declared before engine_ and is therefore
  // destroyed after it.
  engine_ = std::make_unique<PVPlaybackToolEngine>(&owner_, true, true);
  brushSampleView_->setEventDelegate(engine_.get());
  brushSampleView_->setToolEngine(engine_.get());
  overlayWindow_ = std::make_unique<PVOverlayWindow>(*brushSampleView_);
  // Needs the overlay window made just above, whose content view receives the tools' temporary
  // graphics.
  engine_->setOverlayView(overlayWindow_->contentFlippableView());
  auto& center = notificationCenter();
  // One redraw after a replay, and one after each stroke painted live.
  playbackCompleted_ =
      center.addObserver(PVPlaybackToolEnginePlaybackCompleted, engine_.get(), [this](const auto&) { redrawSample(); });
  // Observes this engine alone, so strokes in other playback engines cause no redraw. The overlay
  // is emptied first, or the temporary graphics would remain above the finished stroke.
  mouseUp_ = center.addObserver(PVPlaybackToolEngineMouseUp, engine_.get(), [this](const auto&) {
    if (overlayWindow_)
      overlayWindow_->clearContent();
    redrawSample();
  });
  // The strokes follow the colorway the canvas shows and its colours' edits.
  const auto followColorway = [this](const auto&) { colorwayChanged(); };
  colorwayNumberChanged_ = center.addObserver(PVColorwayNumberChanged, nullptr, followColorway);
  colorwayColorChanged_ = center.addObserver(PVColorwayColorChanged, nullptr, followColorway);
  palettePanel()->setFrameAutosaveName("PVBrushSamplePalette");
  // The tag is kept so that SampleTracker can tell its own rectangle from others.
  trackingRectTag_ = brushSampleView_->addTrackingRect(brushSampleView_->bounds(), &tracker_, nullptr, false);
  PVBrushSample::install(this);
}

void PVBrushSamplePalette::SampleTracker::mouseEntered(platform::gui::Event& e)
{
  // Zero is the tag's value before the rectangle is added, so without the first test an event
  // numbered 0 would match it.
  if (e.trackingNumber == 0 || e.trackingNumber != palette_.trackingRectTag_)
    return;
  if (platform::gui::Window* panel = palette_.palettePanel())
    panel->makeKeyWindow();
  PVCursors::brushCursor().set();
}

// Callers must have checked that the sample view exists.
void PVBrushSamplePalette::takeCanvasLook(const PVActiveCanvas& canvas)
{
  brushSampleView_->setBackgroundColor(canvas.backgroundColor());
  brushSampleView_->setColorwayManager(canvas.colorwayManager());
  brushSampleView_->setCurrentColorway(canvas.currentColorway());
}

void PVBrushSamplePalette::colorwayChanged()
{
  const PVActiveCanvas* canvas = owningView();
  if (!brushSampleView_ || !canvas)
    return;
  // The look is taken over even while the palette is hidden; only the redraw is saved. The strokes
  // are not replayed here.
  takeCanvasLook(*canvas);
  if (isVisible())
    redrawSample();
}

void PVBrushSamplePalette::redrawSample()
{
  if (brushSampleView_)
    brushSampleView_->display();
}

// Does nothing beyond the base class's part until setShouldValidate(true), as replays start
// switched off.
void PVBrushSamplePalette::validate()
{
  PVPaletteController::validate();
  PVActiveCanvas* canvas = owningView();
  if (!engine_ || !brushSampleView_ || !canvas || !shouldValidate_)
    return;
  // Emptied before the replay, or the replayed strokes would pile up on those of the last one.
  brushSampleView_->clearDisplayList();
  takeCanvasLook(*canvas);
  // Live strokes paint with the same context and tool from now on; a tool
  // that is no brush tool leaves the last brush tool in place.
  engine_->setToolContext(canvas->toolContext());
  // The tool is set after the context and before playback(), so the replay already uses both.
  // Without a tool engine the previous tool stays.
  if (PVActiveToolEngine* tools = canvas->activeToolEngine())
    engine_->setTool(static_cast<std::uint64_t>(tools->currentToolType()));
  engine_->playback();
  redrawSample();
}

void PVBrushSamplePalette::orderOut()
{
  PVPaletteController::orderOut();
  // Posted with the panel as its object, the same pointer orderedOutObject() hands out, so
  // observers can tell this palette by it.
  notificationCenter().post(PVBrushSampleOrderedOut, palettePanel());
}

void PVBrushSamplePalette::handleClearButton(platform::gui::ActionSender*)
{
  if (!brushSampleView_ || !engine_)
    return;
  brushSampleView_->clearDisplayList();
  // Emptying the view alone would not last: the next validate() would replay the recorded strokes
  // into it.
  engine_->clearEvents();
  redrawSample();
}

// --- The sample view as the tools' owner ------------------------------------------------------

double PVBrushSamplePalette::SampleOwner::oneScreenPixel() const
{
  // View units per unit of frame width: bounds 200 wide in a frame 400 wide give 0.5. A missing
  // view or a frame without width gives 1, which also avoids dividing by zero.
  const PVSimpleGraphicView* view = palette_.brushSampleView_;
  return view && view->frame().size.width > 0 ? view->bounds().size.width / view->frame().size.width : 1;
}

// Without a sample view the rectangle comes back unconverted, and the point conversions below do
// the same.
platform::Rect PVBrushSamplePalette::SampleOwner::convertRectToView(const platform::Rect& r,
                                                                    const platform::gui::View* view) const
{
  const PVSimpleGraphicView* sample = palette_.brushSampleView_;
  return sample ? sample->convertRectToView(r, view) : r;
}

platform::Point PVBrushSamplePalette::SampleOwner::convertPointFromView(platform::Point p,
                                                                        const platform::gui::View* view) const
{
  const PVSimpleGraphicView* sample = palette_.brushSampleView_;
  return sample ? sample->convertPointFromView(p, view) : p;
}

platform::Point PVBrushSamplePalette::SampleOwner::convertPointToView(platform::Point p,
                                                                      const platform::gui::View* view) const
{
  const PVSimpleGraphicView* sample = palette_.brushSampleView_;
  return sample ? sample->convertPointToView(p, view) : p;
}

platform::Rect PVBrushSamplePalette::SampleOwner::bounds() const
{
  const PVSimpleGraphicView* sample = palette_.brushSampleView_;
  return sample ? sample->bounds() : platform::Rect();
}

// This is where finished graphics enter the picture; a null graphic is dropped.
void PVBrushSamplePalette::SampleOwner::acceptNewGraphic(std::shared_ptr<PVGraphic> graphic)
{
  if (palette_.brushSampleView_ && graphic)
    palette_.brushSampleView_->acceptNewGraphic(std::move(graphic));
}

// Null until awakeFromPalette() has made the engine.
PVToolDriver* PVBrushSamplePalette::SampleOwner::toolEngine() const
{
  return palette_.engine_.get();
}
