/*
 * Runs one palette bar: loads its two layouts into a single window, shows one of them at a time,
 * and ties the bar to the active canvas. loadBar() has to succeed first, since without a panel the
 * showing, hiding and layout methods do nothing. Canvas notifications change the owning view and
 * then validate, which hands the canvas's undo manager to the panel. The panel calls back when it
 * docks or undocks, and those calls swap the layout and write the settings that loadBar() reads at
 * the next start.
 */
#include "app/palettes/bars/PVPaletteBarController.h"

#include "app/palettes/framework/PVActiveCanvasSource.h"
#include "app/palettes/framework/PVPaletteBackgroundView.h"
#include "app/palettes/framework/PVPaletteClasses.h"
#include "app/palettes/bars/PVPassFirstMouseToWindowView.h"
#include "canvas/interfaces/PVCanvasTextView.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/system/UserDefaults.h"

#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {

platform::UserDefaults& defaults()
{
  return platform::UserDefaults::standardUserDefaults();
}

// A stored value of another kind (a damaged setting) reads as no, not as
// the registered yes.
bool storedFlag(const std::string& key)
{
  // A missing value passes this test and goes on to boolForKey(), which can then answer with the
  // registered default.
  const std::optional<platform::UserDefaults::Value> value = defaults().objectForKey(key);
  if (value && !std::holds_alternative<bool>(*value) && !std::holds_alternative<std::int64_t>(*value) &&
      !std::holds_alternative<double>(*value))
    return false;
  return defaults().boolForKey(key);
}

}  // namespace

PVPaletteBarController::~PVPaletteBarController()
{
  // The panel holds plain pointers back to this controller, so they are cleared before the
  // controller goes away.
  if (paletteBarPanel_) {
    paletteBarPanel_->setDelegate(nullptr);
    paletteBarPanel_->setOwner(nullptr);
  }
}

const platform::gui::InterfaceOwner::OutletTable& PVPaletteBarController::outletTable() const
{
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"dockedView", OutletTable::member(&PVPaletteBarController::dockedView_)},
                                  {"undockedView", OutletTable::member(&PVPaletteBarController::undockedView_)}});
  return table;
}

void PVPaletteBarController::loadBar(const std::string& name)
{
  name_ = name;
  const platform::Rect content(platform::Point{}, kBarSize);
  auto window = std::make_unique<PVDockableBorderlessKeyWindow>(content);
  window->setHidesOnDeactivate(false);
  window->setContentView(new PVPassFirstMouseToWindowView(content, *window));
  registerPaletteClasses();
  // The window becomes the panel only when the interface loads and both layouts are connected.
  // Otherwise it is dropped at the end of this method.
  if (platform::gui::InterfaceLoader::loadInterface(name, *this) && dockedView_ && undockedView_) {
    paletteBarPanel_ = std::move(window);
    for (QWidget* layout : {dockedView_, undockedView_}) {
      // The loader's claim on the layout is given up before the content view becomes its parent
      // and owner. Changing a widget's parent hides it, hence the show() that follows.
      releaseTopLevelObject(layout);
      layout->setParent(paletteBarPanel_->contentView());
      layout->show();
    }
    switchToUndockedView({}, true);
    paletteBarPanel_->setDelegate(this);
    paletteBarPanel_->setOwner(this);

    paletteBarPanel_->setHidesOnDeactivate(true);
    paletteBarPanel_->setFrameAutosaveName(name_);
    // The keys are the bar's name plus a suffix, the same ones setShouldDockDefault() writes.
    paletteBarPanel_->setShouldDock(storedFlag(name_ + " shouldDock"));
    // A damaged side reads as first.
    const std::int64_t side = defaults().integerForKey(name_ + " dockingSidePreference");
    paletteBarPanel_->setDockingSidePreference(side == 1 ? 1 : 0);
    undocked_ = true;
    paletteBarPanel_->setFloatingLevel(!paletteBarPanel_->shouldDock());

    becameActive_ = notificationCenter().addObserver(kPVViewBecameActiveView, nullptr, [this](const auto& n) {
      newOwningView(static_cast<const PVActiveCanvas*>(n.object));
    });
    resignedActive_ = notificationCenter().addObserver(kPVViewResignedActiveView, nullptr, [this](const auto& n) {
      owningViewResigned(static_cast<const PVActiveCanvas*>(n.object));
    });
    editingTextChanged_ = notificationCenter().addObserver(PVEditingTextStateChanged, nullptr,
                                                           [this](const auto&) { followUndoManager(); });
    awakeFromBar();
  }
  // This only records the canvas. The panel gets the undo manager when validate() next runs, at
  // the latest in orderFront().
  setView(PVActiveCanvasSource::activeCanvas());
}

void PVPaletteBarController::setView(const PVActiveCanvas* canvas)
{
  owningView_ = PVCanvasReference(canvas);
}

void PVPaletteBarController::orderFront()
{
  if (!paletteBarPanel_)
    return;
  validate();
  // A docked bar shows in its row; its own window stays hidden.
  if (!paletteBarPanel_->isDocked())
    paletteBarPanel_->orderFront();
  PVActiveCanvas* canvas = owningView();
  if (!canvas)
    return;
  // dock() finds its host through the mother window, so this has to come first. With no canvas the
  // method has already returned and an undocked bar simply floats.
  paletteBarPanel_->setMotherWindow(canvas->canvasWindow());
  if (paletteBarPanel_->shouldDock()) {
    paletteBarPanel_->dock();
    notificationCenter().post(kPVWindowNeedsLayout, canvas->canvasWindow());
  }
}

void PVPaletteBarController::orderOut()
{
  if (!paletteBarPanel_)
    return;
  // Read before undockWhere(), which clears the flag. Only a bar that was in the row leaves a gap
  // to lay out again.
  const bool wasDocked = paletteBarPanel_->isDocked();
  paletteBarPanel_->undockWhere(PVDockableBar::UndockPlace::OffScreen, {});
  paletteBarPanel_->orderOut();
  PVActiveCanvas* canvas = owningView();
  platform::gui::Window* window = canvas ? canvas->canvasWindow() : nullptr;
  if (wasDocked && window)
    notificationCenter().post(kPVWindowNeedsLayout, window);
  // Hiding the bar hands the keyboard back to the document window.
  if (window)
    window->makeKeyWindow();
}

void PVPaletteBarController::validate()
{
  followUndoManager();
}

void PVPaletteBarController::followUndoManager()
{
  PVActiveCanvas* canvas = owningView();
  undoManager_ = canvas ? canvas->undoManager() : nullptr;
  // Undo typed in a bar acts on the document.
  if (paletteBarPanel_)
    paletteBarPanel_->setDocument(nullptr, undoManager_);
}

bool PVPaletteBarController::isVisible() const
{
  return paletteBarPanel_ && paletteBarPanel_->isVisible();
}

void PVPaletteBarController::center()
{
  if (paletteBarPanel_)
    paletteBarPanel_->center();
}

void PVPaletteBarController::newOwningView(const PVActiveCanvas* canvas)
{
  if (owningView_.is(canvas))
    return;
  setView(canvas);
  validate();
}

void PVPaletteBarController::owningViewResigned(const PVActiveCanvas* canvas)
{
  // When another canvas became active first, the late resignation of the old one must not clear
  // the new owner.
  if (!owningView_.is(canvas))
    return;
  setView(nullptr);
  validate();
}

void PVPaletteBarController::windowWillDock()
{
  // The window is sent off screen as it changes layout, because the docked bar is shown in the
  // row.
  switchToDockedView({}, true);
  undocked_ = false;
  setShouldDockDefault(true);
  validate();
}

void PVPaletteBarController::windowDidUndock()
{
  // Also reached when a host refuses to dock, which reverses what windowWillDock() set and stored.
  undocked_ = true;
  setShouldDockDefault(false);
  validate();
}

double PVPaletteBarController::minimumDockedWidth() const
{
  return dockedView_ ? dockedView_->width() : 0;
}

void PVPaletteBarController::trimDockedToNaturalWidth()
{
  if (!paletteBarPanel_ || !dockedView_)
    return;
  // Only the width changes; the origin is kept so the bar does not jump under the pointer during a
  // drag.
  const platform::Rect f = paletteBarPanel_->frame();
  paletteBarPanel_->setFrame(platform::Rect(f.origin, {double(dockedView_->width()), f.height()}), true);
}

void PVPaletteBarController::switchToDockedView(platform::Point at, bool offScreen)
{
  switchTo(dockedView_, undockedView_, at, offScreen);
  // mouseDragged() checks this flag, so the layout switches once on each crossing of the row's
  // edge and not at every step.
  usingDockedView_ = true;
}

void PVPaletteBarController::switchToUndockedView(platform::Point at, bool offScreen)
{
  switchTo(undockedView_, dockedView_, at, offScreen);
  usingDockedView_ = false;
}

void PVPaletteBarController::switchTo(QWidget* wanted, QWidget* other, platform::Point at, bool offScreen)
{
  if (!paletteBarPanel_ || !wanted || !other)
    return;
  PVPaletteBackgroundView::placeLayout(*other, {1000, 1000});
  other->hide();
  PVPaletteBackgroundView::placeLayout(*wanted, {0, 0});
  wanted->show();
  const platform::Size size{double(wanted->width()), double(wanted->height())};
  // On screen, the bar is centred on the point sideways with its top edge 3 points above it. A
  // layout of 400 by 32 at (500, 700) gets the origin (300, 671), so its top is at 703 and the
  // pointer stays on the bar.
  const platform::Point origin = offScreen ? platform::Point{-10 * size.width, -10 * size.height}
                                           : platform::Point{at.x - 0.5 * size.width, at.y - (size.height - 3)};
  paletteBarPanel_->setFrame(platform::Rect(origin, size), true);
}

void PVPaletteBarController::setShouldDockDefault(bool shouldDock)
{
  if (name_.empty() || !paletteBarPanel_)
    return;
  // The choice and the side are written together, so the side must be set on the panel before this
  // is called.
  defaults().setBool(name_ + " shouldDock", shouldDock);
  defaults().setInteger(name_ + " dockingSidePreference",
                        static_cast<std::int64_t>(paletteBarPanel_->dockingSidePreference()));
}

void PVPaletteBarController::showToolButton(QWidget* button, bool on)
{
  // A button that is on loses its flat look, so its frame shows without hovering. A null pointer
  // or another kind of widget matches neither cast and is left alone.
  if (auto* tool = qobject_cast<QToolButton*>(button)) {
    tool->setChecked(on);
    tool->setAutoRaise(!on);
  } else if (auto* push = qobject_cast<QPushButton*>(button)) {
    push->setChecked(on);
    push->setFlat(!on);
  }
}
