/*
 * Runs the brush box: it wires the buttons and the colour well, keeps them in step with the owning
 * canvas and its tool context, and turns clicks into changes of that context. The manager pushes
 * brushes in through setBrushAtIndex(); a click reads the brush back from the manager by the
 * button's tag, not from the button. Changes of the context come back as notifications that run
 * validate(), so the well follows the fill colour wherever it was changed. Buttons may be missing
 * from the loaded palette, which is why the loops test each one.
 */
#include "app/palettes/brushes/PVBrushPaletteController.h"

#include "app/palettes/brushes/PVBrushButton.h"
#include "app/palettes/brushes/PVBrushManager.h"
#include "canvas/engine/PVTool.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "model/PVDesign.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "platform/gui/controls/widgets/ColorWell.h"

namespace {

PVBrushPaletteController* sharedBrushBox = nullptr;

}  // namespace

PVBrushPaletteController& PVBrushPaletteController::sharedPalette()
{
  if (!sharedBrushBox)
    sharedBrushBox = new PVBrushPaletteController;  // lives as long as the process
  return *sharedBrushBox;
}

// Lets callers ask without creating the palette, which sharedPalette() would do.
bool PVBrushPaletteController::exists()
{
  return sharedBrushBox != nullptr;
}

PVBrushPaletteController::PVBrushPaletteController()
{
  loadPalette("PVBrushPaletteController");
}

// Each setter carries its own slot number, so one function serves the whole row of outlets. An
// object that is no PVBrushButton leaves the slot null.
platform::gui::InterfaceOwner::OutletTable::Setter PVBrushPaletteController::buttonOutlet(std::size_t slot)
{
  return [slot](InterfaceOwner& self, QObject* object) {
    static_cast<PVBrushPaletteController&>(self).brushButtons_[slot] = dynamic_cast<PVBrushButton*>(object);
  };
}

const platform::gui::InterfaceOwner::OutletTable& PVBrushPaletteController::outletTable() const
{
  using Self = PVBrushPaletteController;
  static const OutletTable table(&PVPaletteController::outletTable(),
                                 {{"brushButton0", buttonOutlet(0)},
                                  {"brushButton1", buttonOutlet(1)},
                                  {"brushButton2", buttonOutlet(2)},
                                  {"brushButton3", buttonOutlet(3)},
                                  {"brushButton4", buttonOutlet(4)},
                                  {"brushButton5", buttonOutlet(5)},
                                  {"brushButton6", buttonOutlet(6)},
                                  {"brushButton7", buttonOutlet(7)},
                                  {"brushButton8", buttonOutlet(8)},
                                  {"brushButton9", buttonOutlet(9)},
                                  {"brushButton10", buttonOutlet(10)},
                                  {"brushButton11", buttonOutlet(11)},
                                  {"colorWell", OutletTable::member(&Self::colorWell_)}});
  return table;
}

const platform::gui::ActionTable& PVBrushPaletteController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVBrushPaletteController;
  static const ActionTable table(&PVPaletteController::actionTable(),
                                 {{"handleBrushButtons:", ActionTable::member(&Self::handleBrushButtons)},
                                  {"handleColorWell:", ActionTable::member(&Self::handleColorWell)}});
  return table;
}

void PVBrushPaletteController::awakeFromPalette()
{
  for (PVBrushButton* button : brushButtons_)
    if (button)
      button->awakeFromNib();
  // Any design's background: the box follows whichever document is active.
  backgroundObserver_ = notificationCenter().addObserver(PVBackgroundColorChanged, nullptr, [this](const auto&) {
    // The colour is read from the owning canvas, not from the sender, so a change in another
    // design merely makes the images anew on the same colour.
    if (PVActiveCanvas* canvas = owningView())
      resetButtonsWithBackgroundColor(canvas->backgroundColor());
  });
  palettePanel()->setFrameAutosaveName("PVBrushPaletteController");
  // Puts the controls into their proper state right after loading; without an owning canvas they
  // start disabled.
  validate();
}

PVToolContext* PVBrushPaletteController::toolContext() const
{
  PVActiveCanvas* canvas = owningView();
  return canvas ? canvas->toolContext() : nullptr;
}

// Watches one tool context at a time. The same context again changes nothing, and null puts an
// empty token in place of the old observation, so that a context set later is observed afresh.
void PVBrushPaletteController::observeToolContext(const PVToolContext* context)
{
  if (context == observedContext_)
    return;
  observedContext_ = context;
  toolContextObserver_ =
      context ? notificationCenter().addObserver(PVToolContextChanged, context, [this](const auto&) { validate(); })
              : platform::ObserverToken();
}

void PVBrushPaletteController::setView(const PVActiveCanvas* canvas)
{
  // The base class is told first because toolContext() looks the context up through owningView().
  PVPaletteController::setView(canvas);
  observeToolContext(toolContext());
}

void PVBrushPaletteController::owningViewResigned(const PVActiveCanvas* canvas)
{
  // Compared before the base class handles the resignation, while the owning view can still be
  // matched. A canvas that does not own the palette leaves the observation alone.
  if (owningView() && owningView() == canvas)
    observeToolContext(nullptr);
  PVPaletteController::owningViewResigned(canvas);
}

// Also runs whenever the observed tool context reports a change. Without a context the well keeps
// the colour it last showed.
void PVBrushPaletteController::validate()
{
  PVPaletteController::validate();
  const bool enabled = owningView() != nullptr;
  for (PVBrushButton* button : brushButtons_)
    if (button) {
      button->setEnabled(enabled);
      button->setNeedsDisplay(true);
    }
  if (colorWell_) {
    colorWell_->setEnabled(enabled);
    if (PVToolContext* context = toolContext())
      colorWell_->setColor(context->fillColor());
  }
}

// Null detaches the buttons as well, which the manager's destructor relies on.
void PVBrushPaletteController::setBrushManager(PVBrushManager* manager)
{
  brushManager_ = manager;
  for (PVBrushButton* button : brushButtons_)
    if (button)
      button->setBrushManager(manager);
}

void PVBrushPaletteController::setBrushAtIndex(std::size_t index, std::shared_ptr<PVBrush> brush)
{
  if (index >= kButtonCount || !brushButtons_[index])
    return;
  brushButtons_[index]->setBrush(std::move(brush));
  // Comes after setBrush() so that the images are reset with the new brush in place.
  brushButtons_[index]->resetImages();
}

PVBrushButton* PVBrushPaletteController::firstEmptyBrushButton() const
{
  // A slot whose button is missing is passed over, not reported as empty.
  for (PVBrushButton* button : brushButtons_)
    if (button && !button->brush())
      return button;
  return nullptr;
}

void PVBrushPaletteController::resetButtonsWithBackgroundColor(const std::optional<platform::Color>& color)
{
  for (PVBrushButton* button : brushButtons_)
    if (button) {
      button->setBackgroundColor(color);
      button->resetImages();
    }
}

void PVBrushPaletteController::handleBrushButtons(platform::gui::ActionSender* sender)
{
  PVActiveCanvas* canvas = owningView();
  PVToolContext* context = toolContext();
  if (!sender || !canvas || !context || !brushManager_)
    return;
  // The tag is the slot index. A negative tag needs no test of its own: -1 becomes the largest
  // size_t, which is past the last slot, so getBrushAtIndex() returns nothing and the click ends
  // below.
  const std::shared_ptr<PVBrush> slotBrush = brushManager_->getBrushAtIndex(static_cast<std::size_t>(sender->tag()));
  if (!slotBrush)
    return;
  const std::int64_t type = slotBrush->brushType();
  // The current brush is a copy: editing it leaves the slot as it was.
  std::shared_ptr<PVBrush> current = slotBrush->copyMe();
  context->setCurrentBrush(current);
  // The context's fill colour replaces the colour the copy brought along from the slot.
  current->setBrushColor(context->fillColor());
  // A brush of a type no tool paints keeps the tool the user had.
  if (PVActiveToolEngine* engine = canvas->activeToolEngine())
    if (const std::int64_t tool = PVActiveToolEngine::toolForBrushType(type))
      engine->setTool(tool);
  // Both notifications go out last, so observers find the new brush, its colour and the tool
  // already set.
  const PVActiveCanvas* object = canvas;
  notificationCenter().post(PVCurrentBrushDidChange, object);
  notificationCenter().post(PVBrushUISettingsChanged, object);
}

void PVBrushPaletteController::handleColorWell(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !colorWell_)
    return;
  // The well may have no colour to give; then brush and fill colour stay as they are.
  const std::optional<platform::Color> color = colorWell_->color();
  if (!color)
    return;
  // The fill colour is set even without a current brush, and the next brush picked from a slot
  // takes it over.
  if (const std::shared_ptr<PVBrush>& brush = context->currentBrush())
    brush->setBrushColor(*color);
  context->setFillColor(*color);
}
