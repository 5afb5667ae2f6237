/*
 * Forwards each request to the shared controller of the panel concerned.
 */
#include "app/panels/PVLineStylePanelsController.h"

#include "app/panels/PVNewArrowheadController.h"
#include "app/panels/PVNewLineDashController.h"

PVLineStylePanelsController& PVLineStylePanelsController::shared()
{
  static PVLineStylePanelsController panels;
  return panels;
}

void PVLineStylePanelsController::showNewLineDashPanel()
{
  PVNewLineDashController::sharedPalette().displayPanel();
}

void PVLineStylePanelsController::showNewArrowheadPanel(int whichEnd)
{
  PVNewArrowheadController& panel = PVNewArrowheadController::sharedPalette();
  // Set before the panel shows, so the preview opens with the right end; displayPanel clears the
  // path but keeps this choice.
  panel.setWhichEnd(whichEnd);
  panel.displayPanel();
}
