/*
 * Rebuilds a menu of colour profiles from the installed ones whenever the menu asks for an update.
 * menuNeedsUpdate takes the canvas from the source, settles from its current tool whether the
 * items are enabled, and lets addItemsForProfiles append the RGB group and then the CMYK group.
 * The chosen path travels in the item's represented object, and the action itself is answered
 * elsewhere.
 */
#include "io/PVMatchDocumentToProfileMenuDelegate.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "io/PVDocumentIOActions.h"
#include "model/PVGraphicsDocument.h"
#include "platform/gui/menus/MenuItem.h"

#include <filesystem>
#include <map>
#include <memory>

namespace {

constexpr std::int64_t kTextToolType = 21;
constexpr std::int64_t kGradientToolType = 34;

}  // namespace

bool PVMatchDocumentToProfileMenuDelegate::profileItemsEnabled(const PVActiveCanvas& canvas)
{
  // A canvas without a tool engine gives tool 0, which is neither of the two barred types, so the
  // items stay enabled.
  const PVActiveToolEngine* engine = canvas.activeToolEngine();
  const std::int64_t tool = engine ? engine->currentToolType() : 0;
  return tool != kTextToolType && tool != kGradientToolType;
}

void PVMatchDocumentToProfileMenuDelegate::addItemsForProfiles(const std::vector<platform::ProfilePtr>& profiles,
                                                               platform::gui::Menu& menu, const std::string& action,
                                                               bool enable, const std::string& currentSelection)
{
  // Descriptions are counted before any item is made, so that the first of two namesakes gets its
  // file name too. The count covers one call: an RGB and a CMYK profile of the same description
  // are not told apart.
  std::map<std::string, int> sameDescription;
  for (const platform::ProfilePtr& profile : profiles)
    ++sameDescription[profile->description()];
  for (const platform::ProfilePtr& profile : profiles) {
    // Profiles of one description (the same one installed by two packages)
    // are told apart by their files' names.
    std::string title = profile->description();
    if (sameDescription[title] > 1)
      title += " (" + std::filesystem::path(profile->path()).filename().string() + ")";
    auto item = std::make_unique<platform::gui::MenuItem>(title, action);
    item->setTarget(nullptr);
    item->setRepresentedObject(profile->path());
    // The bare description is compared, not the title, so an added file name does not keep the
    // item from being on.
    item->setState(profile->description() == currentSelection ? platform::gui::MenuItemState::On
                                                              : platform::gui::MenuItemState::Off);
    item->setEnabled(enable);
    menu.addItem(std::move(item));
  }
}

void PVMatchDocumentToProfileMenuDelegate::menuNeedsUpdate(platform::gui::Menu& menu)
{
  const PVActiveCanvas* canvas = source_ ? source_() : nullptr;
  const PVGraphicsDocument* document = canvas ? canvas->document() : nullptr;
  // This has to come before removeAllItems, or a menu opened without a document would be emptied.
  if (!document)
    return;
  // The states set here are the items' own; the responder chain is not asked.
  menu.setAutoenablesItems(false);
  menu.removeAllItems();
  const bool enable = profileItemsEnabled(*canvas);
  const std::string current = PVDocumentIOActions::fixedUpDocumentColorSpaceName(*document);
  const std::string action = "matchDocumentToProfile:";
  addItemsForProfiles(platform::Profile::arrayOfAllProfilesWithSpace(platform::fourCharCode("RGB ")), menu, action,
                      enable, current);
  menu.addItem(platform::gui::MenuItem::separatorItem());
  addItemsForProfiles(platform::Profile::arrayOfAllProfilesWithSpace(platform::fourCharCode("CMYK")), menu, action,
                      enable, current);
}
