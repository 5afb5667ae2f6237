/*
 * Ties class names to factories, so the interface loader can build a well from its name alone.
 * Each factory makes its well with an empty frame under the parent it is given.
 */
#include "options/wells/PVColorWellClasses.h"

#include "options/wells/PVAllowsGradientColorWell.h"
#include "options/wells/PVColorWell.h"
#include "options/wells/PVGradientOnlyColorWell.h"
#include "options/wells/PVOpaqueOnlyColorWell.h"
#include "options/wells/PVSetableBorderColorWell.h"
#include "options/wells/PVSmallAreaColorWell.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"

namespace {

// A well as an interface file makes it: woken once it is made.
template <class Well>
void registerWell(const char* className)
{
  platform::gui::InterfaceLoader::registerWidgetClass(className, [](QWidget* parent) -> QWidget* {
    auto* well = new Well(platform::Rect(), parent);
    // Called after the constructor has finished, so the virtual call reaches the override of Well
    // itself, which sets up such things as gradient drops or the tooltip area.
    well->awakeFromNib();
    return well;
  });
}

}  // namespace

void registerColorWellClasses()
{
  registerWell<PVSetableBorderColorWell>("PVSetableBorderColorWell");
  registerWell<PVColorWell>("PVColorWell");
  registerWell<PVSmallAreaColorWell>("PVSmallAreaColorWell");
  registerWell<PVAllowsGradientColorWell>("PVAllowsGradientColorWell");
  registerWell<PVOpaqueOnlyColorWell>("PVOpaqueOnlyColorWell");
  registerWell<PVGradientOnlyColorWell>("PVGradientOnlyColorWell");
}
