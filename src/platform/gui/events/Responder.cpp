/*
 * Routes events along a chain of responders and looks up actions by name. dispatchEvent calls the
 * operation for the event's type; the versions here only call the same operation on the next
 * responder, until an override handles the event or the chain ends and it is dropped. Actions take
 * another path: performAction searches the tables of this one responder's class and its bases, and
 * does not walk the chain.
 */
#include "platform/gui/events/Responder.h"

namespace platform::gui {

ActionSender::~ActionSender() = default;

const ActionTable::Method* ActionTable::find(const std::string& action) const
{
  // Goes from the subclass's table towards the base, so a subclass entry hides one of the same
  // name further down. The result points into the table and is valid as long as the table is.
  for (const ActionTable* table = this; table; table = table->base_) {
    auto it = table->entries_.find(action);
    if (it != table->entries_.end())
      return &it->second;
  }
  return nullptr;
}

Responder::~Responder() = default;

namespace {

// A chain that loops back on itself would pass an event round for ever;
// no real chain is anywhere near this deep.
constexpr int kMaximumChainLength = 256;
// One count for all responders and operations, since each pass is a call nested inside the one
// before.
int passDepth = 0;

// Holds one level of passDepth for as long as a pass runs. The 256th nested pass still forwards;
// the 257th drops the event.
class PassScope {
public:
  PassScope() { ++passDepth; }
  ~PassScope() { --passDepth; }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;
  bool allowed() const { return passDepth <= kMaximumChainLength; }
};

}  // namespace

// The call on next is virtual, so its override gets the event. An override that calls the base
// version passes the event further.
#define PASS_ON(name)                                \
  void Responder::name(Event& e)                     \
  {                                                  \
    PassScope scope;                                 \
    Responder* next = nextResponder();               \
    if (next && scope.allowed())                     \
      next->name(e);                                 \
  }

PASS_ON(mouseDown)
PASS_ON(mouseDragged)
PASS_ON(mouseUp)
PASS_ON(mouseMoved)
PASS_ON(rightMouseDown)
PASS_ON(rightMouseDragged)
PASS_ON(rightMouseUp)
PASS_ON(otherMouseDown)
PASS_ON(otherMouseDragged)
PASS_ON(otherMouseUp)
PASS_ON(mouseEntered)
PASS_ON(mouseExited)
PASS_ON(scrollWheel)
PASS_ON(keyDown)
PASS_ON(keyUp)
PASS_ON(flagsChanged)
PASS_ON(tabletPoint)
PASS_ON(tabletProximity)

#undef PASS_ON

void Responder::dispatchEvent(Event& e)
{
  switch (e.type) {
  case EventType::LeftMouseDown:
    return mouseDown(e);
  case EventType::LeftMouseUp:
    return mouseUp(e);
  case EventType::LeftMouseDragged:
    return mouseDragged(e);
  case EventType::MouseMoved:
    return mouseMoved(e);
  case EventType::RightMouseDown:
    return rightMouseDown(e);
  case EventType::RightMouseUp:
    return rightMouseUp(e);
  case EventType::RightMouseDragged:
    return rightMouseDragged(e);
  case EventType::OtherMouseDown:
    return otherMouseDown(e);
  case EventType::OtherMouseUp:
    return otherMouseUp(e);
  case EventType::OtherMouseDragged:
    return otherMouseDragged(e);
  case EventType::MouseEntered:
    return mouseEntered(e);
  case EventType::MouseExited:
    return mouseExited(e);
  case EventType::ScrollWheel:
    return scrollWheel(e);
  case EventType::KeyDown:
    return keyDown(e);
  case EventType::KeyUp:
    return keyUp(e);
  case EventType::FlagsChanged:
    return flagsChanged(e);
  case EventType::TabletPoint:
    return tabletPoint(e);
  case EventType::TabletProximity:
    return tabletProximity(e);
  }
}

const ActionTable& Responder::actionTable() const
{
  // The empty table at which a chain of base tables can end.
  static const ActionTable table(nullptr, {});
  return table;
}

bool Responder::performAction(const std::string& action, ActionSender* sender)
{
  const ActionTable::Method* method = actionTable().find(action);
  if (!method)
    return false;
  (*method)(*this, sender);
  return true;
}

bool Responder::validateMenuItem(const MenuItem&)
{
  return true;
}

}  // namespace platform::gui
