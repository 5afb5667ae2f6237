/*
 * Connects the bar's buttons and magnification box to the active canvas, and writes the canvas's
 * state back into them. There are two sets of controls, one per layout, filled by outlet name;
 * controls() picks the set on show. A click reaches its handler through the action table, and the
 * handler asks owningView() for the canvas afresh rather than keeping a pointer. Zoom and tool
 * changes come back as notifications that run validate(), so the zoom and tool handlers don't
 * refresh the controls themselves.
 */
#include "app/palettes/bars/PVViewPalette.h"

#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/view/PVMagnificationText.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/ProgressIndicator.h"
#include "platform/runtime/UndoManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Set by sharedPalette() alone: a palette constructed directly does not make exists() true.
PVViewPalette* sharedViewPalette = nullptr;

// Accepts null, since an outlet stays null when its layout has no such control or the object was
// of another type.
void enable(QWidget* widget, bool enabled)
{
  if (widget)
    widget->setEnabled(enabled);
}

}  // namespace

PVViewPalette& PVViewPalette::sharedPalette()
{
  // Built on the first call. Callers that only want to know whether the palette is there use
  // exists(), which does not build it.
  if (!sharedViewPalette)
    sharedViewPalette = new PVViewPalette;  // lives as long as the process
  return *sharedViewPalette;
}

bool PVViewPalette::exists()
{
  return sharedViewPalette != nullptr;
}

PVViewPalette::PVViewPalette()
{
  // The bar is loaded before the observers are added and before validate() runs, because
  // validate() works on the controls the outlets point to.
  loadBar("PVViewPalette");
  // Both revalidate: the magnification shown follows every zoom of any
  // canvas, the tool buttons every tool switch.
  boundsChanged_ =
      notificationCenter().addObserver(kPVGraphicViewBoundsChanged, nullptr, [this](const auto&) { validate(); });
  toolChanged_ =
      notificationCenter().addObserver(kPVToolEngineToolDidChange, nullptr, [this](const auto&) { validate(); });
  // Brings the controls into step with the present canvas, as no notification need arrive until
  // something changes.
  validate();
}

PVViewPalette::~PVViewPalette()
{
  // The wheels are members of this object, so a pointer to one left in the context would dangle.
  // It is cleared only when it is one of these two; a wheel set by someone else stays.
  if (PVActiveCanvas* canvas = owningView())
    if (PVToolContext* context = canvas->toolContext())
      if (context->progressWheel() == &undockedWheel_ || context->progressWheel() == &dockedWheel_)
        context->setProgressWheel(nullptr);
}

// An outlet of one layout's set of controls; the undocked layout's names
// are plain, the docked layout's end in "2".
#define OUTLET(docked, name)                                                                                           \
  [](InterfaceOwner& self, QObject* object) {                                                                          \
    auto& set = static_cast<PVViewPalette&>(self).controlsOf(docked);                                                  \
    set.name = dynamic_cast<std::remove_reference_t<decltype(*set.name)>*>(object);                                    \
  }

const platform::gui::InterfaceOwner::OutletTable& PVViewPalette::outletTable() const
{
  // Built once and chained to the base class's table. Each setter picks the layout's set through
  // controlsOf() and casts the object to the member's type, so an object of the wrong type is
  // stored as null, which the code using these controls checks for.
  static const OutletTable table(&PVPaletteBarController::outletTable(),
                                 {
                                     {"undoRedoButtonMatrix", OUTLET(false, undoRedoButtonMatrix)},
                                     {"undoRedoButtonMatrix2", OUTLET(true, undoRedoButtonMatrix)},
                                     {"scrollButtonMatrix", OUTLET(false, scrollButtonMatrix)},
                                     {"scrollButtonMatrix2", OUTLET(true, scrollButtonMatrix)},
                                     {"zoomButtonMatrix", OUTLET(false, zoomButtonMatrix)},
                                     {"zoomButtonMatrix2", OUTLET(true, zoomButtonMatrix)},
                                     {"toolButtonMatrix", OUTLET(false, toolButtonMatrix)},
                                     {"toolButtonMatrix2", OUTLET(true, toolButtonMatrix)},
                                     {"homeButton", OUTLET(false, homeButton)},
                                     {"homeButton2", OUTLET(true, homeButton)},
                                     {"fitToViewButton", OUTLET(false, fitToViewButton)},
                                     {"fitToViewButton2", OUTLET(true, fitToViewButton)},
                                     {"magificationComboBox", OUTLET(false, magificationComboBox)},
                                     {"magificationComboBox2", OUTLET(true, magificationComboBox)},
                                     {"progressWheel", OUTLET(false, progressWheel)},
                                     {"progressWheel2", OUTLET(true, progressWheel)},
                                     {"colorwaysAndRepeatMatrix", OUTLET(false, colorwaysAndRepeatMatrix)},
                                     {"colorwaysAndRepeatMatrix2", OUTLET(true, colorwaysAndRepeatMatrix)},
                                 });
  return table;
}

#undef OUTLET

const platform::gui::ActionTable& PVViewPalette::actionTable() const
{
  using platform::gui::ActionTable;
  // Chained to the base class's table like the outlets. The names, trailing colon and spelling
  // included, are the keys under which the handlers are found, so they can't be changed on this
  // side alone.
  static const ActionTable table(
      &PVPaletteBarController::actionTable(),
      {{"handleMagificationComboBox:", ActionTable::member(&PVViewPalette::handleMagificationComboBox)},
       {"handleScrollButtons:", ActionTable::member(&PVViewPalette::handleScrollButtons)},
       {"handleZoomButtons:", ActionTable::member(&PVViewPalette::handleZoomButtons)},
       {"handleHomeButton:", ActionTable::member(&PVViewPalette::handleHomeButton)},
       {"handleFitToViewButton:", ActionTable::member(&PVViewPalette::handleFitToViewButton)},
       {"handleUndoRedoButtons:", ActionTable::member(&PVViewPalette::handleUndoRedoButtons)},
       {"handleToolButtons:", ActionTable::member(&PVViewPalette::handleToolButtons)},
       {"handleColorwaysAndRepeatMatrix:", ActionTable::member(&PVViewPalette::handleColorwaysAndRepeatMatrix)}});
  return table;
}

void PVViewPalette::awakeFromBar()
{
  // Both layouts start at the text for magnification 1, whichever is on show. The wheels are tied
  // to their indicators here because the outlets are filled by now.
  for (const Controls* set : {&undockedControls_, &dockedControls_})
    if (set->magificationComboBox)
      set->magificationComboBox->setEditText(QString::fromStdString(magnificationText(1)));
  undockedWheel_.setWheel(undockedControls_.progressWheel);
  dockedWheel_.setWheel(dockedControls_.progressWheel);
}

// --- Magnification ---------------------------------------------------------------

std::optional<double> PVViewPalette::parseMagnification(const std::string& text)
{
  return PVMagnificationText::parse(text);
}

std::string PVViewPalette::magnificationText(double magnification)
{
  return PVMagnificationText::format(magnification);
}

void PVViewPalette::handleMagificationComboBox(platform::gui::ActionSender*)
{
  PVActiveCanvas* canvas = owningView();
  QComboBox* box = controls().magificationComboBox;
  if (canvas && box) {
    // The typed text is an absolute percentage but the canvas zooms by a relative factor, so the
    // current magnification goes in as well: typing 200 while the canvas stands at 0.5 calls for a
    // factor of 4.
    if (const auto factor = PVMagnificationText::zoomFactor(box->currentText().toStdString(), canvas->magnification()))
      canvas->zoomViewByFactor(*factor, true);
  }
  // Runs after refused text too, which replaces it in the box with the actual magnification.
  validate();
}

// --- Moving the view -----------------------------------------------------------------

void PVViewPalette::handleScrollButtons(platform::gui::ActionSender* sender)
{
  PVActiveCanvas* canvas = owningView();
  if (!canvas || !sender)
    return;
  // The step is taken from the bounds, not the frame, so it is a quarter of what is visible at any
  // zoom. With bounds of 800 by 600, tag 0 gives an offset of (200, 0) and tag 3 gives (0, 150).
  const platform::Rect b = canvas->bounds();
  platform::Point offset;
  // The cast is unchecked here and in the other handlers: whatever is wired to these actions must
  // be a Control.
  switch (static_cast<platform::gui::Control*>(sender)->selectedTag()) {
  case 0:
    offset = {0.25 * b.width(), 0};
    break;
  case 1:
    offset = {-0.25 * b.width(), 0};
    break;
  case 2:
    offset = {0, -0.25 * b.height()};
    break;
  case 3:
    offset = {0, 0.25 * b.height()};
    break;
  // An unknown tag neither scrolls nor moves the keyboard focus.
  default:
    return;
  }
  canvas->scrollByOffset(offset, 1, b.origin);
  // Makes the panel itself first responder, taking the keyboard focus from the control that had
  // it.
  if (paletteBarPanel())
    paletteBarPanel()->makeFirstResponder(paletteBarPanel());
}

void PVViewPalette::handleZoomButtons(platform::gui::ActionSender* sender)
{
  PVActiveCanvas* canvas = owningView();
  if (!canvas || !sender)
    return;
  const int tag = static_cast<platform::gui::Control*>(sender)->selectedTag();
  // The two factors are reciprocal (1.25 * 0.8 = 1), so zooming in and then out returns to the
  // same magnification. Any tag other than 0 zooms out.
  canvas->zoomViewByFactor(tag == 0 ? 1.25 : 0.8, true);
}

void PVViewPalette::handleHomeButton(platform::gui::ActionSender*)
{
  PVActiveCanvas* canvas = owningView();
  if (!canvas)
    return;
  const platform::Rect f = canvas->frame();
  const double dpi = PVSettingsHub::shared().screenDPI();
  // Real size means that 72 canvas units fill one inch of screen. A frame 960 pixels wide at 96
  // dpi is 10 inches, so it is made to show 960 * 72 / 96 = 720 units, starting at the origin.
  canvas->zoomViewToBounds(platform::Rect(0, 0, f.width() * 72 / dpi, f.height() * 72 / dpi), true, canvas->bounds());
}

void PVViewPalette::handleFitToViewButton(platform::gui::ActionSender*)
{
  PVActiveCanvas* canvas = owningView();
  if (!canvas)
    return;
  platform::Rect target;
  // With the page shown, the page is what gets fitted, otherwise the design's bounding box.
  // Dividing by the print scale turns paper size into canvas units: paper 600 wide printed at 0.5
  // covers 1200 units.
  if (canvas->showPageBounds()) {
    const platform::Size paper = canvas->paperSize();
    const double s = canvas->printScalingFactor();
    if (!(s > 0))
      return;
    target = platform::Rect(0, 0, paper.width / s, paper.height / s);
  } else {
    const std::optional<platform::Rect> box = canvas->designBoundingBox();
    if (!box)
      return;
    target = *box;
  }
  const platform::Rect f = canvas->frame();
  // Guards the divisions below. Written as negated comparisons, the tests turn away NaN as well as
  // zero and negative sizes.
  if (!(target.width() > 0) || !(target.height() > 0) || !(f.width() > 0) || !(f.height() > 0))
    return;
  // The side that fills the view first gets the margin, and the other follows from the view's
  // ratio. A 400 by 100 target in an 800 by 400 frame has a = 4 and v = 2, so the size becomes 440
  // by 220.
  const double a = target.width() / target.height();
  const double v = f.width() / f.height();
  // A margin of a tenth, at the view's aspect ratio.
  const platform::Size size = a > v ? platform::Size{1.1 * target.width(), 1.1 * target.width() / v}
                                    : platform::Size{v * 1.1 * target.height(), 1.1 * target.height()};
  // Centres the target by putting half the surplus on each side: in the same example the origin
  // lies 20 left of and 60 below the target's minimum corner.
  const platform::Point origin{target.minX() - (size.width - target.width()) * 0.5,
                               target.minY() - (size.height - target.height()) * 0.5};
  canvas->zoomViewToBounds(platform::Rect(origin, size), true, canvas->bounds());
}

void PVViewPalette::handleUndoRedoButtons(platform::gui::ActionSender* sender)
{
  PVActiveCanvas* canvas = owningView();
  platform::UndoManager* viewUndo = canvas ? canvas->viewUndoManager() : nullptr;
  if (viewUndo && sender) {
    if (static_cast<platform::gui::Control*>(sender)->selectedTag() == 0)
      viewUndo->undo();
    else
      viewUndo->redo();
  }
  // An undo can make a redo possible and the other way round, so both buttons are set again, along
  // with the magnification.
  validateUndoRedo();
}

void PVViewPalette::handleToolButtons(platform::gui::ActionSender* sender)
{
  PVActiveCanvas* canvas = owningView();
  PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
  if (!engine || !sender)
    return;
  // The tags are those validateToolButtons() uses, 0 for zoom and 1 for hand; another tag leaves
  // the tool alone. The buttons follow through the tool change observer.
  const int tag = static_cast<platform::gui::Control*>(sender)->selectedTag();
  if (tag == 1)
    engine->setTool(PVActiveToolEngine::kHandTool);
  else if (tag == 0)
    engine->setTool(PVActiveToolEngine::kZoomTool);
}

// --- Validation --------------------------------------------------------------------------

void PVViewPalette::validate()
{
  PVPaletteBarController::validate();
  PVActiveCanvas* canvas = owningView();
  const bool on = canvas != nullptr;
  const Controls& c = controls();
  enable(c.magificationComboBox, on);
  enable(c.scrollButtonMatrix, on);
  enable(c.zoomButtonMatrix, on);
  enable(c.homeButton, on);
  enable(c.fitToViewButton, on);
  enable(c.toolButtonMatrix, on);
  // Lending the wheel at each validation also moves it to the other layout's wheel once undocked()
  // has changed, since wheelOnShow() goes by that.
  if (canvas)
    if (PVToolContext* context = canvas->toolContext())
      context->setProgressWheel(&wheelOnShow());
  // Runs without a canvas too, to disable undo and redo and to put the box back to magnification
  // 1.
  validateUndoRedo();
  if (canvas)
    validateToolButtons();
}

void PVViewPalette::validateUndoRedo()
{
  PVActiveCanvas* canvas = owningView();
  platform::UndoManager* viewUndo = canvas ? canvas->viewUndoManager() : nullptr;
  const Controls& c = controls();
  if (c.undoRedoButtonMatrix) {
    // A missing canvas or undo manager makes the condition false, so the button is disabled rather
    // than left as it was.
    if (QAbstractButton* undo = c.undoRedoButtonMatrix->cellWithTag(0))
      undo->setEnabled(viewUndo && viewUndo->canUndo());
    if (QAbstractButton* redo = c.undoRedoButtonMatrix->cellWithTag(1))
      redo->setEnabled(viewUndo && viewUndo->canRedo());
  }
  if (c.magificationComboBox)
    c.magificationComboBox->setEditText(
        QString::fromStdString(magnificationText(canvas ? canvas->magnification() : 1)));
}

void PVViewPalette::validateToolButtons()
{
  PVActiveCanvas* canvas = owningView();
  PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
  const Controls& c = controls();
  // Without an engine there is no current tool to show, and the buttons keep their last look.
  if (!engine || !c.toolButtonMatrix)
    return;
  const std::int64_t current = engine->currentToolType();
  // Both buttons are set each time, so the one for the previous tool goes out; with any third tool
  // neither is shown as current.
  showToolButton(c.toolButtonMatrix->cellWithTag(0), current == PVActiveToolEngine::kZoomTool);
  showToolButton(c.toolButtonMatrix->cellWithTag(1), current == PVActiveToolEngine::kHandTool);
}
