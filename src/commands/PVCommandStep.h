#pragma once
// One undo step of a command: the undo group is opened with the damage area
// and the localized action name when the step is made, and closed with the
// same area when close() is called or the step goes out of scope, so that a
// command that leaves early never leaves its group open (an open group
// would swallow every later edit into one step).

#include "model/PVDamageArea.h"
#include "model/PVUndoer.h"

#include "platform/runtime/Localization.h"

#include <memory>
#include <string>
#include <utility>

class PVCommandStep {
public:
  // `area` may be null: the step then redraws nothing on undo and redo.
  PVCommandStep(PVUndoer& undoer, std::shared_ptr<PVDamageArea> area, const std::string& englishName)
      : undoer_(undoer), area_(std::move(area))
  {
    undoer_.beginUndoGroupingWithUndoDamageArea(area_);
    undoer_.setActionName(platform::localized(englishName));
  }
  ~PVCommandStep() { close(); }
  PVCommandStep(const PVCommandStep&) = delete;
  PVCommandStep& operator=(const PVCommandStep&) = delete;

  void record(PVUndoer::Operation undo, PVUndoer::Operation redo)
  {
    undoer_.recordUndo(std::move(undo), std::move(redo));
  }

  void close()
  {
    if (closed_)
      return;
    closed_ = true;
    undoer_.endUndoGroupingWithRedoDamageArea(area_);
  }

private:
  PVUndoer& undoer_;
  std::shared_ptr<PVDamageArea> area_;
  bool closed_ = false;
};
