/*
 * Forwards the brush commands to one PVApplyBrushRuns, made on first use and kept for later calls.
 */
#include "commands/PVApplyBrushRuns.h"
#include "commands/PVGraphicViewActions.h"

PVApplyBrushRuns& PVGraphicViewActions::applyBrushRuns()
{
  if (!applyBrushRuns_)
    applyBrushRuns_ = std::make_unique<PVApplyBrushRuns>(*this, runLoop_);
  return *applyBrushRuns_;
}

void PVGraphicViewActions::applyCurrentBrushSelectedObjects()
{
  applyBrushRuns().applyCurrentBrushSelectedObjects();
}

void PVGraphicViewActions::applyBrushFinishedChanging()
{
  applyBrushRuns().applyBrushFinishedChanging();
}

bool PVGraphicViewActions::applyBrushRunOpen() const
{
  // Asking creates nothing: before the first brush command there is no object, so no run is open.
  return applyBrushRuns_ && applyBrushRuns_->runOpen();
}
