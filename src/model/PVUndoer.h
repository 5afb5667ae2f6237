#pragma once
// Records the steps of one document on its undo manager. Every tool,
// command and palette records its change here as one step:
//
//   auto area = PVDamageArea::damageArea();
//   undoer.beginUndoGroupingWithUndoDamageArea(area);
//   undoer.setActionName(localized("Delete"));
//   area->addDamageRect(graphic->totalBbox());          // before the change
//   undoer.recordUndo(PVUndoer::operation(graphic, &PVGraphic::undeleteMe),
//                     PVUndoer::operation(graphic, &PVGraphic::deleteMe));
//   graphic->deleteMe();                                   // the caller makes the change
//   undoer.endUndoGroupingWithRedoDamageArea(area);
//   postDesignChanged(design, PVDesignChangeGraphicsChanged, area);
//
// Entries are symmetric pairs: undoing the step runs the undo half, redoing
// it the redo half, and each entry registers itself again as it runs, which
// moves it between the two histories. Entries run newest first on undo and
// oldest first on redo, so an entry that must be undone after the others
// (restoring the selection once deleted graphics are back) is recorded first.
//
// Undo and redo redraw before they return: the group's opening entry, which
// runs last on undo, posts PVDesignChanged (type 2) with the area given at
// the opening; the closing entry, which runs last on redo, posts it with the
// area given at the closing. The area is shared, so rectangles added after
// the group opened are redrawn too. Recording posts nothing; the editor
// posts its own notification after closing the group. While a damage-area
// group replays, the colour palettes are frozen and rebuild once at the end.
//
// How registrations become steps:
// - A group opened here with no group open is a step of its own, also when
//   several are recorded while one event is handled.
// - Registrations made with no group open (loose ones) during one event form
//   one step; a group opened while they are waiting joins that step.
//
// Every entry, the redraw entries too, is filed on the undo manager under
// this undoer's identity: removeAllActionsWithTarget(&undoer) takes back
// everything recorded through it and nothing else (a tool with an undoer of
// its own drops its building steps that way). Entries keep what their
// operations hold (graphics, arrays...) for as long as they stay in a
// history. They never call the undoer, so a tool's own undoer may go while
// its steps stay in the document's history.

#include "graphics/services/PVUndoRecorder.h"
#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UndoManager.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class PVDesign;

class PVUndoer : public PVUndoRecorder {
public:
  using Operation = std::function<void()>;

  // `design` is the object of every notification posted (not owned, never
  // dereferenced); the undo manager is shared with the document.
  PVUndoer(const PVDesign* design, std::shared_ptr<platform::UndoManager> undoManager,
           platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());

  // --- Entries -------------------------------------------------------------
  // One symmetric entry. Either half may be empty: the entry then does
  // nothing that way but stays in the histories. Recording runs neither half.
  void recordUndo(Operation undo, Operation redo);
  // The same entry added to the step closed last during the event being
  // handled, when there is one (UndoManager::registerUndoWithLastStep()):
  // for a change that follows from the one just recorded.
  void recordUndoWithLastStep(Operation undo, Operation redo);
  // The same; the entry is filed under this undoer, not under `target`.
  void registerUndoRedo(const void* /*target*/, Operation undo, Operation redo) override
  {
    recordUndo(std::move(undo), std::move(redo));
  }

  // An operation with up to two arguments on a shared object; the object and
  // the arguments live as long as the operation:
  //   PVUndoer::operation(layer, &PVDesignLayer::insertGraphic, graphic, index)
  template <typename T, typename Member, typename... Args>
    requires(sizeof...(Args) <= 2 && std::invocable<Member, T&, Args&...>)
  static Operation operation(std::shared_ptr<T> object, Member member, Args... args)
  {
    return [object = std::move(object), member, ... args = std::move(args)] {
      std::invoke(member, *object, args...);
    };
  }

  void setActionName(const std::string& name);

  // --- Groups ----------------------------------------------------------------
  // Undo and redo post PVDesignChanged without a damage area: the canvas
  // redraws everything.
  void beginUndoGroupingWithFullRedraw();
  void endUndoGroupingWithFullRedraw();
  // Undo redraws `area` as it is when the undo runs; redo redraws the area
  // given at the closing (normally the same one). A null area redraws
  // nothing.
  void beginUndoGroupingWithUndoDamageArea(std::shared_ptr<PVDamageArea> area);
  void endUndoGroupingWithRedoDamageArea(std::shared_ptr<PVDamageArea> area);

  platform::UndoManager& undoManager() const { return *undoManager_; }
  const PVDesign* owningDesign() const { return owningDesign_; }

private:
  // What the replaying entries need; copied into them.
  struct Replay {
    const PVDesign* design;
    platform::UndoManager* manager;  // owns the entries, so it outlives them
    platform::NotificationCenter* center;
    const void* identity;            // the undoer, under which entries are filed
  };
  enum class Side { Undo, Redo };

  void openGroup();
  Replay replay() const { return {owningDesign_, undoManager_.get(), &center_, this}; }
  static void registerEntry(const Replay& replay, std::shared_ptr<const std::pair<Operation, Operation>> pair);
  // What the undo manager runs for one symmetric entry.
  static platform::UndoManager::Action entryAction(const Replay& replay,
                                                   std::shared_ptr<const std::pair<Operation, Operation>> pair);
  static void registerFullRedraw(const Replay& replay, Side side);
  static void registerRedraw(const Replay& replay, Side side, std::shared_ptr<PVDamageArea> area);

  const PVDesign* owningDesign_;
  std::shared_ptr<platform::UndoManager> undoManager_;
  platform::NotificationCenter& center_;
};
