#pragma once
// Undo and redo histories of steps. A step is a top-level group of entries,
// each a closure on a target identity; nested groups fold into the group
// around them. Undo runs a step's entries newest first; whatever they
// register meanwhile becomes one redo step with the same action name (and
// redo puts its registrations back on the undo history), which is how
// symmetric entries that register themselves again move between histories.
//
// Grouping by event: a registration made with no group open opens one,
// which closes when the event being handled ends (or, outside any event,
// at the end of the run loop's pass or at the next undo).
//
// Will/did undo and redo, group opening and closing are posted through the
// default centre with the undo manager as object.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/NotificationCenter.h"

namespace platform {

class RunLoop;

inline constexpr char UndoManagerCheckpoint[] = "UndoManagerCheckpoint";
inline constexpr char UndoManagerDidOpenUndoGroup[] = "UndoManagerDidOpenUndoGroup";
inline constexpr char UndoManagerWillCloseUndoGroup[] = "UndoManagerWillCloseUndoGroup";
inline constexpr char UndoManagerDidCloseUndoGroup[] = "UndoManagerDidCloseUndoGroup";
inline constexpr char UndoManagerWillUndoChange[] = "UndoManagerWillUndoChange";
inline constexpr char UndoManagerDidUndoChange[] = "UndoManagerDidUndoChange";
inline constexpr char UndoManagerWillRedoChange[] = "UndoManagerWillRedoChange";
inline constexpr char UndoManagerDidRedoChange[] = "UndoManagerDidRedoChange";
// In the user information of the did-close notification (value true) when
// the closing top-level group put a new step on the undo history outside
// undo and redo: a change was made.
inline constexpr char UndoManagerStepAddedKey[] = "UndoManagerStepAdded";

class UndoManager {
public:
  using Action = std::function<void()>;

  UndoManager();
  explicit UndoManager(RunLoop& loop, NotificationCenter& center = NotificationCenter::defaultCenter());
  virtual ~UndoManager();
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  // Where its notifications go and whose events group its steps.
  NotificationCenter& notificationCenter() const { return center_; }
  RunLoop& runLoop() const { return loop_; }

  // --- Recording -----------------------------------------------------------
  // `target` identifies whose entry this is (for removal); never dereferenced.
  void registerUndo(const void* target, Action action);
  // The same, but with no group open the entry joins the step closed last
  // when that step was closed while the event being handled now ran: a
  // change that follows from another (a tool reloading what a command just
  // changed) then undoes with it instead of making a nameless step of its
  // own. Otherwise, and with a group open (an undo or redo building its
  // mirror step), it is registered as registerUndo() does.
  void registerUndoWithLastStep(const void* target, Action action);

  void beginUndoGrouping();
  void endUndoGrouping();  // an unbalanced end is ignored
  int groupingLevel() const { return groupingLevel_; }

  void setGroupsByEvent(bool on) { groupsByEvent_ = on; }
  bool groupsByEvent() const { return groupsByEvent_; }

  // Names the step being recorded; with no group open and grouping by
  // event, the step of the current event; otherwise the newest step.
  void setActionName(const std::string& name);

  void disableUndoRegistration() { ++registrationDisabled_; }
  void enableUndoRegistration();  // unbalanced calls are ignored
  bool isUndoRegistrationEnabled() const { return registrationDisabled_ == 0; }

  // Number of steps kept per history; 0 keeps all. The oldest steps go.
  void setLevelsOfUndo(int levels);
  int levelsOfUndo() const { return levels_; }

  // --- Replaying -------------------------------------------------------------
  // Both close a group left open first; they refuse (false) with groups
  // nested inside it open, while a replay runs, or with nothing to replay.
  bool undo();
  bool redo();
  bool canUndo() const;
  bool canRedo() const;
  bool isUndoing() const { return undoing_; }
  bool isRedoing() const { return redoing_; }
  std::string undoActionName() const;
  std::string redoActionName() const;
  // The Undo and Redo menu items' titles: "Undo Create Box", or "Undo"
  // alone for a step without a name.
  std::string undoMenuItemTitle() const;
  std::string redoMenuItemTitle() const;
  std::size_t undoStepCount() const { return undoStack_.size(); }
  std::size_t redoStepCount() const { return redoStack_.size(); }

  // --- Removal ---------------------------------------------------------------
  // Empties both histories and the group being recorded (its nesting stays,
  // so the caller's endUndoGrouping() still balances). Entries of a step
  // being replayed that have not run yet are not run.
  virtual void removeAllActions();
  // The same for the entries of one target only.
  virtual void removeAllActionsWithTarget(const void* target);

private:
  struct Entry {
    const void* target = nullptr;
    Action action;
    bool removed = false;
  };
  struct Step {
    std::vector<std::shared_ptr<Entry>> entries;
    std::string actionName;
  };
  enum class Destination { Undo, Redo };

  void openEventGroup();
  void openGroup();
  void closeGroup();
  void closeEventGroup();
  bool closeLeftOpenGroup();
  bool pushStep(Step step, Destination destination);
  void replay(std::vector<Step>& from, bool undoing);
  void trim(std::vector<Step>& history);
  void removeEntries(const void* target, bool everyTarget);
  void post(const char* name, UserInfo userInfo = {});

  RunLoop& loop_;
  NotificationCenter& center_;
  ObserverToken eventEnd_;
  std::vector<Step> undoStack_;
  std::vector<Step> redoStack_;
  Step open_;                        // the top-level group being recorded
  Destination openDestination_ = Destination::Undo;
  int groupingLevel_ = 0;
  bool openedForEvent_ = false;      // the open top-level group was opened automatically
  bool lastStepOfThisEvent_ = false; // the newest undo step was closed during the current event
  Step* replaying_ = nullptr;        // the step whose entries run now
  bool undoing_ = false;
  bool redoing_ = false;
  bool groupsByEvent_ = true;
  int registrationDisabled_ = 0;
  int levels_ = 0;
};

}  // namespace platform
