/*
 * Clearing requests reach the platform manager only while unlocked; refused ones are dropped, not
 * postponed.
 */
#include "model/PVUndoManager.h"

void PVUndoManager::removeAllActions()
{
  if (!locked_)
    platform::UndoManager::removeAllActions();
}

void PVUndoManager::removeAllActionsWithTarget(const void* target)
{
  if (!locked_)
    platform::UndoManager::removeAllActionsWithTarget(target);
}
