#pragma once
// The application's own menu commands and their items' state: rendering
// quality, the multi-copy and path tools, the update page, the commands
// that need a canvas or a brush tool, the tablet mode and the palettes
// (through the palette commands). Also the set-up of the main menu once it
// is loaded: images on tagged items two levels below the menu bar, and the
// delegates of the submenus that rebuild themselves when they open (filled
// in by the parts that own them: layers, colour profiles).

// MenuItem.h needs QAction complete where it is used.
#include <QAction>

#include "platform/gui/menus/Menu.h"
#include "platform/gui/menus/MenuItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PVPaletteCommands;
class PVSettingsHub;

class PVMainMenuCommands {
public:
  static constexpr const char* kUpdatePage = "https://pellmark.org/pellMarkUpdate.php?version=Pellmark.1.4.1";
  static constexpr int kNeedsCanvasTag = 999;
  static constexpr int kSaveBrushTag = 1186;
  static constexpr int kFirstRenderingQualityTag = 1420;
  static constexpr int kTabletAndTrackballTag = 2750;

  // `tabletCount` answers how many USB tablets are attached.
  PVMainMenuCommands(PVPaletteCommands& palettes, PVSettingsHub& hub, std::function<std::int64_t()> tabletCount);

  // Whether the item is enabled; also sets the check marks of the rendering
  // qualities and palettes and the title of the hide item.
  bool validateMenuItem(platform::gui::MenuItem& item) const;

  // --- Actions (the sender is the item) ------------------------------------------
  void setRenderingQualityFromMenu(const platform::gui::ActionSender* item);
  // 2718 along a path, 2719 in a fan, 2720 along a line, 2721 around a circle.
  void setDistributeTool(const platform::gui::ActionSender* item);
  void setCutPathTool();
  void setEditControlPointsTool();
  void setAddControlPointTool();
  // Opens the update page in the browser; false when none could be asked.
  bool checkForPMUpdate();

  // --- Main menu set-up ------------------------------------------------------------
  // The image for each tagged item of the menus under the bar and of their
  // submenus, no deeper.
  static void setImagesForMainMenu(platform::gui::Menu& mainMenu);
  // The item's image by its tag, 2× on a double-density screen; an item
  // whose tag has none, or whose image file is missing, keeps its image.
  static void setImageForMenuItem(platform::gui::MenuItem& item);

  struct SubmenuDelegate {
    int menuTag;  // the item of the menu bar
    int itemTag;  // the item whose submenu gets the delegate
    std::function<std::unique_ptr<platform::gui::MenuDelegate>()> make;
  };
  // Where the owners of dynamic submenus put theirs: the move-to-layer menu
  // (3004, 1430), the assign-profile and match-to-profile menus (3005, 1431
  // and 1432).
  static std::vector<SubmenuDelegate>& submenuDelegates();
  // Gives each listed submenu its delegate, made once and kept here; a
  // missing item is skipped.
  void setDelegatesForMainMenu(platform::gui::Menu& mainMenu);

private:
  PVPaletteCommands& palettes_;
  PVSettingsHub& hub_;
  std::function<std::int64_t()> tabletCount_;
  std::vector<std::unique_ptr<platform::gui::MenuDelegate>> delegates_;
};
