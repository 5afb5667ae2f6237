// The application's menu commands: which items are enabled and checked,
// the tool and quality commands, the update page, images on tagged items
// and the delegates of self-building submenus.
#include "app/menus/PVMainMenu.h"
#include "app/menus/PVMainMenuCommands.h"
#include "app/PaletteFakes.h"
#include "graphics/fixtures/ListFixtures.h"
#include "platform/system/WorkspaceServices.h"

namespace pellmark::testing {
namespace {

using platform::gui::Menu;
using platform::gui::MenuItem;
using platform::gui::MenuItemState;

// Runs the menu commands against a fake canvas, mostly with loose items that carry just a tag and
// a state. The canvas starts inactive, so a case that needs one calls becomeActive() itself.
class MainMenuCommandsTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    // The tablet count is passed as a function that reads the member, so a case can change the
    // number after the commands are built.
    commands = std::make_unique<PVMainMenuCommands>(delegate->palettes(), *delegate, [this] { return tablets; });
  }
  static std::unique_ptr<MenuItem> item(int tag, MenuItemState state = MenuItemState::Off)
  {
    auto i = std::make_unique<MenuItem>("item", "action:");
    i->setTag(tag);
    i->setState(state);
    return i;
  }
  // Makes a new item for each question, because validation may also change the item, as it does
  // with the check mark of the quality items.
  bool enabled(int tag, MenuItemState state = MenuItemState::Off)
  {
    return commands->validateMenuItem(*item(tag, state));
  }

  FakeCanvas canvas;
  std::int64_t tablets = 0;
  std::unique_ptr<PVMainMenuCommands> commands;
};

TEST_F(MainMenuCommandsTest, ItemsAreEnabledByWhatTheirCommandsNeed)
{
  struct Case {
    int tag;
    bool withoutCanvas, withCanvas, withBrushAndSelection;
  };
  // Without a canvas and with a bare one, the tool type is 10 and nothing is selected. The last
  // column has type 26 and a selection together, so it tells what holds when both are present.
  const Case cases[] = {{999, false, true, true},   {1186, false, false, true}, {2718, false, false, true},
                        {2721, false, false, true}, {2799, true, true, true},   {1121, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The previous round left the canvas active, with type 26 and a graphic selected. All three
    // are put back first, or the next tag would be judged on leftovers.
    canvas.resignActive();
    canvas.engine.type = 10;
    canvas.selection.clearList();
    EXPECT_EQ(enabled(c.tag), c.withoutCanvas);
    canvas.becomeActive();
    EXPECT_EQ(enabled(c.tag), c.withCanvas);
    canvas.engine.type = 26;
    canvas.select(CountingGraphic::make(platform::Rect(0, 0, 10, 10)));
    EXPECT_EQ(enabled(c.tag), c.withBrushAndSelection);
  }
}

TEST_F(MainMenuCommandsTest, TabletModeIsEnabledWithATabletOrWhileOn)
{
  EXPECT_FALSE(enabled(2750));
  EXPECT_TRUE(enabled(2750, MenuItemState::On)) << "it can still be switched off";
  tablets = 1;
  EXPECT_TRUE(enabled(2750));
}

TEST_F(MainMenuCommandsTest, RenderingQualityItemsCheckTheCurrentOneAndSetIt)
{
  auto checked = [&](int tag) {
    auto i = item(tag);
    // The answer is ignored: validation is called for its side effect, which sets the state of the
    // item. Each item starts Off, so an On can only come from this call.
    commands->validateMenuItem(*i);
    return i->state() == MenuItemState::On;
  };
  // The quality is the tag less 1420, so 1423 stands for 3 and 1421 for 1.
  for (int tag = 1420; tag <= 1424; ++tag)
    EXPECT_EQ(checked(tag), tag == 1423) << "quality 3 at start, " << tag;
  commands->setRenderingQualityFromMenu(item(1421).get());
  EXPECT_EQ(delegate->renderingQuality(), 1u);
  EXPECT_TRUE(checked(1421));
  // Taken as an offset, 1499 would be quality 79; the command must refuse it and keep the 1 set
  // before.
  commands->setRenderingQualityFromMenu(item(1499).get());
  EXPECT_EQ(delegate->renderingQuality(), 1u) << "a tag outside the five sets nothing";
}

TEST_F(MainMenuCommandsTest, ToolCommandsSwitchTheActiveCanvasTool)
{
  canvas.becomeActive();
  for (int tag : {2718, 2719, 2720, 2721, 2722})
    commands->setDistributeTool(item(tag).get());
  commands->setCutPathTool();
  commands->setEditControlPointsTool();
  commands->setAddControlPointTool();
  // The numbers are compared in the order of the calls. Eight calls are made and seven entries are
  // expected, so do not pair the two lists by position. Tag 2719 is the one that gives 20, as the
  // main menu case below also checks.
  EXPECT_EQ(canvas.engine.toolsSet, (std::vector<std::int64_t>{23, 20, 18, 19, 28, 29, 30}));
}

TEST_F(MainMenuCommandsTest, TheUpdatePageNamesThisVersion)
{
  std::vector<std::string> opened;
  // Stands in for the desktop's way of opening addresses, so the test records the request and
  // starts no browser. Returning true reports success, which the command hands back.
  platform::Workspace::setDesktopServices({[&](const std::string& url) {
                                             opened.push_back(url);
                                             return true;
                                           },
                                           {}});
  EXPECT_TRUE(commands->checkForPMUpdate());
  // The replacement refers to a local vector and is installed for the whole process, so it is
  // removed before the case ends.
  platform::Workspace::setDesktopServices({});
  EXPECT_EQ(opened, std::vector<std::string>{"https://pellmark.org/pellMarkUpdate.php?version=Pellmark.1.4.1"});
}

TEST_F(MainMenuCommandsTest, ImagesGoOnTaggedItemsTwoLevelsBelowTheBarNotThree)
{
  // The menus are built from the inside out, since each one is moved into its holder. After that
  // the local pointers are empty, and the checks find the menus again from the bar.
  Menu bar("Main");
  auto object = std::make_unique<Menu>("Object");
  object->addItem(item(2950));  // group: first level
  auto align = std::make_unique<Menu>("Align");
  align->addItem(item(1180));  // second level
  auto deeper = std::make_unique<Menu>("Deeper");
  deeper->addItem(item(1181));  // third level: none
  auto holder = item(0);
  holder->setSubmenu(std::move(deeper));
  align->addItem(std::move(holder));
  auto alignItem = item(0);
  alignItem->setSubmenu(std::move(align));
  object->addItem(std::move(alignItem));
  object->addItem(item(1121));  // a tag without an image
  auto objectItem = item(3004);
  objectItem->setSubmenu(std::move(object));
  bar.addItem(std::move(objectItem));

  PVMainMenuCommands::setImagesForMainMenu(bar);
  Menu& o = *bar.itemWithTag(3004)->submenu();
  EXPECT_FALSE(o.itemWithTag(2950)->image().isNull());
  // Items that hold a submenu have tag 0 here and are found by position: Align is added after
  // 2950, so it is at index 1, and the holder of Deeper follows 1180 in the same way.
  Menu& a = *o.itemAt(1)->submenu();
  EXPECT_FALSE(a.itemWithTag(1180)->image().isNull());
  EXPECT_TRUE(a.itemAt(1)->submenu()->itemWithTag(1181)->image().isNull());
  EXPECT_TRUE(o.itemWithTag(1121)->image().isNull());
}

TEST_F(MainMenuCommandsTest, ASubmenuDelegateIsAskedEachTimeItsMenuOpens)
{
  struct Counting : platform::gui::MenuDelegate {
    explicit Counting(int& n) : opened(n) {}
    void menuNeedsUpdate(Menu&) override { ++opened; }
    int& opened;
  };
  int opened = 0;
  // This is the shared table itself, not a copy, so entries added here would be seen by later
  // tests. The earlier contents are saved and put back below.
  auto& table = PVMainMenuCommands::submenuDelegates();
  const auto saved = table;
  // An entry names the tag of the top menu, the tag of the item inside it, and a function that
  // makes the delegate for that item's submenu.
  table.push_back({3004, 1430, [&] { return std::make_unique<Counting>(opened); }});
  table.push_back({3005, 1431, [&] { return std::make_unique<Counting>(opened); }});  // no such menu here

  Menu bar("Main");
  auto object = std::make_unique<Menu>("Object");
  auto moveToLayer = item(1430);
  moveToLayer->setSubmenu(std::make_unique<Menu>("Move to Layer"));
  object->addItem(std::move(moveToLayer));
  auto objectItem = item(3004);
  objectItem->setSubmenu(std::move(object));
  bar.addItem(std::move(objectItem));
  commands->setDelegatesForMainMenu(bar);
  // Restored before the assertion that can leave the case early; otherwise functions referring to
  // the local counter would stay in the table. The delegate already attached goes on working
  // without its entry.
  table = saved;

  Menu& layers = *bar.itemWithTag(3004)->submenu()->itemWithTag(1430)->submenu();
  ASSERT_NE(layers.delegate(), nullptr);
  // Two updates must give two calls, so a submenu built from changing data is not left with its
  // first contents.
  layers.update();
  layers.update();
  EXPECT_EQ(opened, 2);
}

TEST_F(MainMenuCommandsTest, TheMainMenuOffersThePalettesQualitiesAndToolsThroughTheDelegate)
{
  PVMainMenu main;
  platform::gui::Application& app = guiTestApplication();
  // The real delegate answers here, so updating a menu tests the whole route from item through
  // application to command.
  app.setDelegate(delegate.get());
  MenuItem* windowItem = main.menu().itemWithTag(3008);
  ASSERT_TRUE(windowItem && windowItem->submenu());
  Menu& window = *windowItem->submenu();
  window.update();
  // The set currently covers the full range, so all 17 palettes are expected to be enabled. Taking
  // a tag out makes the loop expect a disabled item, which must still be in the menu.
  const std::set<int> built = {2800, 2801, 2802, 2803, 2804, 2805, 2806, 2807, 2808,
                               2809, 2810, 2811, 2812, 2813, 2814, 2815, 2816};
  for (int tag = 2800; tag <= 2816; ++tag) {
    SCOPED_TRACE(tag);
    MenuItem* item = window.itemWithTag(tag);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->action(), "showPalette:");
    EXPECT_EQ(item->isEnabled(), built.count(tag) == 1) << "a palette this build lacks is disabled";
  }
  EXPECT_EQ(window.itemWithTag(2799)->title(), "Hide Palettes");

  MenuItem* qualityItem = main.menu().itemWithTag(3003)->submenu()->itemWithTitle("Rendering Quality");
  ASSERT_TRUE(qualityItem && qualityItem->submenu());
  Menu& quality = *qualityItem->submenu();
  quality.update();
  EXPECT_EQ(quality.itemWithTag(1423)->state(), MenuItemState::On) << "quality 3 at start";
  EXPECT_EQ(quality.itemWithTag(1420)->state(), MenuItemState::Off);

  canvas.becomeActive();
  Menu& path = *main.menu().itemWithTag(3006)->submenu();
  path.update();
  EXPECT_FALSE(path.itemWithTag(2719)->isEnabled()) << "nothing selected";
  // Sending the action directly does not ask whether the item is enabled, so the tool changes
  // although the item has just been found disabled.
  EXPECT_TRUE(app.sendAction("setDistributeTool:", nullptr, path.itemWithTag(2719)));
  EXPECT_EQ(canvas.engine.toolsSet, std::vector<std::int64_t>{20});

  // Close reaches the active document, whichever window has the keyboard.
  MenuItem* close = main.menu().itemWithTag(3001)->submenu()->itemWithTag(999);
  ASSERT_NE(close, nullptr);
  // No target is given, so the application has to find a taker for the action, and the request
  // must end at the active canvas.
  EXPECT_TRUE(app.sendAction(close->action(), nullptr, close));
  EXPECT_EQ(canvas.closeRequests, 1);
  canvas.resignActive();
  main.menu().itemWithTag(3001)->submenu()->update();
  EXPECT_FALSE(close->isEnabled()) << "no document to close";
  // The application is shared between tests and must not keep a pointer to this fixture's
  // delegate.
  app.setDelegate(nullptr);
}

TEST_F(MainMenuCommandsTest, TheMainMenuKeysAreTheDocumentOnesAndLeaveTheViewKeysFree)
{
  PVMainMenu main;
  std::set<std::string> keys;
  std::set<int> topTags;
  // A std::function, because the lambda calls itself for submenus and needs a name it can capture.
  std::function<void(Menu&)> walk = [&](Menu& menu) {
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
      MenuItem* item = menu.itemAt(i);
      // A position may yield no item, so it is skipped before anything is read from it.
      if (!item)
        continue;
      if (!item->keyEquivalent().empty()) {
        // The mask holds the command key alone, even for shifted keys. Shift is expressed by the
        // capital letter, which is why "s" and "S" count as two different keys.
        EXPECT_EQ(item->keyEquivalentModifierMask(), platform::gui::CommandKeyMask) << item->title();
        // The insertion reports false when the key is already in the set, so a second item with
        // the same key fails here with its title.
        EXPECT_TRUE(keys.insert(item->keyEquivalent()).second) << "one item per key: " << item->title();
      }
      if (item->submenu())
        walk(*item->submenu());
    }
  };
  for (std::size_t i = 0; i < main.menu().numberOfItems(); ++i)
    topTags.insert(main.menu().itemAt(i)->tag());
  walk(main.menu());
  EXPECT_EQ(topTags, (std::set<int>{3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009}));
  EXPECT_EQ(keys, (std::set<std::string>{"n", "o", "w", "s", "S", "p", "P", "q", "z", "y",
                                         "x", "c", "v", "a", "A", "i", "g", "G", "l", "r", ","}));
  // The items the view keys would shadow are on no item.
  for (const char* taken : {"Z", "Y", "-", "=", "+", "0", "1"})
    EXPECT_EQ(keys.count(taken), 0u) << taken;
  // These tags are how delegates are attached to submenus, so losing one of the items would leave
  // its delegate without a place.
  EXPECT_NE(main.menu().itemWithTag(3004)->submenu()->itemWithTag(1430), nullptr) << "Move to Layer";
  EXPECT_NE(main.menu().itemWithTag(3005)->submenu()->itemWithTag(1432), nullptr) << "Match Document to Profile";
}

TEST_F(MainMenuCommandsTest, TheProfileSubmenusAreDisabledWhileNothingFillsThem)
{
  PVMainMenu main;
  // Uses the table as it stands, with no test entries. Neither profile submenu gets any items from
  // it, so the update must disable the items that would open them.
  commands->setDelegatesForMainMenu(main.menu());
  Menu& color = *main.menu().itemWithTag(3005)->submenu();
  color.update();
  for (int tag : {1431, 1432}) {
    MenuItem* profiles = color.itemWithTag(tag);
    ASSERT_TRUE(profiles && profiles->submenu()) << tag;
    EXPECT_FALSE(profiles->isEnabled()) << profiles->title() << " would open onto an empty menu";
  }
}

}  // namespace
}  // namespace pellmark::testing
