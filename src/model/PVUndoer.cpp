#include "model/PVUndoer.h"

#include "graphics/services/PVSettingsHub.h"

PVUndoer::PVUndoer(const PVDesign* design, std::shared_ptr<platform::UndoManager> undoManager,
                   platform::NotificationCenter& center)
    : owningDesign_(design), undoManager_(std::move(undoManager)), center_(center)
{
}

// --- Entries -------------------------------------------------------------------

void PVUndoer::recordUndo(Operation undo, Operation redo)
{
  registerEntry(replay(), std::make_shared<const std::pair<Operation, Operation>>(std::move(undo), std::move(redo)));
}

void PVUndoer::recordUndoWithLastStep(Operation undo, Operation redo)
{
  const Replay r = replay();
  r.manager->registerUndoWithLastStep(
      r.identity, entryAction(r, std::make_shared<const std::pair<Operation, Operation>>(std::move(undo), std::move(redo))));
}

void PVUndoer::registerEntry(const Replay& replay, std::shared_ptr<const std::pair<Operation, Operation>> pair)
{
  replay.manager->registerUndo(replay.identity, entryAction(replay, std::move(pair)));
}

platform::UndoManager::Action PVUndoer::entryAction(const Replay& replay,
                                                    std::shared_ptr<const std::pair<Operation, Operation>> pair)
{
  return [replay, pair = std::move(pair)] {
    // Registered again first, so that the entry lands in the other history.
    registerEntry(replay, pair);
    if (replay.manager->isUndoing()) {
      if (pair->first)
        pair->first();
    } else if (replay.manager->isRedoing()) {
      if (pair->second)
        pair->second();
    }
  };
}

void PVUndoer::setActionName(const std::string& name)
{
  undoManager_->setActionName(name);
}

// --- Groups ----------------------------------------------------------------------

void PVUndoer::openGroup()
{
  // At the top level the platform would fold the group into the step of the
  // event being handled; keep it a step of its own instead.
  if (undoManager_->groupingLevel() == 0 && undoManager_->groupsByEvent()) {
    undoManager_->setGroupsByEvent(false);
    undoManager_->beginUndoGrouping();
    undoManager_->setGroupsByEvent(true);
    return;
  }
  undoManager_->beginUndoGrouping();
}

void PVUndoer::beginUndoGroupingWithFullRedraw()
{
  openGroup();
  registerFullRedraw(replay(), Side::Undo);
}

void PVUndoer::endUndoGroupingWithFullRedraw()
{
  registerFullRedraw(replay(), Side::Redo);
  undoManager_->endUndoGrouping();
}

void PVUndoer::beginUndoGroupingWithUndoDamageArea(std::shared_ptr<PVDamageArea> area)
{
  openGroup();
  registerRedraw(replay(), Side::Undo, std::move(area));
}

void PVUndoer::endUndoGroupingWithRedoDamageArea(std::shared_ptr<PVDamageArea> area)
{
  registerRedraw(replay(), Side::Redo, std::move(area));
  undoManager_->endUndoGrouping();
}

void PVUndoer::registerFullRedraw(const Replay& replay, Side side)
{
  replay.manager->registerUndo(replay.identity, [replay, side] {
    registerFullRedraw(replay, side);
    bool ours = side == Side::Undo ? replay.manager->isUndoing() : replay.manager->isRedoing();
    if (ours)
      postDesignChanged(replay.design, PVDesignChangeGraphicsChanged, nullptr, *replay.center);
  });
}

// The entry of one side runs last when its side replays: it posts the
// redraw and lets the colour palettes rebuild. Run first by the other side,
// it freezes them for the rest of that replay.
void PVUndoer::registerRedraw(const Replay& replay, Side side, std::shared_ptr<PVDamageArea> area)
{
  replay.manager->registerUndo(replay.identity, [replay, side, area] {
    registerRedraw(replay, side, area);
    platform::UndoManager& manager = *replay.manager;
    if (!manager.isUndoing() && !manager.isRedoing())
      return;
    bool ours = side == Side::Undo ? manager.isUndoing() : manager.isRedoing();
    if (ours && area)
      postDesignChanged(replay.design, PVDesignChangeGraphicsChanged, area, *replay.center);
    if (ours)
      PVSettingsHub::shared().thawColorUIUpdates();
    else
      PVSettingsHub::shared().freezeColorUIUpdates();
  });
}
