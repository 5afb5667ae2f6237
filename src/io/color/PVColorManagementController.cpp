/*
 * Builds a floating panel around three pop-ups and keeps them in step with stored settings.
 * Loading the interface tags the items with the values they stand for and connects the handlers
 * that write a choice. Each orderFront reads the settings back into the pop-ups before the window
 * appears. The window is made only when the content and all three pop-ups were found, so a
 * non-null panel_ is what lets the other methods use them.
 */
#include "io/color/PVColorManagementController.h"

#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/system/UserDefaults.h"

#include <QComboBox>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

// Written by the grey pop-up's handler, straight to the user defaults and not through the settings
// hub.
constexpr const char* kDefaultGrayProfileKey = "DefaultGrayProfile";

// Null until sharedPalette first runs; nothing deletes the object afterwards.
PVColorManagementController* sharedColorManagementController = nullptr;

// The pop-up items' stored values, in the order the interface file lists
// their titles.
constexpr std::int64_t kIntentValues[] = {3, 2, 4, 1};  // perceptual, relative, saturation, absolute
// These values are also searched by showSettings to tell whether a stored setting has an item of
// its own.
constexpr std::int64_t kMatchImagesValues[] = {1, 2, 3};  // never, ask, always
// Any other "ShouldMatchImages" value matches always, and shows so.
constexpr std::int64_t kMatchAlways = 3;

// Stores values[i] as the data of item i, which is what the handlers write and findData looks up.
// The loop stops at the shorter of the two, so extra titles stay untagged and extra values go
// unused.
template <std::size_t N>
void tagPopupItems(QComboBox& popup, const std::int64_t (&values)[N])
{
  for (int item = 0; item < popup.count() && item < static_cast<int>(N); ++item)
    popup.setItemData(item, QVariant::fromValue<qint64>(values[item]));
}

}  // namespace

PVColorManagementController& PVColorManagementController::sharedPalette()
{
  if (!sharedColorManagementController)
    sharedColorManagementController = new PVColorManagementController;  // lives as long as the process
  sharedColorManagementController->orderFront();
  return *sharedColorManagementController;
}

bool PVColorManagementController::exists()
{
  // Answers without making the panel, which sharedPalette would do.
  return sharedColorManagementController != nullptr;
}

PVColorManagementController::PVColorManagementController()
{
  // Returning here leaves panel_ null, and orderFront and showSettings then do nothing.
  if (!platform::gui::InterfaceLoader::loadInterface("PVColorManagementController", *this) || !panelContent_ ||
      !renderingIntentPopup_ || !matchImagesPopup_ || !grayProfilePopup_)
    return;
  // Only the size is taken from the interface file; the content itself is moved to the window's
  // corner below.
  const QRect size = panelContent_->geometry();
  const platform::Rect content(0, 0, size.width(), size.height());
  panel_ = std::make_unique<platform::gui::Window>(content, platform::gui::WindowKind::UtilityPanel);
  panel_->setTitle(panelContent_->windowTitle().toStdString());
  panel_->setFrameAutosaveName("PVColorManagementController");
  auto* contentView = new platform::gui::View(content);
  // The new Qt parent will delete the content, so the interface owner has to give it up first, or
  // it would have two owners.
  releaseTopLevelObject(panelContent_);
  panelContent_->setParent(contentView);
  panelContent_->move(0, 0);
  panelContent_->show();
  panel_->setContentView(contentView);
}

PVColorManagementController::~PVColorManagementController() = default;

const platform::gui::InterfaceOwner::OutletTable& PVColorManagementController::outletTable() const
{
  using T = PVColorManagementController;
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"colorManagementPanel", OutletTable::member(&T::panelContent_)},
                                  {"renderingIntentPopup", OutletTable::member(&T::renderingIntentPopup_)},
                                  {"matchImagesPopup", OutletTable::member(&T::matchImagesPopup_)},
                                  {"grayProfilePopup", OutletTable::member(&T::grayProfilePopup_)}});
  return table;
}

void PVColorManagementController::awakeFromInterface()
{
  // Checked here as well as in the constructor, because the lines below dereference all three
  // pop-ups.
  if (!renderingIntentPopup_ || !matchImagesPopup_ || !grayProfilePopup_)
    return;
  tagPopupItems(*renderingIntentPopup_, kIntentValues);
  tagPopupItems(*matchImagesPopup_, kMatchImagesValues);
  // Only a person's choice writes: filling and showing the pop-ups does not.
  QObject::connect(renderingIntentPopup_, &QComboBox::activated, renderingIntentPopup_, [this](int item) {
    // The pop-up is also the connection's context object, so the handler is disconnected when the
    // pop-up is destroyed.
    PVSettingsHub::shared().setRenderingIntent(renderingIntentPopup_->itemData(item).toLongLong());
  });
  QObject::connect(matchImagesPopup_, &QComboBox::activated, matchImagesPopup_, [this](int item) {
    PVSettingsHub::shared().setShouldMatchImages(matchImagesPopup_->itemData(item).toLongLong());
  });
  QObject::connect(grayProfilePopup_, &QComboBox::activated, grayProfilePopup_, [this](int item) {
    // The item's data is the profile's path, put there by fillGrayProfilePopup.
    platform::UserDefaults::standardUserDefaults().setString(kDefaultGrayProfileKey, grayProfilePopup_->itemData(item).toString().toStdString());
  });
}

void PVColorManagementController::orderFront()
{
  if (!panel_)
    return;
  // Refreshed before the window comes forward, so that settings changed elsewhere since the last
  // showing are seen.
  showSettings();
  panel_->orderFront();
}

void PVColorManagementController::showSettings()
{
  if (!panel_)
    return;
  const PVSettingsHub& hub = PVSettingsHub::shared();
  // An intent no item holds selects none.
  renderingIntentPopup_->setCurrentIndex(
      renderingIntentPopup_->findData(QVariant::fromValue<qint64>(hub.renderingIntent())));
  // A stored 7, say, is not in the list and shows the item for 3. The setting itself stays 7 until
  // the user picks an item.
  const std::int64_t match = hub.shouldMatchImages();
  const bool listed = std::ranges::find(kMatchImagesValues, match) != std::end(kMatchImagesValues);
  matchImagesPopup_->setCurrentIndex(
      matchImagesPopup_->findData(QVariant::fromValue<qint64>(listed ? match : kMatchAlways)));
  fillGrayProfilePopup();
}

void PVColorManagementController::fillGrayProfilePopup()
{
  // The generic grey first, so that it can always be chosen again.
  std::vector<platform::ProfilePtr> profiles{platform::Profile::profileGenericGray()};
  // GrayProfiles returns a fresh vector that lives as long as the loop, so its pointers can be
  // moved out. The generic grey is skipped if installed too, as it already heads the list.
  for (platform::ProfilePtr& installed : GrayProfiles()) {
    if (*installed != *profiles.front())
      profiles.push_back(std::move(installed));
  }
  // May be null; isCurrent then matches nothing and no item is selected explicitly.
  const platform::ProfilePtr current = platform::Profile::profileDefaultGray();
  const auto isCurrent = [&](const platform::ProfilePtr& p) { return current && *p == *current; };
  // A current profile outside the list is added last, otherwise the pop-up could not show it as
  // chosen.
  if (current && std::ranges::none_of(profiles, isCurrent))
    profiles.push_back(current);
  // The list is rebuilt on every showing, so the old items go first or they would pile up.
  grayProfilePopup_->clear();
  for (const platform::ProfilePtr& profile : profiles) {
    grayProfilePopup_->addItem(QString::fromStdString(profile->description()), QString::fromStdString(profile->path()));
    if (isCurrent(profile))
      grayProfilePopup_->setCurrentIndex(grayProfilePopup_->count() - 1);
  }
}

std::vector<platform::ProfilePtr> PVColorManagementController::RGBProfiles() const
{
  // Profile colour space signatures are four characters long, hence the trailing space.
  return platform::Profile::arrayOfAllProfilesWithSpace(platform::fourCharCode("RGB "));
}

std::vector<platform::ProfilePtr> PVColorManagementController::GrayProfiles() const
{
  return platform::Profile::arrayOfAllProfilesWithSpace(platform::fourCharCode("GRAY"));
}

std::vector<platform::ProfilePtr> PVColorManagementController::CMYKProfiles() const
{
  return platform::Profile::arrayOfAllProfilesWithSpace(platform::fourCharCode("CMYK"));
}
