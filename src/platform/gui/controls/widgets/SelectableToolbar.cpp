/*
 * Shows a row of checkable buttons, one for each added item, and lets an exclusive button group
 * hold the selection. items_, buttons_ and the group's ids run in parallel: an item's index is
 * also its button's index and id. Lookups by identifier go through indexOf(), and a click passes
 * the matching item to the chooser.
 */
#include "platform/gui/controls/widgets/SelectableToolbar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

namespace platform::gui {

namespace {
constexpr int kIconSide = 32;
}

SelectableToolbar::SelectableToolbar(std::string identifier, QWidget* parent)
    : QWidget(parent), identifier_(std::move(identifier)), group_(new QButtonGroup(this)),
      layout_(new QHBoxLayout(this))
{
  group_->setExclusive(true);
  layout_->setContentsMargins(8, 4, 8, 4);
  layout_->setSpacing(4);
  // This stretch stays the last entry of the layout, and addItem() relies on that when it inserts
  // before it.
  layout_->addStretch(1);
}

SelectableToolbar::~SelectableToolbar() = default;

void SelectableToolbar::addItem(const Item& item, const QImage& image)
{
  auto* button = new QToolButton(this);
  button->setObjectName(QString::fromStdString(item.identifier));
  button->setText(QString::fromStdString(item.label));
  button->setCheckable(true);
  button->setAutoRaise(true);
  if (!image.isNull()) {
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  } else {
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  // Taken before the push, so the first item gets 0. The group id makes checkedId() usable as an
  // index into items_.
  const std::size_t index = items_.size();
  group_->addButton(button, static_cast<int>(index));
  // Before the closing stretch, so the items stay left.
  layout_->insertWidget(layout_->count() - 1, button);
  items_.push_back(item);
  buttons_.push_back(button);
  QObject::connect(button, &QToolButton::clicked, this, [this, index] {
    if (chooser_)
      chooser_(items_[index]);
  });
  adjustSize();
}

// With duplicate identifiers the first item added is found.
int SelectableToolbar::indexOf(const std::string& identifier) const
{
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].identifier == identifier)
      return static_cast<int>(i);
  return -1;
}

void SelectableToolbar::setSelectedItemIdentifier(const std::string& identifier)
{
  const int index = indexOf(identifier);
  if (index >= 0) {
    // The exclusive group unchecks the button that was checked before.
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    return;
  }
  // An exclusive group keeps one checked; let it go for a moment.
  group_->setExclusive(false);
  for (QToolButton* button : buttons_)
    button->setChecked(false);
  group_->setExclusive(true);
}

std::string SelectableToolbar::selectedItemIdentifier() const
{
  // The group answers -1 when no button is checked.
  const int index = group_->checkedId();
  return index >= 0 ? items_[static_cast<std::size_t>(index)].identifier : std::string();
}

QToolButton* SelectableToolbar::buttonForItem(const std::string& identifier) const
{
  const int index = indexOf(identifier);
  return index >= 0 ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace platform::gui
