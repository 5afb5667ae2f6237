#include "platform/runtime/UndoManager.h"

#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"

#include <algorithm>

namespace platform {

UndoManager::UndoManager() : UndoManager(RunLoop::main()) {}

UndoManager::UndoManager(RunLoop& loop, NotificationCenter& center) : loop_(loop), center_(center)
{
  eventEnd_ = loop_.observeEventEnd([this] {
    closeEventGroup();
    lastStepOfThisEvent_ = false;
  });
}

UndoManager::~UndoManager() = default;

// --- Recording ------------------------------------------------------------------

void UndoManager::registerUndo(const void* target, Action action)
{
  if (!isUndoRegistrationEnabled() || !action)
    return;
  bool alone = false;
  if (groupingLevel_ == 0) {
    if (groupsByEvent_) {
      openEventGroup();
    } else {
      // Nothing to group it with: it becomes a step of its own rather than
      // getting lost.
      openGroup();
      alone = true;
    }
  }
  // A new change makes what was undone unreachable.
  if (openDestination_ == Destination::Undo && !undoing_ && !redoing_)
    redoStack_.clear();
  open_.entries.push_back(std::make_shared<Entry>(Entry{target, std::move(action), false}));
  if (alone)
    closeGroup();
}

void UndoManager::registerUndoWithLastStep(const void* target, Action action)
{
  if (!isUndoRegistrationEnabled() || !action)
    return;
  if (groupingLevel_ > 0 || !lastStepOfThisEvent_ || undoStack_.empty()) {
    registerUndo(target, std::move(action));
    return;
  }
  undoStack_.back().entries.push_back(std::make_shared<Entry>(Entry{target, std::move(action), false}));
}

void UndoManager::beginUndoGrouping()
{
  // Inside an event an explicit group nests in the event's group, so that
  // loose registrations of the same event join its step.
  if (groupingLevel_ == 0 && groupsByEvent_ && loop_.isHandlingEvent() && !undoing_ && !redoing_)
    openEventGroup();
  openGroup();
}

void UndoManager::endUndoGrouping()
{
  // During a replay the bottom level is the mirror step, which only the
  // replay itself closes.
  int floor = replaying_ ? 1 : 0;
  if (groupingLevel_ > floor)
    closeGroup();
}

void UndoManager::setActionName(const std::string& name)
{
  if (groupingLevel_ > 0) {
    open_.actionName = name;
    return;
  }
  if (!isUndoRegistrationEnabled())
    return;
  if (groupsByEvent_) {
    // Named before its first entry: the name belongs to this event's step.
    openEventGroup();
    open_.actionName = name;
  } else if (!undoStack_.empty()) {
    undoStack_.back().actionName = name;
  }
}

void UndoManager::enableUndoRegistration()
{
  if (registrationDisabled_ > 0)
    --registrationDisabled_;
}

void UndoManager::setLevelsOfUndo(int levels)
{
  levels_ = std::max(0, levels);
  trim(undoStack_);
  trim(redoStack_);
}

void UndoManager::openEventGroup()
{
  openGroup();
  openedForEvent_ = true;
  // Outside any event the group closes at the end of the loop's pass.
  if (!loop_.isHandlingEvent())
    loop_.wakeUp();
}

void UndoManager::openGroup()
{
  post(UndoManagerCheckpoint);
  if (groupingLevel_ == 0) {
    open_ = Step{};
    openDestination_ = undoing_ ? Destination::Redo : Destination::Undo;
    openedForEvent_ = false;
  }
  ++groupingLevel_;
  post(UndoManagerDidOpenUndoGroup);
}

void UndoManager::closeGroup()
{
  post(UndoManagerCheckpoint);
  post(UndoManagerWillCloseUndoGroup);
  bool stepAdded = false;
  if (--groupingLevel_ == 0) {
    Step step = std::move(open_);
    open_ = Step{};
    openedForEvent_ = false;
    const bool pushed = pushStep(std::move(step), openDestination_);
    stepAdded = pushed && openDestination_ == Destination::Undo && !undoing_ && !redoing_;
    if (stepAdded)
      lastStepOfThisEvent_ = loop_.isHandlingEvent();
  }
  if (stepAdded)
    post(UndoManagerDidCloseUndoGroup, {{UndoManagerStepAddedKey, true}});
  else
    post(UndoManagerDidCloseUndoGroup);
}

void UndoManager::closeEventGroup()
{
  if (openedForEvent_ && groupingLevel_ == 1 && !undoing_ && !redoing_)
    closeGroup();
}

bool UndoManager::closeLeftOpenGroup()
{
  if (groupingLevel_ > 1)
    return false;
  if (groupingLevel_ == 1)
    closeGroup();
  return true;
}

bool UndoManager::pushStep(Step step, Destination destination)
{
  if (step.entries.empty())
    return false;  // an empty group is no step
  auto& history = destination == Destination::Undo ? undoStack_ : redoStack_;
  history.push_back(std::move(step));
  trim(history);
  return true;
}

void UndoManager::trim(std::vector<Step>& history)
{
  if (levels_ > 0 && history.size() > static_cast<std::size_t>(levels_))
    history.erase(history.begin(), history.end() - levels_);
}

// --- Replaying --------------------------------------------------------------------

bool UndoManager::undo()
{
  if (undoing_ || redoing_ || !closeLeftOpenGroup() || undoStack_.empty())
    return false;
  post(UndoManagerWillUndoChange);
  lastStepOfThisEvent_ = false;
  replay(undoStack_, true);
  post(UndoManagerDidUndoChange);
  return true;
}

bool UndoManager::redo()
{
  if (undoing_ || redoing_ || !closeLeftOpenGroup() || redoStack_.empty())
    return false;
  post(UndoManagerWillRedoChange);
  lastStepOfThisEvent_ = false;
  replay(redoStack_, false);
  post(UndoManagerDidRedoChange);
  return true;
}

void UndoManager::replay(std::vector<Step>& from, bool undoing)
{
  Step step = std::move(from.back());
  from.pop_back();
  (undoing ? undoing_ : redoing_) = true;
  // What the entries register forms the mirror step, under the same name.
  openGroup();
  open_.actionName = step.actionName;
  replaying_ = &step;
  // Newest first both ways: the mirror step was recorded in reverse, so a
  // redo runs the original changes in their first order.
  for (std::size_t i = step.entries.size(); i-- > 0;) {
    std::shared_ptr<Entry> entry = step.entries[i];
    if (!entry->removed)
      entry->action();
  }
  replaying_ = nullptr;
  while (groupingLevel_ > 0)
    closeGroup();
  (undoing ? undoing_ : redoing_) = false;
}

bool UndoManager::canUndo() const
{
  bool openStepCounts = groupingLevel_ == 1 && openDestination_ == Destination::Undo && !open_.entries.empty();
  return !undoing_ && !redoing_ && (openStepCounts || !undoStack_.empty());
}

bool UndoManager::canRedo() const
{
  return !undoing_ && !redoing_ && !redoStack_.empty();
}

std::string UndoManager::undoActionName() const
{
  if (groupingLevel_ == 1 && openDestination_ == Destination::Undo && !open_.entries.empty())
    return open_.actionName;
  return undoStack_.empty() ? std::string() : undoStack_.back().actionName;
}

std::string UndoManager::redoActionName() const
{
  return redoStack_.empty() ? std::string() : redoStack_.back().actionName;
}

namespace {

std::string menuItemTitle(std::string_view verb, const std::string& actionName)
{
  std::string title = localized(verb);
  if (!actionName.empty())
    title += " " + actionName;
  return title;
}

}  // namespace

std::string UndoManager::undoMenuItemTitle() const
{
  return menuItemTitle("Undo", undoActionName());
}

std::string UndoManager::redoMenuItemTitle() const
{
  return menuItemTitle("Redo", redoActionName());
}

// --- Removal ----------------------------------------------------------------------

void UndoManager::removeAllActions()
{
  removeEntries(nullptr, true);
}

void UndoManager::removeAllActionsWithTarget(const void* target)
{
  removeEntries(target, false);
}

void UndoManager::removeEntries(const void* target, bool everyTarget)
{
  auto doomed = [&](const std::shared_ptr<Entry>& entry) { return everyTarget || entry->target == target; };
  auto prune = [&](Step& step) {
    for (auto& entry : step.entries) {
      if (doomed(entry))
        entry->removed = true;
    }
    std::erase_if(step.entries, [](const std::shared_ptr<Entry>& entry) { return entry->removed; });
  };
  auto pruneHistory = [&](std::vector<Step>& history) {
    for (Step& step : history)
      prune(step);
    std::erase_if(history, [](const Step& step) { return step.entries.empty(); });
  };
  const std::size_t undoSteps = undoStack_.size();
  pruneHistory(undoStack_);
  pruneHistory(redoStack_);
  // The step closed last may be gone; another one must not take its place.
  if (undoStack_.size() != undoSteps)
    lastStepOfThisEvent_ = false;
  prune(open_);
  // The step being replayed only loses its entries' turn: its list stays
  // as it is while the replay walks it.
  if (replaying_) {
    for (auto& entry : replaying_->entries) {
      if (doomed(entry))
        entry->removed = true;
    }
  }
}

void UndoManager::post(const char* name, UserInfo userInfo)
{
  center_.post(name, this, std::move(userInfo));
}

}  // namespace platform
