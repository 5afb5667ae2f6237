/*
 * Tells the interface loader how to make the custom views that the palettes' interface files name:
 * a class name is paired with a function that builds the widget under the given parent. Call this
 * before loading an interface that uses these names. The factories differ in who finishes the
 * view: the two swatch views are woken inside theirs, while the gradient editor is left for its
 * palette to wake.
 */
#include "app/palettes/framework/PVPaletteClasses.h"

#include "app/palettes/brushes/PVAcceptsBrushDragTableView.h"
#include "app/palettes/brushes/PVBrushButton.h"
#include "app/palettes/color/PVEditGradientFillView.h"
#include "app/palettes/color/PVFillStripSwatchView.h"
#include "app/palettes/arrange/PVLayerTableView.h"
#include "app/palettes/color/PVSwatchView.h"
#include "app/palettes/color/TNChipView.h"
#include "canvas/view/PVSimpleGraphicView.h"
#include "options/wells/PVColorWellClasses.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"

void registerPaletteClasses()
{
  using platform::gui::InterfaceLoader;
  registerColorWellClasses();
  InterfaceLoader::registerWidgetClass("PVSwatchView", [](QWidget* parent) -> QWidget* {
    auto* view = new PVSwatchView(platform::Rect(), parent);
    // Waking here, with an empty frame, works because awakeFromNib() sets the grid's own size and
    // loads its trash image.
    view->awakeFromNib();
    return view;
  });
  InterfaceLoader::registerWidgetClass("PVSpecialFillSwatchView", [](QWidget* parent) -> QWidget* {
    auto* view = new PVSpecialFillSwatchView(platform::Rect(), parent);
    view->awakeFromNib();
    return view;
  });
  InterfaceLoader::registerWidgetClass("PVAcceptsBrushDragTableView", [](QWidget* parent) -> QWidget* {
    return new PVAcceptsBrushDragTableView(parent);
  });
  InterfaceLoader::registerWidgetClass("PVBrushLibraryTableView",
                                       [](QWidget* parent) -> QWidget* { return new PVBrushLibraryTableView(parent); });
  InterfaceLoader::registerWidgetClass("PVBrushButton",
                                       [](QWidget* parent) -> QWidget* { return new PVBrushButton(parent); });
  InterfaceLoader::registerWidgetClass("PVLayerTableView",
                                       [](QWidget* parent) -> QWidget* { return new PVLayerTableView(parent); });
  // Woken by its palette once the file has given it its size.
  InterfaceLoader::registerWidgetClass("PVEditGradientFillView", [](QWidget* parent) -> QWidget* {
    return new PVEditGradientFillView(platform::Rect(), parent);
  });
  InterfaceLoader::registerWidgetClass(
      "TNChipView", [](QWidget* parent) -> QWidget* { return new TNChipView(platform::Rect(), parent); });
  InterfaceLoader::registerWidgetClass("PVSimpleGraphicView", [](QWidget* parent) -> QWidget* {
    // Its constructor is called without a parent, so the parent is set afterwards; until then
    // nothing owns the view.
    auto* view = new PVSimpleGraphicView;
    view->setParent(parent);
    return view;
  });
}
