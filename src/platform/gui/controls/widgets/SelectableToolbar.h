#pragma once
// A toolbar of selectable items, as a preferences window shows one above its
// panes: each item an icon over a label, exactly one of them selected, and
// no customising. Choosing an item (a click, or selecting it from code)
// selects it; only a click calls the chooser.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QImage;
class QToolButton;

namespace platform::gui {

class SelectableToolbar : public QWidget {
public:
  struct Item {
    std::string identifier;
    std::string label;
    int tag = 0;
  };
  using Chooser = std::function<void(const Item& item)>;

  explicit SelectableToolbar(std::string identifier, QWidget* parent = nullptr);
  ~SelectableToolbar() override;

  const std::string& identifier() const { return identifier_; }
  // Adds an item at the end; an image that is null shows the label alone.
  void addItem(const Item& item, const QImage& image);
  const std::vector<Item>& items() const { return items_; }
  // Selects the item of `identifier`; an unknown one leaves none selected.
  void setSelectedItemIdentifier(const std::string& identifier);
  // Empty when none is selected.
  std::string selectedItemIdentifier() const;
  void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
  // The button of an item, for those who drive the toolbar; nullptr for an
  // unknown identifier.
  QToolButton* buttonForItem(const std::string& identifier) const;

private:
  int indexOf(const std::string& identifier) const;

  std::string identifier_;
  std::vector<Item> items_;
  std::vector<QToolButton*> buttons_;
  QButtonGroup* group_;
  QHBoxLayout* layout_;
  Chooser chooser_;
};

}  // namespace platform::gui
