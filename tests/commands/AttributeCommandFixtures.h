#pragma once
// The command fixture with what attribute tests look at: a selection that
// counts how often its boxes are marked out of date, the colour palettes'
// freeze switch, the idle run loop, and the area a change redrew.

#include "commands/CommandFixtures.h"

#include "commands/PVCoalescedAttributeChanges.h"

#include "graphics/fixtures/HubFixtures.h"

#include <numeric>

namespace pellmark::testing {

class BoxCountingSelection : public PVSelectionList {
public:
  void setBboxDirty() override
  {
    ++dirtied;
    PVSelectionList::setBboxDirty();
  }
  int dirtied = 0;
};

class AttributeCommandTest : public CommandTest {
public:
  AttributeCommandTest()
  {
    countingSelection = std::make_shared<BoxCountingSelection>();
    selection = countingSelection;
  }

  // The end of every gesture waiting for the run loop to go idle.
  void idle() { loop.runUntilIdle(); }
  bool colorUIFrozen() { return dynamic_cast<FakeHub&>(hub.hub()).colorUIFrozen; }

  // An open path, which takes arrowheads.
  GraphicPtr line(int layerIndex, platform::Point from, platform::Point to)
  {
    PVPathGraphic::Attributes a;
    a.path.moveTo(from);
    a.path.lineTo(to);
    a.strokeColor = platform::Color::black();
    a.lineWidth = 1;
    auto graphic = PVPathGraphic::make(a);
    layer(layerIndex).addGraphic(graphic);
    return graphic;
  }
  // Two boxes in a group on layer 0.
  std::shared_ptr<PVGroupGraphic> groupOfTwo(const platform::Rect& first, const platform::Rect& second)
  {
    const auto group = PVGroupGraphic::make();
    group->addGraphic(PVPathGraphic::make(filledRect(first, platform::Color::deviceRGB(0.5, 0.5, 0.5))));
    group->addGraphic(PVPathGraphic::make(filledRect(second, platform::Color::deviceRGB(0, 1, 0))));
    layer(0).addGraphic(group);
    return group;
  }

  // The union of what a posted change redraws.
  static platform::Rect covered(const DesignChange& change)
  {
    const std::vector<platform::Rect> rects = change.area->rectsToRepair();
    return std::accumulate(rects.begin(), rects.end(), platform::Rect(), platform::unionRect);
  }

  std::shared_ptr<BoxCountingSelection> countingSelection;
};

}  // namespace pellmark::testing
