/*
 * Builds a palette's panel from its interface file and keeps it tied to the active canvas. A
 * palette class's constructor calls loadPalette, which fills paletteContent_ through the outlet
 * table, puts it in a panel and starts the observers. From then on a canvas change passes through
 * setView, which stores the canvas, and then validate, which refreshes what depends on it.
 * Closing, by the menu or the close box, goes through orderOut and leaves the panel in existence.
 */
#include "app/palettes/framework/PVPaletteController.h"

#include "app/palettes/framework/PVActiveCanvasSource.h"
#include "app/palettes/framework/PVPaletteBackgroundView.h"
#include "app/palettes/framework/PVPaletteClasses.h"
#include "canvas/interfaces/PVCanvasTextView.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/windows/View.h"

#include <QApplication>
#include <QWidget>

PVPaletteController::~PVPaletteController()
{
  // The panel is a member and dies after this body, so it lets go of its delegate first and cannot
  // call back into a half-destroyed palette.
  if (panel_)
    panel_->setDelegate(nullptr);
}

void PVPaletteController::loadPalette(const std::string& name)
{
  registerPaletteClasses();
  if (platform::gui::InterfaceLoader::loadInterface(name, *this) && paletteContent_) {
    const QRect size = paletteContent_->geometry();
    const platform::Rect content(0, 0, size.width(), size.height());
    panel_ = std::make_unique<platform::gui::Window>(content, platform::gui::WindowKind::UtilityPanel);
    panel_->setTitle(paletteContent_->windowTitle().toStdString());
    // Shown the first time without a frame saved under its name, the panel
    // finds a place where it covers no other palette.
    auto* background = new PVPaletteBackgroundView(content);
    releaseTopLevelObject(paletteContent_);
    // As its Qt parent the background view now deletes the content. Reparenting also hides a
    // widget, hence the show() below.
    paletteContent_->setParent(background);
    PVPaletteBackgroundView::placeLayout(*paletteContent_, {0, 0});
    paletteContent_->show();
    panel_->setContentView(background);
    panel_->setDelegate(this);
    // The panel takes the keyboard only for a field being typed into.
    panel_->setBecomesKeyOnlyIfNeeded(true);
    becameActive_ = notificationCenter().addObserver(kPVViewBecameActiveView, nullptr, [this](const auto& n) {
      newOwningView(static_cast<const PVActiveCanvas*>(n.object));
    });
    resignedActive_ = notificationCenter().addObserver(kPVViewResignedActiveView, nullptr, [this](const auto& n) {
      owningViewResigned(static_cast<const PVActiveCanvas*>(n.object));
    });
    becameKey_ = notificationCenter().addObserver(platform::gui::kWindowDidBecomeKeyNotification, panel_.get(),
                                                  [this](const auto&) { becameKey(); });
    editingTextChanged_ = notificationCenter().addObserver(PVEditingTextStateChanged, nullptr,
                                                           [this](const auto&) { followUndoManager(); });
    // Runs before the setView below, so an override finds no owning canvas yet.
    awakeFromPalette();
  }
  setView(PVActiveCanvasSource::activeCanvas());
}

platform::gui::View* PVPaletteController::paletteLayoutView() const
{
  return panel_ ? dynamic_cast<platform::gui::View*>(paletteContent_) : nullptr;
}

const platform::gui::InterfaceOwner::OutletTable& PVPaletteController::outletTable() const
{
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"palettePanel", OutletTable::member(&PVPaletteController::paletteContent_)}});
  return table;
}

void PVPaletteController::setView(const PVActiveCanvas* canvas)
{
  owningView_ = PVCanvasReference(canvas);
}

void PVPaletteController::orderFront()
{
  if (!panel_)
    return;
  setView(PVActiveCanvasSource::activeCanvas());
  panel_->orderFront();
  validate();
}

void PVPaletteController::orderOut()
{
  if (!panel_)
    return;
  // A value being typed is committed when its field loses the keyboard.
  QWidget* focus = QApplication::focusWidget();
  // Focus in another window, such as a document, is left alone.
  if (focus && panel_->surface() && panel_->surface()->isAncestorOf(focus))
    focus->clearFocus();
  panel_->makeFirstResponder(nullptr);
  panel_->orderOut();
  if (PVActiveCanvas* canvas = owningView())
    if (platform::gui::Window* window = canvas->canvasWindow())
      window->invalidateCursorRectsForView(nullptr);
}

void PVPaletteController::validate()
{
  // The qualified call bypasses virtual dispatch: an override of followUndoManager does not run
  // from here.
  PVPaletteController::followUndoManager();
}

void PVPaletteController::followUndoManager()
{
  PVActiveCanvas* canvas = owningView();
  undoManager_ = canvas ? canvas->undoManager() : nullptr;
}

bool PVPaletteController::isVisible() const
{
  return panel_ && panel_->isVisible();
}

void PVPaletteController::center()
{
  if (panel_)
    panel_->center();
}

void PVPaletteController::newOwningView(const PVActiveCanvas* canvas)
{
  if (owningView_.is(canvas))
    return;
  setView(canvas);
  validate();
}

void PVPaletteController::owningViewResigned(const PVActiveCanvas* canvas)
{
  // The notices may come in either order. If canvas B became active before A's resignation
  // arrives, B already owns the palette and A's notice must not clear it.
  if (!owningView_.is(canvas))
    return;
  setView(nullptr);
  validate();
}

void PVPaletteController::becameKey()
{
  platform::gui::ColorPanel::shared().setContinuous(true);
}

bool PVPaletteController::windowShouldClose(platform::gui::Window&)
{
  // The refusal keeps the window, so orderFront can show the same panel again.
  orderOut();
  return false;
}
