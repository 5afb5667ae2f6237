#pragma once
// The document's undo manager: the platform one with a lock. While a text
// object is being typed its editor locks the manager, so that requests from
// anywhere to clear the histories leave the document's steps intact.

#include "platform/runtime/UndoManager.h"

class PVUndoManager : public platform::UndoManager {
public:
  using platform::UndoManager::UndoManager;

  // Both do nothing while locked.
  void removeAllActions() override;
  void removeAllActionsWithTarget(const void* target) override;

  void setLocked(bool locked) { locked_ = locked; }
  bool locked() const { return locked_; }

private:
  bool locked_ = false;
};
