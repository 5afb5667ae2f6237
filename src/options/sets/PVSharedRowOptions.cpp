/*
 * Passes a panel's choices straight to the shared stroke, effects and colour well rows and
 * remembers nothing itself, so each choice lasts until some later call on the same row replaces
 * it.
 */
#include "options/sets/PVSharedRowOptions.h"

#include "options/views/effects/PVEffectsControlsView.h"
#include "options/views/stroke/PVNewStrokeControlsView.h"
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"

namespace PVSharedRowOptions {

void editToolContext(bool colorWells)
{
  // False leaves the wells untouched rather than switching them back, so they keep whatever source
  // an earlier panel gave them.
  if (colorWells)
    PVSFColorWellsAndButtonsControlsView::sharedControlsView().setValidateFromAttributeRecord(nullptr);
  PVNewStrokeControlsView::sharedControlsView().setValidateFromAttributeRecord(nullptr);
  PVEffectsControlsView::sharedControlsView().setValidateFromAttributeRecord(nullptr);
}

void showEffects(bool softEdges, bool shadows, bool blendMode)
{
  PVEffectsControlsView& effects = PVEffectsControlsView::sharedControlsView();
  effects.setShowSoftEdges(softEdges);
  effects.setShowShadows(shadows);
  effects.setShowBlendMode(blendMode);
}

void showStrokeRows(bool cap, bool join, bool arrows)
{
  PVNewStrokeControlsView& stroke = PVNewStrokeControlsView::sharedControlsView();
  stroke.setHasLineCap(cap);
  stroke.setHasLineJoin(join);
  stroke.setHasArrows(arrows);
}

}  // namespace PVSharedRowOptions
