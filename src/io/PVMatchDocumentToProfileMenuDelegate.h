#pragma once
// Fills the Match Document to Profile submenu each time it opens: the
// installed RGB display and output profiles, a separator, then the CMYK
// ones, each item titled with the profile's description and carrying its
// path for matchDocumentToProfile:. The item of the document's own profile
// is on; every item is off limits while the text or gradient tool is
// current. Without a current canvas the menu stays as it was.

#include "platform/color/Profile.h"
#include "platform/gui/menus/Menu.h"

#include <functional>
#include <string>
#include <vector>

class PVActiveCanvas;

class PVMatchDocumentToProfileMenuDelegate : public platform::gui::MenuDelegate {
public:
  // The canvas of the main window, none when there is none.
  using CanvasSource = std::function<const PVActiveCanvas*()>;

  // Where the menus code finds the submenu: item 1432 of the menu 3005.
  static constexpr int kMenuTag = 3005;
  static constexpr int kItemTag = 1432;

  explicit PVMatchDocumentToProfileMenuDelegate(CanvasSource source) : source_(std::move(source)) {}

  void menuNeedsUpdate(platform::gui::Menu& menu) override;

  // One item per profile sending `action`, enabled or not, on when its
  // description is `currentSelection`.
  static void addItemsForProfiles(const std::vector<platform::ProfilePtr>& profiles, platform::gui::Menu& menu,
                                  const std::string& action, bool enable, const std::string& currentSelection);
  // Whether the profile menus may be used with the canvas's current tool.
  static bool profileItemsEnabled(const PVActiveCanvas& canvas);

private:
  CanvasSource source_;
};
