#include "options/wells/PVOpaqueOnlyColorWell.h"

#include "platform/gui/controls/InterfaceLoader.h"

namespace {

const bool registeredOpaqueOnlyWell = [] {
  platform::gui::InterfaceLoader::registerWidgetClass("PVOpaqueOnlyColorWell", [](QWidget* parent) -> QWidget* {
    auto* well = new PVOpaqueOnlyColorWell(platform::Rect(), parent);
    well->awakeFromNib();
    return well;
  });
  return true;
}();

}  // namespace

void PVOpaqueOnlyColorWell::setColor(const platform::Color& color)
{
  (void)registeredOpaqueOnlyWell;
  PVSetableBorderColorWell::setColor(color.withAlphaComponent(1));
}
