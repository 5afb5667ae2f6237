// Items that move between menus without being made again, items showing a
// wide image at its own size, and the pop-up button over a menu whose
// items carry submenus.

#include "platform/gui/GuiFixtures.h"

#include "platform/gui/controls/widgets/PopUpButton.h"
#include "platform/gui/menus/ImageMenuAction.h"
#include "platform/gui/menus/Menu.h"

#include <QMenu>

namespace pellmark::testing {
namespace {

using namespace platform::gui;

// Builds menus directly, without a window, and checks that an item keeps its identity and data
// when taken from one menu and added to another, how its image reaches Qt, and how a pop-up button
// follows its menu. Ownership moves as a unique_ptr while the tests keep references to the same
// item. The Qt side is brought up to date by the menu's show signal, and the button's selection
// depends on the items its menu currently holds.
TEST(MovableMenuItemsTest, TakenItemKeepsWhatItIsInItsNextMenu)
{
  guiTestApplication();
  Menu first("First");
  Menu second("Second");
  MenuItem& item = first.addItem("Bold", "chooseFace:");
  item.setTag(4);
  item.setRepresentedObject(std::string("DejaVuSans-Bold"));
  first.addItem("Other", "chooseFace:");
  EXPECT_EQ(first.indexOfItem(item), 0);

  std::unique_ptr<MenuItem> taken = first.takeItem(item);
  ASSERT_EQ(taken.get(), &item);
  EXPECT_EQ(item.menu(), nullptr);
  EXPECT_EQ(first.numberOfItems(), 1u);
  // The reference is still good, since taken owns the item now; the menu simply no longer knows
  // it.
  EXPECT_EQ(first.indexOfItem(item), -1);
  second.addItem(std::move(taken));
  EXPECT_EQ(item.menu(), &second);
  EXPECT_EQ(std::any_cast<std::string>(item.representedObject()), "DejaVuSans-Bold");
  EXPECT_EQ(second.itemWithTag(4), &item);
  // One item is left, so index 5 is out of range and gives null.
  EXPECT_EQ(first.takeItemAt(5), nullptr);
  // The item passed belongs to the first menu, so the second has nothing to hand over.
  EXPECT_EQ(second.takeItem(*first.itemAt(0)), nullptr);
}

TEST(MovableMenuItemsTest, WideImageItemShowsItsImageAtItsOwnSizeWithoutATitle)
{
  guiTestApplication();
  Menu menu("Samples");
  QImage wide(500, 50, QImage::Format_ARGB32_Premultiplied);
  wide.fill(Qt::black);
  // At a ratio of 2 the 500 by 50 pixels measure 250 by 25 points, the size expected below.
  wide.setDevicePixelRatio(2);
  MenuItem& sample = menu.addItem("", "chooseFace:");
  sample.setImage(wide);
  sample.setShowsImageAtOwnSize(true);
  MenuItem& plain = menu.addItem("Plain", "chooseFace:");
  plain.setImage(wide);
  QMenu* shown = menu.qtMenu();
  // Stands in for opening the menu: it prepares the Qt actions without putting a window on screen.
  // The matching signal at the end closes it again.
  Q_EMIT shown->aboutToShow();
  auto* action = dynamic_cast<ImageMenuAction*>(sample.qtAction());
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->imageSize(), QSize(250, 25));
  EXPECT_TRUE(action->text().isEmpty());
  // The same image without the own-size flag becomes an ordinary icon beside the title.
  EXPECT_EQ(dynamic_cast<ImageMenuAction*>(plain.qtAction()), nullptr);
  EXPECT_FALSE(plain.qtAction()->icon().isNull());
  Q_EMIT shown->aboutToHide();
}

TEST(MovableMenuItemsTest, PopUpButtonShowsTheSelectedItemOfItsMenu)
{
  guiTestApplication();
  PopUpButton popUp;
  Menu& menu = popUp.menu();
  MenuItem& sans = menu.addItem("DejaVu Sans", "");
  sans.setSubmenu(std::make_unique<Menu>("DejaVu Sans"));
  menu.addItem(MenuItem::separatorItem());
  menu.addItem("DejaVu Serif", "").setTag(9);
  EXPECT_EQ(popUp.indexOfSelectedItem(), -1);

  EXPECT_TRUE(popUp.selectItemWithTitle("DejaVu Serif"));
  // The separator counts as a position: the submenu item is 0, the separator 1 and this item 2.
  EXPECT_EQ(popUp.indexOfSelectedItem(), 2);
  EXPECT_EQ(popUp.text(), "DejaVu Serif");
  EXPECT_EQ(popUp.selectedTag(), 9);
  // Choosing the separator also drops the earlier selection instead of keeping it.
  popUp.selectItemAtIndex(1);
  EXPECT_EQ(popUp.selectedItem(), nullptr) << "a separator is never selected";
  EXPECT_TRUE(popUp.selectItemWithTag(9));
  // An item that leaves the menu is no longer selected.
  menu.removeItemAt(2);
  EXPECT_EQ(popUp.selectedItem(), nullptr);
  EXPECT_FALSE(popUp.selectItemWithTitle("Missing"));
  EXPECT_EQ(popUp.titleOfSelectedItem(), "");
}

}  // namespace
}  // namespace pellmark::testing
