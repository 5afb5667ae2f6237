#pragma once
// Shared pieces of the colour-table tests: notification counters and an
// undo recorder that replays its entries like the document's undoer.

#include "graphics/PVColorwayManager.h"
#include "graphics/PVUndoRecorder.h"

#include "platform/NotificationCenter.h"

#include <functional>
#include <vector>

// Counts the table's notifications (any table when `table` is null).
class TableNotifications {
public:
  explicit TableNotifications(const PVColorwayManager* table = nullptr)
      : resizedToken_(observe(PVGraphicColorwayResized, table, resized)),
        changedToken_(observe(PVCurrentColorwayChanged, table, colorwayChanged))
  {
  }
  TableNotifications(const TableNotifications&) = delete;
  TableNotifications& operator=(const TableNotifications&) = delete;

  int resized = 0;
  int colorwayChanged = 0;

private:
  static platform::ObserverToken observe(const char* name, const void* object, int& counter)
  {
    return platform::NotificationCenter::defaultCenter().addObserver(
        name, object, [&counter](const platform::Notification&) { ++counter; });
  }

  platform::ObserverToken resizedToken_;
  platform::ObserverToken changedToken_;
};

// Keeps every recorded pair; undo runs them newest first, redo oldest first.
class FakeUndoRecorder : public PVUndoRecorder {
public:
  struct Entry {
    const void* target;
    std::function<void()> undo;
    std::function<void()> redo;
  };

  void registerUndoRedo(const void* target, std::function<void()> undo, std::function<void()> redo) override
  {
    entries.push_back({target, std::move(undo), std::move(redo)});
  }

  void undoAll()
  {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      it->undo();
  }

  void redoAll()
  {
    for (Entry& entry : entries)
      entry.redo();
  }

  std::vector<Entry> entries;
};
