// Stacking order, move to layer, group and ungroup of PVGraphicViewActions.
// All of them keep the relative order of the graphics they move.

#include "commands/PVGraphicViewActions.h"

#include "commands/PVCommandStep.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"

#include "graphics/kinds/PVGroupGraphic.h"

#include <algorithm>
#include <ranges>

namespace {

const char* stackingActionName(unsigned code)
{
  switch (code) {
  case PVGraphicViewActions::kSendToBack:
    return "Send to Back";
  case PVGraphicViewActions::kPlaceOver:
    return "Place Over";
  case PVGraphicViewActions::kPlaceUnder:
    return "Place Under";
  default:
    return "Bring to Front";
  }
}

// Where a graphic goes in `destination`, counted after it left its layer.
std::int64_t stackingPosition(unsigned code, const PVDesignLayer& destination, const PVGraphic* reference)
{
  switch (code) {
  case PVGraphicViewActions::kSendToBack:
    return 0;
  case PVGraphicViewActions::kPlaceOver:
    return destination.positionOfGraphic(*reference) + 1;
  case PVGraphicViewActions::kPlaceUnder:
    return destination.positionOfGraphic(*reference);
  default:
    return destination.count();
  }
}

}  // namespace

void PVGraphicViewActions::changeStackingOrder(unsigned code, const GraphicPtr& reference, PVDesignLayer* layer)
{
  // Over and under place relative to a graphic: without one there is
  // nowhere to put anything.
  if (!hasSelection() || ((code == kPlaceOver || code == kPlaceUnder) && !reference))
    return;
  // Front appends bottom first, back inserts top first at the bottom, over
  // inserts top first just above the reference, under bottom first just
  // below it: each placed graphic is then where the next one is counted
  // from, and the moved graphics keep their order.
  std::vector<GraphicPtr> visiting = selectionList_->getGraphics();
  if (code == kSendToBack || code == kPlaceOver)
    std::ranges::reverse(visiting);
  const bool relative = code == kPlaceOver || code == kPlaceUnder;
  const std::shared_ptr<PVDesignLayer> referenceLayer =
      relative ? sharedLayer(PVDesignLayer::layerOf(*reference)) : nullptr;
  const std::shared_ptr<PVDesignLayer> forcedLayer = relative ? nullptr : sharedLayer(layer);

  auto area = PVDamageArea::damageArea();
  PVCommandStep step(*undoer(), area, stackingActionName(code));
  PVSelectionList* list = selectionList_;
  step.record([list] { list->rebuildList(); }, nullptr);
  for (const GraphicPtr& graphic : visiting) {
    if (graphic->lockedOrLayerIsLocked())
      continue;
    const std::shared_ptr<PVDesignLayer> source = sharedLayer(PVDesignLayer::layerOf(*graphic));
    if (!source)
      continue;
    std::shared_ptr<PVDesignLayer> destination;
    if (relative) {
      if (graphic == reference || !referenceLayer || referenceLayer->locked())
        continue;
      destination = referenceLayer;
    } else if (layer) {
      if (!forcedLayer || forcedLayer == source || forcedLayer->locked())
        continue;
      destination = forcedLayer;
    } else {
      destination = source;
    }

    const std::int64_t oldPosition = source->positionOfGraphic(*graphic);
    area->addDamageRect(graphic->totalBbox());
    source->removeGraphic(*graphic);
    const std::int64_t newPosition = stackingPosition(code, *destination, reference.get());
    destination->insertGraphic(graphic, newPosition);
    step.record([source, graphic, oldPosition] { source->insertGraphic(graphic, oldPosition); },
                [source, graphic] { source->removeGraphic(*graphic); });
    step.record([destination, graphic] { destination->removeGraphic(*graphic); },
                [destination, graphic, newPosition] { destination->insertGraphic(graphic, newPosition); });
  }
  list->rebuildList();
  step.record(nullptr, [list] { list->rebuildList(); });
  step.close();
  postDesignChanged(area);
}

std::int64_t PVGraphicViewActions::takeMembersFromLayers(const std::vector<GraphicPtr>& taken, PVCommandStep& step)
{
  // Each layer gives up its members in one pass: taking a thousand out of a
  // long layer one by one would shift the rest of it a thousand times.
  std::vector<std::pair<std::shared_ptr<PVDesignLayer>, std::vector<GraphicPtr>>> byLayer;
  for (const GraphicPtr& graphic : taken) {
    const std::shared_ptr<PVDesignLayer> layer = sharedLayer(PVDesignLayer::layerOf(*graphic));
    auto entry = std::ranges::find(byLayer, layer, &decltype(byLayer)::value_type::first);
    if (entry == byLayer.end())
      entry = byLayer.insert(byLayer.end(), {layer, {}});
    entry->second.push_back(graphic);
  }
  const auto pointers = [](const std::vector<GraphicPtr>& graphics) {
    std::vector<PVGraphic*> answer;
    answer.reserve(graphics.size());
    for (const GraphicPtr& graphic : graphics)
      answer.push_back(graphic.get());
    return answer;
  };
  std::int64_t lastPosition = 0;
  for (const auto& entry : byLayer) {
    // Named, not bound: the undo steps capture them.
    const std::shared_ptr<PVDesignLayer>& layer = entry.first;
    const std::vector<GraphicPtr>& members = entry.second;
    const std::vector<std::int64_t> positions = layer->removeGraphics(pointers(members));
    std::vector<std::pair<std::int64_t, GraphicPtr>> placed;
    placed.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
      placed.emplace_back(positions[i], members[i]);
    step.record([layer, placed] { layer->insertGraphicsAtPositions(placed); },
                [layer, members, pointers] { layer->removeGraphics(pointers(members)); });
    if (members.back() == taken.back()) {
      // The last member's place once those taken before it have left.
      const std::int64_t last = positions.back();
      lastPosition = last - std::count_if(positions.begin(), positions.end() - 1,
                                          [last](std::int64_t p) { return p < last; });
    }
  }
  return lastPosition;
}

void PVGraphicViewActions::groupSelectedObjects()
{
  if (!hasSelection())
    return;
  // The menu counts graphics locked by their own flag only; those on locked
  // layers are left out here too. With none left there is no layer to put
  // a group into, so there is no group and no step.
  std::vector<GraphicPtr> taken = selectionList_->getUnlockedGraphics();
  std::erase_if(taken, [this](const GraphicPtr& graphic) { return !sharedLayer(PVDesignLayer::layerOf(*graphic)); });
  if (taken.empty())
    return;
  auto area = PVDamageArea::damageArea();
  PVSelectionList* list = selectionList_;
  list->setPostsNotifications(false);
  const std::shared_ptr<PVGroupGraphic> group = PVGroupGraphic::make();
  {
    PVCommandStep step(*undoer(), area, "Group Objects");
    step.record([list] { list->restorePostsNotificationsAndPostImmediate(); },
                [list] { list->setPostsNotificationsAsNumber(false); });
    list->removeAllGraphicsInArray(taken);
    step.record([list, taken] { list->addAllGraphicsInArray(taken); },
                [list, taken] { list->removeAllGraphicsInArray(taken); });

    const std::shared_ptr<PVDesignLayer> lastLayer = sharedLayer(PVDesignLayer::layerOf(*taken.back()));
    const std::int64_t lastPosition = takeMembersFromLayers(taken, step);
    for (const GraphicPtr& graphic : taken)
      group->addGraphic(graphic);
    step.record(
        [group, taken] {
          for (auto graphic = taken.rbegin(); graphic != taken.rend(); ++graphic)
            group->removeGraphic(**graphic);
        },
        [group, taken] {
          for (const GraphicPtr& graphic : taken)
            group->addGraphic(graphic);
        });
    // Where the last member was, counted after the members before it left.
    lastLayer->insertGraphic(group, lastPosition);
    list->addGraphic(group);
    area->addDamageRect(group->totalBbox());
    step.record([lastLayer, group] { lastLayer->removeGraphic(*group); },
                [lastLayer, group, lastPosition] { lastLayer->insertGraphic(group, lastPosition); });
    step.record([list, group] { list->removeGraphic(*group); }, [list, group] { list->addGraphic(group); });
    step.record([list] { list->setPostsNotificationsAsNumber(false); },
                [list] { list->restorePostsNotificationsAndPostImmediate(); });
  }
  postDesignChanged(area);
  list->restorePostsNotificationsAndPostImmediate();
}

void PVGraphicViewActions::ungroupSelectedObjects()
{
  if (!hasSelection())
    return;
  const std::vector<GraphicPtr> selected = selectionList_->getGraphics();
  PVSelectionList* list = selectionList_;
  list->setPostsNotifications(false);
  auto area = PVDamageArea::damageArea();
  {
    PVCommandStep step(*undoer(), area, "Ungroup Objects");
    step.record([list] { list->restorePostsNotificationsAndPostImmediate(); },
                [list] { list->setPostsNotificationsAsNumber(false); });
    for (const GraphicPtr& graphic : selected) {
      // Plain groups only: a text object is a group of its glyph outlines.
      if (graphic->className() != PVGroupGraphic::kClassName || graphic->lockedOrLayerIsLocked())
        continue;
      const auto group = std::static_pointer_cast<PVGroupGraphic>(graphic);
      const std::shared_ptr<PVDesignLayer> owner = sharedLayer(PVDesignLayer::layerOf(*group));
      if (!owner)
        continue;
      area->addDamageRect(group->totalBbox());

      // The members do not take the group's shadow.
      std::optional<platform::Shadow> shadow;
      if (group->hasShadow() && group->shadow())
        shadow = group->shadow()->unscaledShadow();
      group->setShadow(std::nullopt);
      step.record([group, shadow] { group->setShadow(shadow); }, [group] { group->setShadow(std::nullopt); });

      const std::vector<GraphicPtr> members = group->getGraphics();
      const std::int64_t position = owner->positionOfGraphic(*group);
      owner->removeGraphic(*group);
      step.record([list, group] { list->addGraphic(group); }, [list, group] { list->removeGraphic(*group); });
      step.record([owner, group, position] { owner->insertGraphic(group, position); },
                  [owner, group] { owner->removeGraphic(*group); });
      // Each earlier member goes in at the same place and pushes the later
      // ones up: the members keep their order where the group was.
      while (GraphicPtr member = group->removeLastGraphic()) {
        owner->insertGraphic(member, position);
        step.record([group, member] { group->addGraphic(member); }, [group, member] { group->removeGraphic(*member); });
        step.record([owner, member] { owner->removeGraphic(*member); },
                    [owner, member, position] { owner->insertGraphic(member, position); });
      }
      step.record([list, members] { list->removeAllGraphicsInArray(members); },
                  [list, members] { list->addAllGraphicsInArray(members); });
    }
    step.record([list] { list->setPostsNotificationsAsNumber(false); },
                [list] { list->restorePostsNotificationsAndPostImmediate(); });
  }
  // The members are selected: their group was.
  list->rebuildList();
  postDesignChanged(area);
  list->restorePostsNotificationsAndPostImmediate();
}
