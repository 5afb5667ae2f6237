/*
 * Holds what one menu entry shows and sends, and passes later changes on to its QAction while one
 * exists. setTitle, setState and setEnabled store the value first and touch qtAction_ only when it
 * is set, so an item can be changed before Qt shows it. Key handling has two halves that share
 * keyEquivalent_ and keyMask_: matchesKeyEquivalent compares a key press with them, and
 * keyEquivalentName turns them into display text. Both read a lone capital as asking for Shift.
 */
#include "platform/gui/menus/MenuItem.h"

#include "platform/gui/menus/Menu.h"

#include <QAction>
#include <QKeySequence>

#include <cctype>

namespace platform::gui {
namespace {

constexpr std::uint32_t kMatchedModifiers = ShiftKeyMask | ControlKeyMask | AlternateKeyMask | CommandKeyMask;

bool isLoneCapital(const std::string& key)
{
  return key.size() == 1 && std::isupper(static_cast<unsigned char>(key[0]));
}

bool isLoneLetter(const std::string& key)
{
  return key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]));
}

std::string lowered(std::string s)
{
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent)
    : title_(std::move(title)), action_(std::move(action)), keyEquivalent_(std::move(keyEquivalent)),
      keyMask_(CommandKeyMask)
{
}

MenuItem::~MenuItem()
{
  // The QPointer reads null once Qt has destroyed the action, so nothing is deleted twice.
  delete qtAction_.data();
}

std::unique_ptr<MenuItem> MenuItem::separatorItem()
{
  auto item = std::make_unique<MenuItem>("", "");
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

void MenuItem::setTitle(std::string title)
{
  title_ = std::move(title);
  if (qtAction_)
    qtAction_->setText(QString::fromStdString(title_) + QString::fromStdString(keyEquivalentText()));
}

void MenuItem::setTitleKeepingMnemonic(std::string title)
{
  // A title "&Undo" given "Undo Move" becomes "&Undo Move"; only a leading & is carried over.
  if (title_.starts_with('&') && !title.starts_with('&'))
    title.insert(0, 1, '&');
  if (title != title_)
    setTitle(std::move(title));
}

void MenuItem::setState(MenuItemState state)
{
  state_ = state;
  if (qtAction_) {
    qtAction_->setCheckable(state != MenuItemState::Off);
    qtAction_->setChecked(state == MenuItemState::On);
  }
}

void MenuItem::setEnabled(bool enabled)
{
  enabled_ = enabled;
  if (qtAction_)
    qtAction_->setEnabled(enabled);
}

void MenuItem::setSubmenu(std::unique_ptr<Menu> submenu)
{
  submenu_ = std::move(submenu);
  if (submenu_)
    submenu_->supermenu_ = menu_;
}

bool MenuItem::matchesKeyEquivalent(const Event& e) const
{
  if (keyEquivalent_.empty() || e.type != EventType::KeyDown || separator_)
    return false;
  // Key "Z" with Command wants Command and Shift, while "z" wants Command alone. The modifiers
  // held must equal the wanted ones exactly, so an extra Alternate makes no match.
  std::uint32_t wanted = keyMask_ & kMatchedModifiers;
  if (isLoneCapital(keyEquivalent_))
    wanted |= ShiftKeyMask;
  std::uint32_t held = e.modifierFlags & kMatchedModifiers;
  if (!isLoneLetter(keyEquivalent_)) {
    // Shift makes the character itself ("?" is Shift+/), so it is not asked
    // for separately.
    wanted &= ~ShiftKeyMask;
    held &= ~ShiftKeyMask;
    return held == wanted && e.charactersIgnoringModifiers == keyEquivalent_;
  }
  // Case is ignored for letters because Shift has already been compared as a modifier.
  return held == wanted && lowered(e.charactersIgnoringModifiers) == lowered(keyEquivalent_);
}

std::string MenuItem::keyEquivalentText() const
{
  const std::string name = keyEquivalentName();
  if (name.empty())
    return {};
  // Appended rather than "\t" + name: GCC 12 warns wrongly (-Wrestrict) on
  // that operator at -O2.
  std::string text(1, '\t');
  text += name;
  return text;
}

std::string MenuItem::keyEquivalentName() const
{
  if (keyEquivalent_.empty())
    return {};
  int keys = 0;
  std::uint32_t mask = keyMask_;
  if (isLoneCapital(keyEquivalent_))
    mask |= ShiftKeyMask;
  // Command becomes Qt's CTRL and Control its META, so "Z" with Command gives the combination
  // Ctrl+Shift+Z.
  if (mask & CommandKeyMask)
    keys |= Qt::CTRL;
  if (mask & AlternateKeyMask)
    keys |= Qt::ALT;
  if (mask & ControlKeyMask)
    keys |= Qt::META;
  if (mask & ShiftKeyMask)
    keys |= Qt::SHIFT;
  const QString key = QString::fromStdString(keyEquivalent_).toUpper();
  const QKeySequence base(key);
  if (base.isEmpty())
    return {};
  const QKeySequence sequence(QKeyCombination::fromCombined(keys | base[0].key()));
  return sequence.toString(QKeySequence::NativeText).toStdString();
}

QAction* MenuItem::qtAction() const
{
  return qtAction_.data();
}

}  // namespace platform::gui
