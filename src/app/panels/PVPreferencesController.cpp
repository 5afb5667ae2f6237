/*
 * Builds one window around four panes loaded from an interface file, binds their controls to the
 * user defaults, and switches between panes from a toolbar. A pane's tag ties everything together:
 * it indexes the pane table and the loaded widgets, travels with the toolbar items, and is stored
 * as the pane to open next time. Loading leads to awakeFromInterface(), which makes the window,
 * fills the mailer popup, binds the controls, and only then picks a pane and adds the toolbar
 * items. Later switches go through setPreferenceView(). Each time the window is ordered front, the
 * popup is refilled and the stored values are shown again.
 */
#include "app/panels/PVPreferencesController.h"

#include "graphics/services/PVSettingsHub.h"
#include "io/export/MailerFunctions.h"
#include "options/wells/PVColorWellClasses.h"
#include "platform/gui/controls/interface/DefaultsBinding.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/controls/widgets/SelectableToolbar.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QStandardPaths>
#include <QWidget>

namespace {

PVPreferencesController* sharedPreferences = nullptr;

// One row per pane: the outlet that delivers its widget, the label used for both the toolbar item
// and the window title, the toolbar identifier, and the base name of the toolbar image.
struct Pane {
  const char* outlet;
  const char* label;
  const char* identifier;
  const char* image;
};

// A row's position is its tag. The tag is also what the defaults store, so reordering rows makes
// an already stored value open a different pane.
constexpr std::array<Pane, PVPreferencesController::kPaneCount> kPanes = {{
    {"generalPreferencesView", "General", "PVPMGeneralToolbarItemIdentifier", "toolBarGeneral"},
    {"colorsPreferencesView", "Colors", "PVPMColorsToolbarItemIdentifier", "toolBarColors"},
    {"emailPreferencesView", "Email", "PVPMEmailToolbarItemIdentifier", "toolBarEmail"},
    {"advancedPreferencesView", "Advanced", "PVPMAdvancedToolbarItemIdentifier", "toolBarAdvanced"},
}};

// The mailers the window may offer, in the order it offers them, with the
// program each shipped script starts; a script without a program here is
// never offered, since nothing would show that it can run.
struct Mailer {
  const char* name;
  const char* program;
};
constexpr Mailer kMailers[] = {{"Mail", "xdg-email"}, {"AOL", nullptr}, {"Eudora", nullptr},
                               {"Microsoft Entourage", nullptr}};

constexpr const char* kUnitsKey = "Units";

QImage toolbarImage(const std::string& name)
{
  // The double-size image is preferred. If it is missing or cannot be read, the plain one is
  // tried, and without that the result is a null image.
  if (const auto path = platform::resourcePath("menu/" + name + "@2x.png")) {
    QImage image(QString::fromStdString(*path));
    if (!image.isNull())
      return image;
  }
  const auto path = platform::resourcePath("menu/" + name + ".png");
  return path ? QImage(QString::fromStdString(*path)) : QImage();
}

bool isPaneTag(int tag)
{
  return tag >= 0 && tag < PVPreferencesController::kPaneCount;
}

}  // namespace

PVPreferencesController& PVPreferencesController::sharedPalette()
{
  if (!sharedPreferences)
    sharedPreferences = new PVPreferencesController;  // lives as long as the process
  // Also runs right after construction, so the first call shows the window as well.
  sharedPreferences->orderFront();
  return *sharedPreferences;
}

bool PVPreferencesController::exists()
{
  return sharedPreferences != nullptr;
}

void PVPreferencesController::releaseShared()
{
  delete sharedPreferences;
  sharedPreferences = nullptr;
}

PVPreferencesController::PVPreferencesController()
{
  // The color well classes are registered before the load, so that they are known while the
  // interface's controls are created.
  registerColorWellClasses();
  platform::gui::InterfaceLoader::loadInterface("PVPreferences", *this);
}

PVPreferencesController::~PVPreferencesController()
{
  // The bindings go before the controls they are the targets of.
  bindings_.clear();
}

const platform::gui::InterfaceOwner::OutletTable& PVPreferencesController::outletTable() const
{
  using Self = PVPreferencesController;
  // The setter captures the tag as its index. A pane that never arrives stays null, and
  // awakeFromInterface() then makes no window.
  const auto pane = [](std::size_t tag) -> OutletTable::Setter {
    return [tag](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).panes_[tag] = qobject_cast<QWidget*>(o); };
  };
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{kPanes[0].outlet, pane(0)},
                                  {kPanes[1].outlet, pane(1)},
                                  {kPanes[2].outlet, pane(2)},
                                  {kPanes[3].outlet, pane(3)},
                                  {"mailerPopup", OutletTable::member(&Self::mailerPopup_)}});
  return table;
}

const std::array<const char*, PVPreferencesController::kPaneCount>& PVPreferencesController::toolbarItemIdentifiers()
{
  static const std::array<const char*, kPaneCount> identifiers = {kPanes[0].identifier, kPanes[1].identifier,
                                                                   kPanes[2].identifier, kPanes[3].identifier};
  return identifiers;
}

QWidget* PVPreferencesController::paneView(int tag) const
{
  return isPaneTag(tag) ? panes_[static_cast<std::size_t>(tag)] : nullptr;
}

QWidget* PVPreferencesController::controlNamed(const std::string& objectName) const
{
  // Panes are searched in tag order and the first match wins. Only descendants are looked at, so a
  // pane's own object name finds nothing.
  for (QWidget* pane : panes_)
    if (pane)
      if (auto* w = pane->findChild<QWidget*>(QString::fromStdString(objectName)))
        return w;
  return nullptr;
}

void PVPreferencesController::awakeFromInterface()
{
  for (QWidget* pane : panes_)
    if (!pane)
      return;
  // The popup gets its items before the bindings are made, so that a stored mailer has an item to
  // select.
  makeWindow();
  fillMailerPopup();
  bindControls();

  const std::int64_t stored =
      platform::UserDefaults::standardUserDefaults().integerForKey(kLastPreferenceViewKey);
  // A stored value outside 0 to 3 falls back to the first pane.
  const int tag = isPaneTag(static_cast<int>(stored)) ? static_cast<int>(stored) : 0;
  // The variant that only records the choice is used here: setPreferenceView() would also write
  // the defaults and select in a toolbar that has no items yet.
  setPreferenceViewForTag(tag);
  sizeWindowToNewContent();
  // A frame saved under the window's name, restored next, wins over this.
  window_->center();
  window_->setFrameAutosaveName("PVPreferencesController");
  window_->setTitle(currentWindowTitle_);
  setUpToolbar(tag);
  resignKey_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::gui::kWindowDidResignKeyNotification, window_.get(), [this](const auto&) { panelResignedKey(); });
}

void PVPreferencesController::makeWindow()
{
  // The first pane only gives a starting size. sizeWindowToNewContent() replaces it once the
  // current pane is known.
  QWidget* first = panes_[0];
  const platform::Rect content(0, 0, first->width(), first->height());
  window_ = std::make_unique<platform::gui::Window>(content, platform::gui::WindowKind::UtilityPanel);
  // The preferences stay up while the user works elsewhere in the program.
  window_->setHidesOnDeactivate(false);
  auto* contentView = new platform::gui::View(content);
  toolbar_ = new platform::gui::SelectableToolbar(kToolbarIdentifier, contentView);
  toolbar_->move(0, 0);
  for (QWidget* pane : panes_) {
    // Each pane is given up as a top-level object before the content view becomes its Qt parent,
    // and thereby its owner. All panes start hidden; sizing the window shows the current one.
    releaseTopLevelObject(pane);
    pane->setParent(contentView);
    pane->hide();
  }
  window_->setContentView(contentView);
}

void PVPreferencesController::setUpToolbar(int selectedTag)
{
  for (int tag = 0; tag < kPaneCount; ++tag) {
    const Pane& pane = kPanes[static_cast<std::size_t>(tag)];
    toolbar_->addItem({pane.identifier, platform::localized(pane.label), tag}, toolbarImage(pane.image));
  }
  // The selection is made before the chooser is installed, so this step cannot run
  // setPreferenceView() and write the defaults.
  toolbar_->setSelectedItemIdentifier(isPaneTag(selectedTag) ? kPanes[static_cast<std::size_t>(selectedTag)].identifier
                                                             : "");
  toolbar_->setChooser([this](const platform::gui::SelectableToolbar::Item& item) { setPreferenceView(item.tag); });
  // The toolbar is laid out now that it has its items; the pane below it
  // moves down accordingly.
  sizeWindowToNewContent();
}

void PVPreferencesController::bindControls()
{
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  for (QWidget* pane : panes_)
    for (auto& binding : platform::gui::DefaultsBinding::bindDescendants(*pane, defaults)) {
      // The callback has to be attached before the binding is moved into bindings_, since the
      // local pointer is empty afterwards. Only the units setting announces its changes.
      if (binding->key() == kUnitsKey)
        binding->setOnStored([this] { postUnitsChangeNotification(); });
      bindings_.push_back(std::move(binding));
    }
}

void PVPreferencesController::fillMailerPopup()
{
  if (!mailerPopup_)
    return;
  // The popup is refilled on every opening, so the old items go first; otherwise each opening
  // would add the names again.
  mailerPopup_->clear();
  // Each item stores its own name: the window never writes a mailer it did
  // not offer.
  for (const std::string& name : availableEmailPrograms())
    mailerPopup_->addItem(QString::fromStdString(name), QString::fromStdString(name));
}

std::vector<std::string> PVPreferencesController::availableEmailPrograms()
{
  std::vector<std::string> names;
  for (const Mailer& mailer : kMailers) {
    // The null test comes first, so mailers without a program are dropped before any lookup. As
    // the table stands, the result is either empty or just "Mail".
    if (!mailer.program || !mailerProgramPath(mailer.name))
      continue;
    if (QStandardPaths::findExecutable(QString::fromLatin1(mailer.program)).isEmpty())
      continue;
    names.emplace_back(mailer.name);
  }
  return names;
}

void PVPreferencesController::orderFront()
{
  if (!window_)
    return;
  // Refilling loses the popup's selection, so the bindings show their stored values only
  // afterwards.
  fillMailerPopup();
  for (auto& binding : bindings_)
    binding->showStoredValue();
  window_->makeKeyAndOrderFront();
}

void PVPreferencesController::setPreferenceViewForTag(int tag)
{
  if (!isPaneTag(tag))
    return;
  const Pane& pane = kPanes[static_cast<std::size_t>(tag)];
  // Only records the tag, view and title. The caller has to apply them to the window, since this
  // also runs before the toolbar has its items.
  currentTag_ = tag;
  currentView_ = panes_[static_cast<std::size_t>(tag)];
  currentWindowTitle_ = platform::localized(pane.label) + " " + platform::localized("Preferences");
}

void PVPreferencesController::setPreferenceView(int tag)
{
  if (!window_ || !isPaneTag(tag))
    return;
  setPreferenceViewForTag(tag);
  window_->setTitle(currentWindowTitle_);
  sizeWindowToNewContent();
  toolbar_->setSelectedItemIdentifier(kPanes[static_cast<std::size_t>(tag)].identifier);
  // Stored last, and only for a valid tag, so the next launch opens on this pane.
  platform::UserDefaults::standardUserDefaults().setInteger(kLastPreferenceViewKey, tag);
}

void PVPreferencesController::sizeWindowToNewContent()
{
  if (!window_ || !currentView_)
    return;
  // Asked anew each time, because the toolbar's height changes once it has items.
  const int toolbarHeight = toolbar_->sizeHint().height();
  const platform::Size content{static_cast<double>(currentView_->width()),
                               static_cast<double>(currentView_->height() + toolbarHeight)};
  const platform::Rect old = window_->frame();
  const platform::Size oldContent = window_->contentSize();
  // The frame changes by the difference in content size, which keeps the window's borders as they
  // are. With y pointing up, a frame at y 100 and 330 high whose content shrinks from 300 to 200
  // becomes 230 high at y 200, so its top stays at 430.
  const double width = old.width() + content.width - oldContent.width;
  const double height = old.height() + content.height - oldContent.height;
  for (QWidget* pane : panes_)
    pane->setVisible(pane == currentView_);
  // Views of a pane are not drawn while it is hidden: the one shown draws now.
  for (QWidget* widget : currentView_->findChildren<QWidget*>())
    if (auto* view = dynamic_cast<platform::gui::View*>(widget))
      view->setNeedsDisplay(true);
  toolbar_->resize(static_cast<int>(content.width), toolbarHeight);
  currentView_->move(0, toolbarHeight);
  // The top edge stays where it was: frames grow downwards from it.
  window_->setFrame(platform::Rect(old.origin.x, old.origin.y + old.height() - height, width, height), true);
  // The content view is set to the full content size, toolbar included, to match the new frame.
  if (platform::gui::View* view = window_->contentView())
    view->setFrame(platform::Rect(platform::Point{}, content));
}

void PVPreferencesController::panelResignedKey()
{
  // A value being typed is committed when its field loses the keyboard.
  QWidget* focus = QApplication::focusWidget();
  // Focus is cleared only if it lies inside this window; a field in another window that has just
  // taken the keyboard keeps it.
  if (focus && window_->surface() && window_->surface()->isAncestorOf(focus))
    focus->clearFocus();
  window_->makeFirstResponder(window_.get());
}

void PVPreferencesController::postUnitsChangeNotification()
{
  // Sent with the settings hub as its object, not this controller, so observers must register for
  // the hub to receive it.
  platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged,
                                                     static_cast<const PVSettingsHub*>(&PVSettingsHub::shared()));
}
