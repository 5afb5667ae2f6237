#pragma once
// One entry of a menu: a title, the action it sends (to its target, or
// along the responder chain), a tag, a key equivalent, a state mark, an
// image, a represented object and perhaps a submenu. Whether it is enabled
// is decided each time its menu opens (and before its key equivalent
// fires) by asking the action's target.

#include "platform/gui/events/Responder.h"

#include <QImage>
#include <QPointer>

#include <any>
#include <cstdint>
#include <memory>
#include <string>

class QAction;

namespace platform::gui {

class Menu;

enum class MenuItemState : int { Mixed = -1, Off = 0, On = 1 };

class MenuItem : public ActionSender {
public:
  MenuItem(std::string title, std::string action, std::string keyEquivalent = {});
  ~MenuItem() override;
  static std::unique_ptr<MenuItem> separatorItem();

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // A new title that keeps the keyboard mnemonic of one like "&Undo".
  void setTitleKeepingMnemonic(std::string title);
  int tag() const override { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::string& action() const { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  Responder* target() const { return target_; }
  void setTarget(Responder* target) { target_ = target; }

  // A lone capital letter asks for Shift as well.
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
  std::uint32_t keyEquivalentModifierMask() const { return keyMask_; }
  void setKeyEquivalentModifierMask(std::uint32_t mask) { keyMask_ = mask; }
  bool matchesKeyEquivalent(const Event& e) const;
  // How the key equivalent is written after the title (display only).
  std::string keyEquivalentText() const;
  // The key equivalent as this desktop names it ("Ctrl+Z"); empty without one.
  std::string keyEquivalentName() const;

  MenuItemState state() const { return state_; }
  void setState(MenuItemState state);
  const QImage& image() const { return image_; }
  void setImage(const QImage& image) { image_ = image; }
  // A wide image (a sample of a font) shown at its own size in points with
  // no title, where a plain item's image is a small square icon.
  bool showsImageAtOwnSize() const { return showsImageAtOwnSize_; }
  void setShowsImageAtOwnSize(bool flag) { showsImageAtOwnSize_ = flag; }
  const std::any& representedObject() const { return representedObject_; }
  void setRepresentedObject(std::any object) { representedObject_ = std::move(object); }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool isSeparatorItem() const { return separator_; }

  Menu* submenu() const { return submenu_.get(); }
  void setSubmenu(std::unique_ptr<Menu> submenu);
  bool hasSubmenu() const { return submenu_ != nullptr; }
  Menu* menu() const { return menu_; }

  // The Qt action that shows the item while its menu is open, if any.
  QAction* qtAction() const;

private:
  friend class Menu;

  std::string title_;
  std::string action_;
  std::string keyEquivalent_;
  std::uint32_t keyMask_;
  int tag_ = 0;
  Responder* target_ = nullptr;
  MenuItemState state_ = MenuItemState::Off;
  QImage image_;
  std::any representedObject_;
  bool enabled_ = true;
  bool hidden_ = false;
  bool separator_ = false;
  bool showsImageAtOwnSize_ = false;
  std::unique_ptr<Menu> submenu_;
  Menu* menu_ = nullptr;
  QPointer<QAction> qtAction_;
};

}  // namespace platform::gui
