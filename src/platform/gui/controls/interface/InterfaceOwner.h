#pragma once
// Whatever loads an interface file: a window controller, a controls view,
// the application delegate. It receives the file's objects by name through
// its outlet table, is the target of the file's actions unless they name
// the first responder, and keeps the file's top-level objects (and the menu
// its menu bar became) for as long as it lives.

// MenuItem.h needs QAction complete where it is used.
#include <QAction>

#include "platform/gui/menus/Menu.h"
#include "platform/gui/events/Responder.h"

#include <QObject>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::gui {

class InterfaceOwner : public Responder {
public:
  // The outlets a class has, by object name, and the table of its base class.
  class OutletTable {
  public:
    using Setter = std::function<void(InterfaceOwner& self, QObject* object)>;

    OutletTable(const OutletTable* base, std::initializer_list<std::pair<const std::string, Setter>> entries)
        : base_(base), entries_(entries)
    {
    }

    const Setter* find(const std::string& name) const;

    // An outlet that is a member `W* T::*field`: set when the object is a W.
    template <class T, class W>
    static Setter member(W* T::*field)
    {
      return
          [field](InterfaceOwner& self, QObject* object) { static_cast<T&>(self).*field = dynamic_cast<W*>(object); };
    }

  private:
    const OutletTable* base_;
    std::map<std::string, Setter> entries_;
  };

  InterfaceOwner();
  ~InterfaceOwner() override;

  virtual const OutletTable& outletTable() const;
  // Called once the file's outlets and actions are connected.
  virtual void awakeFromInterface() {}

  const std::vector<std::unique_ptr<QObject>>& topLevelObjects() const { return topLevelObjects_; }
  // Hands one of them over to the caller (a window taking a view as its
  // content); nothing when it is not one of them.
  QObject* releaseTopLevelObject(QObject* object);
  // The file's menu bar as a menu of submenus, if it had one.
  Menu* interfaceMenu() const { return menu_.get(); }

private:
  friend class InterfaceLoader;

  std::vector<std::unique_ptr<QObject>> topLevelObjects_;
  std::unique_ptr<Menu> menu_;
};

}  // namespace platform::gui
