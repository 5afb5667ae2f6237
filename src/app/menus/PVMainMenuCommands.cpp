/*
 * Answers which menu items are enabled and checked, carries out the menu commands for rendering
 * quality, path tools and the update page, and sets up images and submenu delegates once the menu
 * is loaded. Item tags tie much of this together: a number selects the image, the enabling rule,
 * the quality level or the tool, so a tag changed in the menu has to change here too. Canvas and
 * tool engine are looked up at each use and either may be absent. The delegates made for submenus
 * are owned here, so this object must outlive their use by the menu.
 */
#include "app/menus/PVMainMenuCommands.h"

#include "app/palettes/framework/PVActiveCanvasSource.h"
#include "app/menus/PVMoveToLayerMenuDelegate.h"
#include "app/palettes/framework/PVPaletteCommands.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "graphics/services/PVSettingsHub.h"
#include "io/PVAssignProfileMenuDelegate.h"
#include "io/PVMatchDocumentToProfileMenuDelegate.h"
#include "model/PVSelectionList.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/WorkspaceServices.h"

#include <QImage>
#include <QString>

#include <map>

namespace {

// The images of tagged items, by the names of their files in
// resources/menu ("<name>.png", "<name>@2x.png").
const std::map<int, const char*>& menuImages()
{
  // Built at first use and kept. The keys are the tags carried by the menu's items, and a tag not
  // listed simply has no image.
  static const std::map<int, const char*> images = {{1139, "cookiecut"},
                                                    {1140, "cookiecutInside"},
                                                    {1141, "cookiecutOutside"},
                                                    {1179, "alignCenters"},
                                                    {1180, "alignLeft"},
                                                    {1181, "alignRight"},
                                                    {1182, "alignTop"},
                                                    {1183, "alignBottom"},
                                                    {1184, "alignVerticalCenter"},
                                                    {1185, "alignHorizontalCenter"},
                                                    {1406, "closePath"},
                                                    {1407, "joinPath"},
                                                    {2600, "reflectVertical"},
                                                    {2601, "reflectHorizontal"},
                                                    {2718, "pathDistribute"},
                                                    {2719, "fanDistribute"},
                                                    {2720, "lineDistribute"},
                                                    {2721, "circleDistribute"},
                                                    {2950, "groupicon"},
                                                    {2951, "ungroupicon"},
                                                    {2960, "bringtoFront"},
                                                    {2961, "sendBack"}};
  return images;
}

PVActiveCanvas* activeCanvas()
{
  return const_cast<PVActiveCanvas*>(PVActiveCanvasSource::activeCanvas());
}

void setToolOfActiveCanvas(std::int64_t type)
{
  // Without a canvas or engine the choice is dropped, not remembered for the next canvas.
  PVActiveCanvas* canvas = activeCanvas();
  if (PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr)
    engine->setTool(type);
}

QImage loadImage(const std::string& name, double scale)
{
  // The doubled file is tried first on a dense screen; if it is missing or unreadable, the plain
  // one below stands in.
  if (scale >= 2)
    if (const auto path = platform::resourcePath("menu/" + name + "@2x.png")) {
      QImage image(QString::fromStdString(*path));
      if (!image.isNull()) {
        // Marks two pixels per point, so a 32-pixel image is drawn 16 points wide instead of 32.
        image.setDevicePixelRatio(2);
        return image;
      }
    }
  const auto path = platform::resourcePath("menu/" + name + ".png");
  return path ? QImage(QString::fromStdString(*path)) : QImage();
}

}  // namespace

PVMainMenuCommands::PVMainMenuCommands(PVPaletteCommands& palettes, PVSettingsHub& hub,
                                       std::function<std::int64_t()> tabletCount)
    : palettes_(palettes), hub_(hub), tabletCount_(std::move(tabletCount))
{
}

bool PVMainMenuCommands::validateMenuItem(platform::gui::MenuItem& item) const
{
  // A value means the item belongs to the palette commands and their answer is final; an empty
  // optional passes it on to the rules below.
  if (const std::optional<bool> palette = palettes_.validateMenuItem(item))
    return *palette;
  const int tag = item.tag();
  if (tag >= kFirstRenderingQualityTag && tag <= kFirstRenderingQualityTag + 4) {
    // The tag's distance from 1420 is the quality: with renderingQuality() at 2, item 1422 is
    // checked, and 1420, 1421, 1423 and 1424 are cleared as they are validated.
    const bool current = static_cast<std::uint64_t>(tag - kFirstRenderingQualityTag) == hub_.renderingQuality();
    item.setState(current ? platform::gui::MenuItemState::On : platform::gui::MenuItemState::Off);
    return true;
  }
  PVActiveCanvas* canvas = activeCanvas();
  switch (tag) {
  case kNeedsCanvasTag:
    return canvas != nullptr;
  case kSaveBrushTag: {
    PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
    return engine && engine->currentToolIsBrushTool();
  }
  case 2718:
  case 2719:
  case 2720:
  case 2721: {
    const PVSelectionList* selection = canvas ? canvas->selectionList() : nullptr;
    return selection && selection->topLevelCount() > 0;
  }
  case kTabletAndTrackballTag:
    // Switching the mode off stays possible once the tablet is gone.
    return (tabletCount_ && tabletCount_() > 0) || item.state() == platform::gui::MenuItemState::On;
  // Tags without a rule, 0 among them, stay enabled.
  default:
    return true;
  }
}

void PVMainMenuCommands::setRenderingQualityFromMenu(const platform::gui::ActionSender* item)
{
  // A null sender gives -1 and fails the range test, as does a tag outside 1420 to 1424; the test
  // also keeps a negative number from becoming huge in the unsigned cast.
  const int quality = item ? item->tag() - kFirstRenderingQualityTag : -1;
  if (quality >= 0 && quality <= 4)
    hub_.setRenderingQuality(static_cast<std::uint64_t>(quality));
}

void PVMainMenuCommands::setDistributeTool(const platform::gui::ActionSender* item)
{
  // The tool numbers don't follow the order of the tags, so they are mapped one by one; a null
  // sender counts as tag 0 and changes nothing.
  switch (item ? item->tag() : 0) {
  case 2718:
    setToolOfActiveCanvas(23);
    break;
  case 2719:
    setToolOfActiveCanvas(20);
    break;
  case 2720:
    setToolOfActiveCanvas(18);
    break;
  case 2721:
    setToolOfActiveCanvas(19);
    break;
  default:
    break;
  }
}

void PVMainMenuCommands::setCutPathTool()
{
  setToolOfActiveCanvas(28);
}

void PVMainMenuCommands::setEditControlPointsTool()
{
  setToolOfActiveCanvas(29);
}

void PVMainMenuCommands::setAddControlPointTool()
{
  setToolOfActiveCanvas(30);
}

bool PVMainMenuCommands::checkForPMUpdate()
{
  return platform::Workspace::openURL(kUpdatePage);
}

void PVMainMenuCommands::setImagesForMainMenu(platform::gui::Menu& mainMenu)
{
  // Tags of 0 or less mean untagged here, so such items are passed over before the image lookup.
  auto visit = [](platform::gui::Menu& menu) {
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i)
      if (platform::gui::MenuItem* item = menu.itemAt(i); item && item->tag() > 0)
        setImageForMenuItem(*item);
  };
  for (std::size_t i = 0; i < mainMenu.numberOfItems(); ++i) {
    platform::gui::Menu* menu = mainMenu.itemAt(i) ? mainMenu.itemAt(i)->submenu() : nullptr;
    if (!menu)
      continue;
    visit(*menu);
    for (std::size_t j = 0; j < menu->numberOfItems(); ++j)
      if (platform::gui::Menu* sub = menu->itemAt(j) ? menu->itemAt(j)->submenu() : nullptr)
        visit(*sub);
  }
}

void PVMainMenuCommands::setImageForMenuItem(platform::gui::MenuItem& item)
{
  const auto it = menuImages().find(item.tag());
  if (it == menuImages().end())
    return;
  const QImage image = loadImage(it->second, platform::gui::DisplayScreen::mainScreenBackingScaleFactor());
  if (!image.isNull())
    item.setImage(image);
}

std::vector<PVMainMenuCommands::SubmenuDelegate>& PVMainMenuCommands::submenuDelegates()
{
  // The table can be changed through the returned reference, but an entry added after
  // setDelegatesForMainMenu() ran has no effect until that runs again. The two profile delegates
  // get the address of activeCanvas(), not a canvas, so the one they use is whichever is active
  // when they ask.
  static std::vector<SubmenuDelegate> table{
      {PVMoveToLayerMenuDelegate::kMenuTag, PVMoveToLayerMenuDelegate::kItemTag,
       [] { return std::make_unique<PVMoveToLayerMenuDelegate>(); }},
      {PVAssignProfileMenuDelegate::kMenuTag, PVAssignProfileMenuDelegate::kItemTag,
       [] { return std::make_unique<PVAssignProfileMenuDelegate>(&PVActiveCanvasSource::activeCanvas); }},
      {PVMatchDocumentToProfileMenuDelegate::kMenuTag, PVMatchDocumentToProfileMenuDelegate::kItemTag,
       [] { return std::make_unique<PVMatchDocumentToProfileMenuDelegate>(&PVActiveCanvasSource::activeCanvas); }},
  };
  return table;
}

void PVMainMenuCommands::setDelegatesForMainMenu(platform::gui::Menu& mainMenu)
{
  for (const SubmenuDelegate& entry : submenuDelegates()) {
    platform::gui::MenuItem* top = mainMenu.itemWithTag(entry.menuTag);
    platform::gui::MenuItem* item = top && top->submenu() ? top->submenu()->itemWithTag(entry.itemTag) : nullptr;
    if (!item || !item->submenu() || !entry.make)
      continue;
    // The submenu receives a plain pointer while delegates_ owns the object. Growth of the vector
    // moves only the unique_ptrs, so pointers given out earlier stay valid.
    delegates_.push_back(entry.make());
    item->submenu()->setDelegate(delegates_.back().get());
  }
}
