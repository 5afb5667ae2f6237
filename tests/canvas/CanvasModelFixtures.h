/*
 * Builds a design and the services around it, then answers the canvas interfaces from plain public
 * members, so code that asks a canvas for its design, selection, scale or background can run
 * without a window. The settings hub is global state: the constructor installs it and the
 * destructor takes it out again, so only one model should live at a time. Tests put graphics into
 * a layer with the add helper and change the members directly to alter what the accessors answer.
 */
#pragma once
// A design with one layer behind a stand-in canvas, for the canvas's
// helpers that read a design without drawing it on screen: the picker and
// the alignment guides. Graphics made while the fixture lives are numbered
// in its registry.

#include "canvas/interfaces/PVGraphicPickerView.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVSimplePlacementManager.h"

#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"

#include "platform/system/UserDefaults.h"

namespace pellmark::testing {

// A settings hub whose pick trap and units a test chooses.
class CanvasHub : public PVSettingsHub {
public:
  explicit CanvasHub(platform::UserDefaults& defaults) : PVSettingsHub(defaults) {}
  std::int64_t pickHalfTrap() const override { return halfTrap; }
  std::int64_t halfTrap = 5;
};

class CanvasModel : public PVPlacementView, public PVGraphicPickerView {
public:
  CanvasModel()
  {
    PVSettingsHub::install(&hub);
    hub.setArrowheadManager(arrowheads);
    dashes->loadSystemLineDashes();
    hub.setLineDashManager(dashes);
    hub.setCurrentColorwayManager(table);
    hub.setCurrentSerialNumRegistry(registry);
    selection.setOwningDesign(&design);
    // The first layer is made last, when the hub already has its managers and the registry.
    design.addLayer();
  }
  // Runs before the members are destroyed, so the installed pointer does not outlive the hub it
  // points to.
  ~CanvasModel() override { PVSettingsHub::install(nullptr); }
  CanvasModel(const CanvasModel&) = delete;
  CanvasModel& operator=(const CanvasModel&) = delete;

  // Clearing hasDesign makes this null while the design member still exists, which gives a test a
  // canvas without a design.
  PVDesign* currentDesign() const override { return hasDesign ? const_cast<PVDesign*>(&design) : nullptr; }
  PVSelectionList* selectionList() const override { return const_cast<PVSelectionList*>(&selection); }
  PVPlacementManager* placementManager() const override { return const_cast<PVSimplePlacementManager*>(&placement); }
  double scale() const override { return viewScale; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return registry; }
  platform::Color backgroundColor() const override { return background; }

  PVDesignLayer& layer(std::int64_t index = 0) { return *design.graphicsLayer(index); }
  template <typename G>
  std::shared_ptr<G> add(std::shared_ptr<G> graphic, std::int64_t layerIndex = 0)
  {
    layer(layerIndex).addGraphic(graphic);
    return graphic;
  }

  platform::UserDefaults defaults{""};
  // Built from the defaults above it, so the two must stay in this order.
  CanvasHub hub{defaults};
  std::shared_ptr<PVColorwayManager> table = std::make_shared<PVColorwayManager>();
  std::shared_ptr<PVArrowheadManager> arrowheads = std::make_shared<PVArrowheadManager>();
  std::shared_ptr<PVLineDashManager> dashes = std::make_shared<PVLineDashManager>();
  std::shared_ptr<PVObjectSerialNumRegistry> registry = std::make_shared<PVObjectSerialNumRegistry>();
  PVDesign design{nullptr};
  PVSelectionList selection;
  PVSimplePlacementManager placement{this};
  double viewScale = 1;
  bool hasDesign = true;
  platform::Color background = platform::Color::deviceRGB(0.9, 0.9, 0.8, 1);
};

}  // namespace pellmark::testing
