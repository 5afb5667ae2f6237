/*
 * Fills the control set registry with one entry per tool panel, pairing a class name with a
 * function that returns the panel. The registry is handed the function and not the panel itself,
 * and the function goes through sharedControlSet(), so a lookup by name and a direct use of the
 * class reach the same instance.
 */
#include "options/sets/PVToolControlSets.h"

#include "options/framework/PVToolControlSetRegistry.h"
#include "options/sets/PVBrushToolControlSet.h"
#include "options/sets/PVMultiCopyToolControlSets.h"
#include "options/sets/PVPathToolControlSet.h"
#include "options/sets/PVShapeToolControlSets.h"
#include "options/sets/PVSimpleToolControlSets.h"
#include "options/sets/PVTextToolControlSet.h"

namespace {

// T is checked by the compiler but className is free text, so a misspelt name still builds and
// only shows up when a lookup by that name finds no panel. The lambda captures nothing: T alone
// decides which panel it returns.
template <class T>
void registerSet(const char* className)
{
  PVToolControlSetRegistry::registerControlSet(className,
                                               []() -> PVToolControlSet& { return PVToolControlSet::sharedControlSet<T>(); });
}

}  // namespace

// Each line spells its class twice, and the two must stay equal. A panel added to the program
// needs its own line here before it can be looked up by name.
void registerToolControlSets()
{
  registerSet<PVBoxToolControlSet>("PVBoxToolControlSet");
  registerSet<PVEllipseToolControlSet>("PVEllipseToolControlSet");
  registerSet<PVLineToolControlSet>("PVLineToolControlSet");
  registerSet<PVFreehandToolControlSet>("PVFreehandToolControlSet");
  registerSet<PVArcToolControlSet>("PVArcToolControlSet");
  registerSet<PVPolygonStarToolControlSet>("PVPolygonStarToolControlSet");
  registerSet<PVPathToolControlSet>("PVPathToolControlSet");
  registerSet<PVLineDistributeToolControlSet>("PVLineDistributeToolControlSet");
  registerSet<PVCircleDistributeToolControlSet>("PVCircleDistributeToolControlSet");
  registerSet<PVFanDistributeToolControlSet>("PVFanDistributeToolControlSet");
  registerSet<PVPathDistributeToolControlSet>("PVPathDistributeToolControlSet");
  registerSet<PVCombinedTransformToolControlSet>("PVCombinedTransformToolControlSet");
  registerSet<PVShearToolControlSet>("PVShearToolControlSet");
  registerSet<PVMeasureAngleToolControlSet>("PVMeasureAngleToolControlSet");
  registerSet<PVMeasureDistanceToolControlSet>("PVMeasureDistanceToolControlSet");
  registerSet<PVBoxZoomToolControlSet>("PVBoxZoomToolControlSet");
  registerSet<PVDragScrollToolControlSet>("PVDragScrollToolControlSet");
  registerSet<PVEyedropperToolControlSet>("PVEyedropperToolControlSet");
  registerSet<PVGradientToolControlSet>("PVGradientToolControlSet");
  registerSet<PVPickMoveToolControlSet>("PVPickMoveToolControlSet");
  registerSet<PVCopyToolControlSet>("PVCopyToolControlSet");
  registerSet<PVNetPickToolControlSet>("PVNetPickToolControlSet");
  registerSet<PVTextToolControlSet>("PVTextToolControlSet");
  registerSet<PVBrushToolControlSet>("PVBrushToolControlSet");
}
