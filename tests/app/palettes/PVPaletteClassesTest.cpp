// The palettes and panels make the views and wells their interface files
// name by class, whatever was registered before them: a program linked
// statically holds a view's source only where code names its class, so
// every owner registers the classes of its file itself.

#include "app/PaletteFakes.h"
#include "app/palettes/arrange/PVGridController.h"
#include "app/palettes/arrange/PVLayerController.h"
#include "app/palettes/arrange/PVLayerTableView.h"
#include "app/panels/PVPreferencesController.h"
#include "options/wells/PVColorWell.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace pellmark::testing {
namespace {

using PaletteClassesTest = PaletteTest;

// As a program that never named these classes in code would have them.
void forgetClasses()
{
  for (const char* name :
       {"PVSetableBorderColorWell", "PVColorWell", "PVSmallAreaColorWell", "PVAllowsGradientColorWell",
        "PVOpaqueOnlyColorWell", "PVGradientOnlyColorWell", "PVLayerTableView"})
    platform::gui::InterfaceLoader::registerWidgetClass(name, [](QWidget*) -> QWidget* { return nullptr; });
}

TEST_F(PaletteClassesTest, OwnersMakeTheClassesTheirFilesName)
{
  struct Case {
    const char* name;
    std::function<bool()> madeItsView;
  };
  const Case cases[] = {
      {"grid palette",
       [] {
         PVGridController palette;
         return dynamic_cast<PVColorWell*>(palette.gridColorWell()) != nullptr;
       }},
      {"layer palette",
       [] {
         PVLayerController palette;
         return palette.layersTableView() != nullptr;
       }},
      {"preferences",
       [] {
         PVPreferencesController::releaseShared();  // made afresh
         const bool made = dynamic_cast<PVColorWell*>(
                               PVPreferencesController::sharedPalette().controlNamed("backgroundColorWell")) != nullptr;
         PVPreferencesController::releaseShared();
         return made;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forgetClasses();
    EXPECT_TRUE(c.madeItsView());
  }
}

}  // namespace
}  // namespace pellmark::testing
