#pragma once
// Something that takes part in event handling and action dispatch. Event
// operations pass the event on to the next responder unless a subclass
// handles it. Actions are named as menus and controls name them
// ("groupObjects:"); each class lists the actions it answers in a table of
// its own that falls back to its base class's table.

#include "platform/gui/events/Event.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace platform::gui {

class MenuItem;
class Responder;

// Whatever sends an action: a menu item, a control. Actions read its tag.
class ActionSender {
public:
  virtual ~ActionSender();
  virtual int tag() const { return 0; }
};

// The actions a class answers, by name, and the table of its base class.
class ActionTable {
public:
  using Method = std::function<void(Responder& self, ActionSender* sender)>;

  ActionTable(const ActionTable* base, std::initializer_list<std::pair<const std::string, Method>> entries)
      : base_(base), entries_(entries)
  {
  }

  const Method* find(const std::string& action) const;

  // Turns a member `void T::name(ActionSender*)` into a table entry.
  template <class T>
  static Method member(void (T::*method)(ActionSender*))
  {
    return [method](Responder& self, ActionSender* sender) { (static_cast<T&>(self).*method)(sender); };
  }

private:
  const ActionTable* base_;
  std::map<std::string, Method> entries_;
};

class Responder {
public:
  Responder() = default;
  virtual ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  virtual Responder* nextResponder() const { return next_; }
  void setNextResponder(Responder* next) { next_ = next; }

  // --- Events: each passes the event to the next responder --------------
  virtual void mouseDown(Event& e);
  virtual void mouseDragged(Event& e);
  virtual void mouseUp(Event& e);
  virtual void mouseMoved(Event& e);
  virtual void rightMouseDown(Event& e);
  virtual void rightMouseDragged(Event& e);
  virtual void rightMouseUp(Event& e);
  virtual void otherMouseDown(Event& e);
  virtual void otherMouseDragged(Event& e);
  virtual void otherMouseUp(Event& e);
  virtual void mouseEntered(Event& e);
  virtual void mouseExited(Event& e);
  virtual void scrollWheel(Event& e);
  virtual void keyDown(Event& e);
  virtual void keyUp(Event& e);
  virtual void flagsChanged(Event& e);
  virtual void tabletPoint(Event& e);
  virtual void tabletProximity(Event& e);

  // Hands an event to the operation its type names.
  void dispatchEvent(Event& e);

  // --- Actions ------------------------------------------------------------
  // This class's table; subclasses that answer actions return their own,
  // made with their base class's table as its base.
  virtual const ActionTable& actionTable() const;
  bool respondsToAction(const std::string& action) const { return actionTable().find(action) != nullptr; }
  // Runs the action; false when this responder does not answer it.
  bool performAction(const std::string& action, ActionSender* sender);
  // Whether the item should be enabled while this responder is its target.
  virtual bool validateMenuItem(const MenuItem& item);

  // Whether typing goes to this responder as text (a field being edited),
  // so plain keys are not taken as commands first.
  virtual bool editsText() const { return false; }
  virtual bool acceptsFirstResponder() const { return false; }
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

private:
  Responder* next_ = nullptr;
};

}  // namespace platform::gui
