/*
 * Keeps a tree of menu items and mirrors it in Qt menus. The items are the lasting record; the Qt
 * actions are thrown away and made anew each time a menu opens, after the delegate has updated the
 * items and validation has enabled or disabled them. A chosen item and a matching key both end in
 * sendItemAction, which hands the action to the shared dispatcher.
 */
#include "platform/gui/menus/Menu.h"

#include "platform/gui/menus/ActionDispatcher.h"
#include "platform/runtime/Localization.h"

#include "platform/gui/menus/ImageMenuAction.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

namespace platform::gui {

namespace {

QAction* makeImageAction(QMenu& menu, MenuItem& item)
{
  // The callback keeps a reference to the item, so the action must be gone before the item is.
  auto* action = new ImageMenuAction(item.image(), [&item] { Menu::activateImageItem(item); }, &menu);
  menu.addAction(action);
  return action;
}

}  // namespace

MenuDelegate::~MenuDelegate() = default;

void MenuDelegate::menuNeedsUpdate(Menu&) {}

Menu::Menu(std::string title) : title_(std::move(title)) {}

Menu::~Menu()
{
  // Items delete their Qt actions, which the QMenu would delete too.
  items_.clear();
}

// --- Items ------------------------------------------------------------------------

MenuItem& Menu::addItem(std::unique_ptr<MenuItem> item)
{
  return insertItem(std::move(item), items_.size());
}

MenuItem& Menu::addItem(std::string title, std::string action, std::string keyEquivalent)
{
  return addItem(std::make_unique<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent)));
}

MenuItem& Menu::insertItem(std::unique_ptr<MenuItem> item, std::size_t index)
{
  // Both links upwards are set here, for the item and for the submenu it may bring. The item must
  // not be null.
  item->menu_ = this;
  if (item->submenu_)
    item->submenu_->supermenu_ = this;
  // An index past the end appends: 10 in a menu of 3 items becomes 3. An existing Qt menu shows
  // the item once it is next rebuilt.
  index = std::min(index, items_.size());
  auto it = items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  return **it;
}

void Menu::removeItemAt(std::size_t index)
{
  if (index < items_.size())
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::unique_ptr<MenuItem> Menu::takeItemAt(std::size_t index)
{
  if (index >= items_.size())
    return nullptr;
  // Moved out first, so that erasing the empty slot does not destroy the item.
  std::unique_ptr<MenuItem> item = std::move(items_[index]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  // The Qt action belongs to the menu being left, and its handler would still send the item's
  // action from there.
  delete item->qtAction_.data();
  item->qtAction_ = nullptr;
  item->menu_ = nullptr;
  return item;
}

std::unique_ptr<MenuItem> Menu::takeItem(const MenuItem& item)
{
  const int index = indexOfItem(item);
  return index < 0 ? nullptr : takeItemAt(std::size_t(index));
}

int Menu::indexOfItem(const MenuItem& item) const
{
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &item)
      return int(i);
  return -1;
}

void Menu::removeAllItems()
{
  items_.clear();
}

MenuItem* Menu::itemAt(std::size_t index) const
{
  return index < items_.size() ? items_[index].get() : nullptr;
}

MenuItem* Menu::itemWithTag(int tag) const
{
  for (const auto& item : items_)
    if (item->tag() == tag)
      return item.get();
  return nullptr;
}

MenuItem* Menu::itemWithTitle(const std::string& title) const
{
  for (const auto& item : items_)
    if (item->title() == title)
      return item.get();
  return nullptr;
}

MenuItem* Menu::findItemWithAction(const std::string& action) const
{
  // Items that only open a submenu may have an empty action, so searching for one would find an
  // arbitrary item.
  if (action.empty())
    return nullptr;
  for (const auto& item : items_) {
    // The search is depth first in menu order, and an item's own action is tested before the
    // contents of its submenu.
    if (!item->isSeparatorItem() && item->action() == action)
      return item.get();
    if (item->submenu_)
      if (MenuItem* found = item->submenu_->findItemWithAction(action))
        return found;
  }
  return nullptr;
}

// --- Validation -------------------------------------------------------------------------

namespace {

// A window names the step its Undo and Redo items replay; with no window to
// ask they name none.
void forgetUndoStep(MenuItem& item)
{
  if (item.action() == "undo:")
    item.setTitleKeepingMnemonic(localized("Undo"));
  else if (item.action() == "redo:")
    item.setTitleKeepingMnemonic(localized("Redo"));
}

// An empty submenu would open onto nothing; one its delegate fills is
// filled first.
bool offersItems(Menu& submenu)
{
  if (MenuDelegate* delegate = submenu.delegate())
    delegate->menuNeedsUpdate(submenu);
  // Disabled items count as offered; only separators and hidden items do not.
  for (std::size_t i = 0; i < submenu.numberOfItems(); ++i) {
    const MenuItem* item = submenu.itemAt(i);
    if (!item->isSeparatorItem() && !item->isHidden())
      return true;
  }
  return false;
}

}  // namespace

// Decides whether an item can be used now. An item's own target is final: if it does not answer
// the action, the item is disabled and no other responder is looked for. Only an item without a
// target is looked up through the dispatcher. The responder found then has the last word.
bool Menu::validateItem(MenuItem& item)
{
  if (item.isSeparatorItem())
    return false;
  // With no action there is nobody to ask, so a plain item keeps the state it was given.
  if (item.action().empty())
    return item.hasSubmenu() ? offersItems(*item.submenu()) : item.isEnabled();
  ActionDispatcher* dispatcher = ActionDispatcher::shared();
  Responder* target = item.target();
  if (target && !target->respondsToAction(item.action()))
    target = nullptr;
  if (!target && !item.target() && dispatcher)
    target = dispatcher->targetForAction(item.action());
  if (!target)
    forgetUndoStep(item);
  return target && target->validateMenuItem(item);
}

void Menu::update()
{
  // The delegate may add or remove items, so it has to run before the loop. Validation must not do
  // so, as the loop holds iterators into items_.
  if (delegate_)
    delegate_->menuNeedsUpdate(*this);
  if (!autoenables_)
    return;
  for (const auto& item : items_)
    if (!item->isSeparatorItem())
      item->setEnabled(validateItem(*item));
}

void Menu::sendItemAction(MenuItem& item)
{
  // The item goes along as sender, so the action can read its tag. A null target leaves the choice
  // to the dispatcher.
  if (ActionDispatcher* dispatcher = ActionDispatcher::shared())
    dispatcher->sendAction(item.action(), item.target(), &item);
}

// Offers a key event to the items in menu order, going into submenus, and stops at the first
// match. The result says whether the key was taken, not whether an action ran. Delegates of the
// menus searched are not asked to update, so only items already present can match.
bool Menu::performKeyEquivalent(Event& e)
{
  for (const auto& item : items_) {
    if (item->submenu_) {
      if (item->submenu_->performKeyEquivalent(e))
        return true;
      // The key of an item that has a submenu is not tested itself.
      continue;
    }
    if (!item->matchesKeyEquivalent(e))
      continue;
    // Validated on the spot, because the state left from the last opening may be out of date.
    const bool enabled = autoenables_ ? validateItem(*item) : item->isEnabled();
    item->setEnabled(enabled);
    // A disabled command's key is still the command's: it must not reach
    // the first responder as typing.
    if (enabled)
      sendItemAction(*item);
    return true;
  }
  return false;
}

// --- Qt ---------------------------------------------------------------------------------------

QMenu* Menu::qtMenu()
{
  // Made on first use and kept. Building it also makes the Qt menus of all submenus shown here,
  // through rebuildQtMenu.
  if (!qtMenu_) {
    qtMenu_ = std::make_unique<QMenu>(QString::fromStdString(title_));
    QObject::connect(qtMenu_.get(), &QMenu::aboutToShow, [this] { opened(); });
    QObject::connect(qtMenu_.get(), &QMenu::aboutToHide, [this] { closed(); });
    rebuildQtMenu();
  }
  return qtMenu_.get();
}

void Menu::rebuildQtMenu()
{
  QMenu* menu = qtMenu_.get();
  // Deleting an action takes it out of the QMenu, so clear() below does not meet it again, and the
  // items are left with no pointer to a deleted action.
  for (const auto& item : items_) {
    delete item->qtAction_.data();
    item->qtAction_ = nullptr;
  }
  menu->clear();
  for (const auto& owned : items_) {
    MenuItem* item = owned.get();
    QAction* action = nullptr;
    // The order of the cases matters: an item that shows its image at its own size gets the image
    // widget even if it has a submenu, which then cannot be opened from it.
    if (item->isSeparatorItem()) {
      action = menu->addSeparator();
    } else if (item->showsImageAtOwnSize() && !item->image().isNull()) {
      action = makeImageAction(*menu, *item);
    } else if (item->submenu_) {
      QMenu* sub = item->submenu_->qtMenu();
      sub->setTitle(QString::fromStdString(item->title()));
      action = new QAction(QString::fromStdString(item->title()), menu);
      action->setMenu(sub);
      menu->addAction(action);
    } else {
      // The key is only shown as text. No shortcut is set on the action, as performKeyEquivalent
      // matches the keys.
      action = new QAction(QString::fromStdString(item->title() + item->keyEquivalentText()), menu);
      QObject::connect(action, &QAction::triggered, action, [item] { sendItemAction(*item); });
      menu->addAction(action);
    }
    if (!item->image().isNull() && !item->showsImageAtOwnSize())
      action->setIcon(QPixmap::fromImage(item->image()));
    action->setVisible(!item->isHidden());
    item->qtAction_ = action;
    item->setState(item->state());
    item->setEnabled(item->isEnabled());
  }
}

// Gives the callback from makeImageAction the same way out as a plain item's trigger.
void Menu::activateImageItem(MenuItem& item)
{
  sendItemAction(item);
}

void Menu::opened()
{
  // The check keeps one hold per opening, even if Qt announces the menu twice; closed() lets it
  // go.
  if (!hold_)
    hold_.emplace(RunLoop::main());
  // Must come before the rebuild, so that the new Qt actions show the delegate's items and their
  // fresh state.
  update();
  rebuildQtMenu();
}

void Menu::closed()
{
  hold_.reset();
}

// Builds a bar from the items that have a submenu and leaves out the others. It is not kept up to
// date: top-level items added later do not appear. The QMenus still belong to their Menu objects,
// while the bar belongs to `parent`, or to the caller if that is null.
QMenuBar* Menu::makeMenuBar(QWidget* parent)
{
  auto* bar = new QMenuBar(parent);
  for (const auto& item : items_)
    if (item->submenu_) {
      QMenu* sub = item->submenu_->qtMenu();
      sub->setTitle(QString::fromStdString(item->title()));
      bar->addMenu(sub);
    }
  return bar;
}

}  // namespace platform::gui
