/*
 * Checks that the selection list stays in step with its design. Being selected is a flag on the
 * graphic; the list is drawn from those flags over the visible layers, in layer order, while dates
 * keep the order of selecting. The first tests use a small design with known boxes, the next ones
 * hundreds of graphics for highlighting by area. The last two compare quicker ways of listing with
 * a plain walk: select all on twin designs, then thousands of random steps on one design.
 */
#include "model/PVSelectionList.h"

#include "model/ModelFixtures.h"
#include "model/PVDamageArea.h"

#include "graphics/fixtures/ListFixtures.h"
#include "graphics/kinds/PVPathGraphic.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>


namespace {

using platform::Rect;
using GraphicPtr = PVDisplayList::GraphicPtr;

// A design of three layers holding two graphics each, and its selection.
class PVSelectionListTest : public testing::Test {
protected:
  // Two layers are added to the one a new design has. Graphic i of a layer has its box at x 10 * i
  // and y 20 * layer, so expected boxes can be worked out from the indexes.
  PVSelectionListTest()
  {
    design_.addLayer();
    design_.addLayer();
    for (std::int64_t layer = 0; layer < 3; ++layer) {
      for (int i = 0; i < 2; ++i) {
        auto graphic = CountingGraphic::make(Rect(10.0 * i, 20.0 * layer, 10, 10));
        graphics_[layer][i] = graphic;
        design_.graphicsLayer(layer)->addGraphic(graphic);
      }
    }
    selection_.setOwningDesign(&design_);
  }

  std::vector<GraphicPtr> listed() const { return selection_.getGraphics(); }
  static std::vector<GraphicPtr> walk(PVGraphicEnumerator walk) { return walk.allObjects(); }

  // Declared before the selection that refers to it, so it is destroyed after the selection.
  PVDesign design_{nullptr};
  PVSelectionList selection_;
  std::shared_ptr<CountingGraphic> graphics_[3][2];
};

TEST_F(PVSelectionListTest, ListIsInLayerOrderWhileDatesKeepTheOrderOfSelecting)
{
  for (std::int64_t layer : {2, 0, 1}) {
    selection_.addGraphic(graphics_[layer][1]);
  }
  EXPECT_EQ(listed(), (std::vector<GraphicPtr>{graphics_[0][1], graphics_[1][1], graphics_[2][1]}));
  EXPECT_EQ(walk(selection_.dateOrderedEnumerator()),
            (std::vector<GraphicPtr>{graphics_[2][1], graphics_[0][1], graphics_[1][1]}));
  EXPECT_EQ(selection_.layersInSelection().size(), 3u);
  // The three boxes start at y 0, 20 and 40 and are 10 high, so together they reach from 0 to 50.
  EXPECT_EQ(selection_.bbox(), Rect(10, 0, 10, 50));
  // Selected graphics stay owned by their layers.
  EXPECT_EQ(graphics_[0][1]->owner(), design_.graphicsLayer(0).get());
}

TEST_F(PVSelectionListTest, TheDateOrderWalkStopsWhenAskedAndFollowsEveryChangeOfTheList)
{
  // The visitor returns whether to go on, so the walk ends with the graphic that brings the count
  // to stopAfter. The 99 used below is more than the selection holds and lets the walk run to its
  // end.
  const auto visited = [this](std::size_t stopAfter) {
    std::vector<const PVGraphic*> seen;
    selection_.visitInDateOrder([&](const PVGraphic& graphic) {
      seen.push_back(&graphic);
      return seen.size() < stopAfter;
    });
    return seen;
  };
  for (std::int64_t layer : {2, 0, 1})
    selection_.addGraphic(graphics_[layer][1]);
  EXPECT_EQ(visited(99), (std::vector<const PVGraphic*>{graphics_[2][1].get(), graphics_[0][1].get(),
                                                        graphics_[1][1].get()}));
  EXPECT_EQ(visited(2), (std::vector<const PVGraphic*>{graphics_[2][1].get(), graphics_[0][1].get()}));

  // Selected again, a graphic is the latest: the order walked follows.
  selection_.addGraphic(graphics_[2][1]);
  EXPECT_EQ(visited(99), (std::vector<const PVGraphic*>{graphics_[0][1].get(), graphics_[1][1].get(),
                                                        graphics_[2][1].get()}));
  // A change made through the list's plain operations is seen too.
  selection_.PVDisplayList::removeGraphic(*graphics_[0][1]);
  EXPECT_EQ(visited(99), (std::vector<const PVGraphic*>{graphics_[1][1].get(), graphics_[2][1].get()}));
  selection_.clearList();
  EXPECT_TRUE(visited(99).empty());
}

TEST_F(PVSelectionListTest, HiddenLayersKeepTheFlagButStayOutOfTheList)
{
  design_.setLayerAtIndexVisible(1, false);
  selection_.addGraphic(graphics_[1][0]);
  // The flag is set although the graphic cannot be listed. That is what lets a later rebuild bring
  // it back once its layer is shown.
  EXPECT_TRUE(graphics_[1][0]->isSelected());
  EXPECT_TRUE(listed().empty());
  design_.setLayerAtIndexVisible(1, true);
  selection_.rebuildList();
  EXPECT_EQ(listed(), std::vector<GraphicPtr>{graphics_[1][0]});

  selection_.removeGraphic(*graphics_[1][0]);
  EXPECT_FALSE(graphics_[1][0]->isSelected());
  EXPECT_TRUE(listed().empty());
}

TEST_F(PVSelectionListTest, BatchesPostOnce)
{
  NotificationCounter changed(PVSelectionChanged, &selection_);
  // While posting is off, the three changes below stay silent, and restoring it posts once for
  // them together.
  selection_.setPostsNotifications(false);
  selection_.addGraphic(graphics_[0][0]);
  selection_.addAllGraphicsInArray({graphics_[1][0], graphics_[2][0]});
  selection_.removeAllGraphicsInArray({graphics_[1][0]});
  EXPECT_EQ(changed.count, 0);
  selection_.restorePostsNotificationsAndPostImmediate();
  EXPECT_EQ(changed.count, 1);

  selection_.setPostsNotifications(false);
  // Replacing the list posts once even with posting turned off, and turns posting on again. An
  // empty array still clears the former selection.
  selection_.clearListAndAddAllGraphicsInArray({});
  EXPECT_EQ(changed.count, 2);
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(graphics_[0][0]->isSelected());
  EXPECT_TRUE(selection_.postsNotifications());
  EXPECT_EQ(selection_.bbox(), Rect());

  // Posting is on this time, and two added graphics with one replaced list still make a single
  // notification. The array's order does not matter: the list follows the layers.
  selection_.clearListAndAddAllGraphicsInArray({graphics_[2][1], graphics_[0][0]});
  EXPECT_EQ(changed.count, 3);
  EXPECT_EQ(listed(), (std::vector<GraphicPtr>{graphics_[0][0], graphics_[2][1]}));
}

TEST_F(PVSelectionListTest, SwapPassesThePlaceAndDateOn)
{
  selection_.addGraphic(graphics_[0][0]);
  const auto date = graphics_[0][0]->date();
  // The graphic coming in is the first argument, the one going out the second. The newcomer takes
  // over the date, so the order of selecting does not change.
  selection_.swapGraphic(graphics_[0][1], graphics_[0][0]);
  EXPECT_FALSE(graphics_[0][0]->isSelected());
  EXPECT_EQ(listed(), std::vector<GraphicPtr>{graphics_[0][1]});
  EXPECT_EQ(graphics_[0][1]->date(), date);
  EXPECT_EQ(selection_.bbox(), Rect(10, 0, 10, 10));

  // Among other selected graphics the new one keeps the list's order and
  // the boxes follow it.
  selection_.addGraphic(graphics_[1][0]);
  selection_.swapGraphic(graphics_[0][0], graphics_[0][1]);
  EXPECT_EQ(listed(), (std::vector<GraphicPtr>{graphics_[0][0], graphics_[1][0]}));
  // The boxes at (0, 0) and (0, 20) give a height of 30. Had the graphic swapped out still
  // counted, the width would be 20.
  EXPECT_EQ(selection_.bbox(), Rect(0, 0, 10, 30));
  selection_.clearList();
  selection_.addGraphic(graphics_[0][1]);

  graphics_[0][1]->setIsGuideline(true);
  selection_.removeAllGuidelineGraphics();
  EXPECT_TRUE(listed().empty());
}

TEST_F(PVSelectionListTest, DrawingTransformsAndCentre)
{
  selection_.addAllGraphicsInArray({graphics_[0][0], graphics_[0][1]});
  EXPECT_EQ(selection_.centerOfSelectedObjects(), (platform::Point{10, 5}));

  auto context = platform::ImageContext::create({10, 10});
  selection_.selectedDrawMe(*context, PVDrawOptions{}, Rect(500, 500, 10, 10));
  EXPECT_EQ(graphics_[0][0]->selectedDraws, 0);
  // The second graphic starts at x 10, outside this area, and is highlighted all the same: in this
  // small selection it is enough that the area meets the box around it. A large selection is
  // narrowed to single graphics, as tested further down.
  selection_.selectedDrawMe(*context, PVDrawOptions{}, Rect(0, 0, 5, 5));
  EXPECT_EQ(graphics_[0][0]->selectedDraws, 1);
  EXPECT_EQ(graphics_[0][1]->selectedDraws, 1);

  // A graphic on a locked layer can be selected, and it counts in the selection's box, but a
  // transform passes it by.
  design_.setLayerAtIndexLocked(2, true);
  selection_.addGraphic(graphics_[2][0]);
  selection_.xformMe(platform::AffineTransform::translation(100, 0), kXformMove);
  EXPECT_EQ(graphics_[0][0]->bbox(), Rect(100, 0, 10, 10));
  EXPECT_EQ(graphics_[2][0]->bbox(), Rect(0, 40, 10, 10));  // on a locked layer
  // The moved pair now reaches from x 100 to 120 and the locked graphic stays at x 0 and y 40 to
  // 50, which gives 120 by 50. Both this box and the layer's own must follow the move.
  EXPECT_EQ(selection_.bbox(), Rect(0, 0, 120, 50));
  EXPECT_EQ(design_.graphicsLayer(0)->bbox(), Rect(100, 0, 20, 10));

  PVDamageArea area;
  selection_.addTopLevelGroupsToDamageArea(area);
  EXPECT_EQ(area.numRects(), 0);

  selection_.clearList();
  EXPECT_EQ(selection_.centerOfSelectedObjects(), (platform::Point{0, 0}));
}

TEST_F(PVSelectionListTest, TopLevelGroupsGoIntoTheDamageArea)
{
  // The graphic passes for a group by the class name given to it. The plain graphic selected with
  // it adds no rect.
  auto group = CountingGraphic::make(Rect(0, 100, 30, 30), "PVGroupGraphic");
  design_.graphicsLayer(1)->addGraphic(group);
  selection_.addAllGraphicsInArray({group, graphics_[0][0]});
  PVDamageArea area;
  selection_.addTopLevelGroupsToDamageArea(area);
  ASSERT_EQ(area.numRects(), 1);
  EXPECT_EQ(area.damageRects()[0], Rect(0, 100, 30, 30));
}

// Six hundred graphics on the middle layer, beside one on each other layer,
// all selected.
class LargeSelectionTest : public PVSelectionListTest {
protected:
  static constexpr int kColumns = 30;
  static constexpr int kRows = 20;

  LargeSelectionTest()
  {
    for (int i = 0; i < kColumns * kRows; ++i) {
      // Boxes of 8 at a step of 10 leave gaps of 2, so a small area meets a number of graphics
      // that can be counted by hand.
      auto graphic = CountingGraphic::make(Rect(100.0 + 10 * (i % kColumns), 100.0 + 10 * (i / kColumns), 8, 8));
      grid_.push_back(graphic);
      design_.graphicsLayer(1)->addGraphic(graphic);
    }
    std::vector<GraphicPtr> chosen(grid_.begin(), grid_.end());
    chosen.push_back(graphics_[0][0]);
    chosen.push_back(graphics_[2][1]);
    selection_.addAllGraphicsInArray(chosen);
  }

  // The sum runs over earlier drawings too, because the counters are not reset between them.
  int gridDraws() const
  {
    int draws = 0;
    for (const auto& graphic : grid_)
      draws += graphic->selectedDraws;
    return draws;
  }

  void drawSelection(const Rect& area)
  {
    auto context = platform::ImageContext::create({10, 10});
    selection_.selectedDrawMe(*context, PVDrawOptions{}, area);
  }

  std::vector<std::shared_ptr<CountingGraphic>> grid_;
};

TEST_F(LargeSelectionTest, HighlightsOnlyTheGraphicsThatMeetTheArea)
{
  // Three columns and two rows of the grid.
  drawSelection(Rect(100, 100, 25, 15));
  // Columns at x 100, 110 and 120 begin before 125, and rows at y 100 and 110 before 115.
  EXPECT_EQ(gridDraws(), 6);

  // A graphic moved since (as commands tell the list) is found where it
  // is now.
  grid_.front()->xformMe(platform::AffineTransform::translation(0, 500), kXformMove);
  // The graphic was moved directly, without the list taking part, so the list has to be told that
  // its boxes are out of date.
  selection_.setBboxDirty();
  grid_.front()->selectedDraws = 0;
  drawSelection(Rect(100, 600, 5, 5));
  EXPECT_EQ(grid_.front()->selectedDraws, 1);
  // The first drawing left six counts, of which the reset took one away. Six again means that the
  // moved graphic alone was highlighted: the rest of the grid ends at y 298, well short of 600.
  EXPECT_EQ(gridDraws(), 6);
}

// Overlapping dashed highlights of path graphics: a drawing of a corner of the
// view through the layers' indexes has the pixels of every listed graphic
// drawn in the list's order.
TEST(LargeSelectionPixelsTest, MatchesHighlightingEachListedGraphicInTurn)
{
  PVDesign design(nullptr);
  design.addLayer();
  for (int i = 0; i < 700; ++i) {
    // Boxes start about 7 across and 6 down from each other but are at least 9 by 8, so neighbours
    // overlap and a wrong drawing order can change pixels.
    const Rect box(7.0 * (i % 25) + (i % 7), 6.0 * (i / 25) + (i % 5), 9 + i % 13, 8 + i % 11);
    PVPathGraphic::Attributes a;
    a.path = i % 2 ? platform::BezierPath::withOvalInRect(box) : platform::BezierPath::withRect(box);
    a.fillColor = platform::Color::deviceRGB(0.2, 0.4, 0.8);
    a.isClosed = true;
    // Every third graphic goes to the bottom layer, so neighbours come from both layers and the
    // order between layers counts as well.
    design.graphicsLayer(i % 3 == 0 ? 0 : 1)->addGraphic(PVPathGraphic::make(a));
  }
  PVSelectionList selection;
  selection.setOwningDesign(&design);
  for (const auto& layer : design.graphicsLayers())
    selection.addAllGraphicsInArray(layer->getGraphics());

  for (const Rect& area : {Rect(40, 30, 50, 40), Rect(0, 0, 200, 200)}) {
    SCOPED_TRACE(testing::Message() << area.origin.x << ", " << area.size.width);
    auto drawn = platform::ImageContext::create({200, 200});
    auto expected = platform::ImageContext::create({200, 200});
    selection.selectedDrawMe(*drawn, PVDrawOptions{}, area);
    for (const GraphicPtr& graphic : selection.graphics())
      graphic->selectedDrawMe(*expected, PVDrawOptions{}, area);
    const std::vector<std::uint8_t> pixels = drawn->rgbaRows();
    // Without this check, two blank images would pass as equal.
    EXPECT_TRUE(std::ranges::any_of(pixels, [](std::uint8_t byte) { return byte != 0; }));
    EXPECT_EQ(pixels, expected->rgbaRows());
  }
}

// Select all's one walk of the design must leave the selection exactly as the
// general way does: deselect the former list, select the taken graphics,
// list again from the flags. The cases put the list out of step with the
// design in the ways a document can.
struct ThreeLayers {
  // Graphics 0 and 1 are on the bottom layer, 2 and 3 on the middle one, 4 and 5 on the top one.
  // The even ones have x 0 and are those that takes() accepts.
  ThreeLayers()
  {
    design.addLayer();
    design.addLayer();
    for (int at = 0; at < 6; ++at) {
      graphics[at] = CountingGraphic::make(Rect(10.0 * (at % 2), 20.0 * (at / 2), 10, 10));
      design.graphicsLayer(at / 2)->addGraphic(graphics[at]);
    }
    selection.setOwningDesign(&design);
  }
  // Takes the first graphic of each layer.
  static bool takes(const PVGraphic& graphic) { return graphic.bbox().origin.x == 0; }

  // Graphics told by their place in the fixture, so that two fixtures compare.
  std::vector<int> places(const std::vector<GraphicPtr>& list) const
  {
    // The place is the distance from the array's start, so a graphic that is not in the array
    // would give 6.
    std::vector<int> found;
    for (const GraphicPtr& graphic : list)
      found.push_back(static_cast<int>(std::ranges::find(graphics, graphic) - std::begin(graphics)));
    return found;
  }
  std::vector<bool> flags() const
  {
    std::vector<bool> on;
    for (const auto& graphic : graphics)
      on.push_back(graphic->isSelected());
    return on;
  }

  PVDesign design{nullptr};
  PVSelectionList selection;
  std::shared_ptr<CountingGraphic> graphics[6];
};

struct SelectAllCase {
  const char* name;
  // Run once on each of two separate designs, so it must refer to graphics by index and keep
  // nothing between the runs.
  std::function<void(ThreeLayers&)> prepare;
};

// The test framework finds this function by the type's namespace and prints the case's name
// instead of its bytes.
void PrintTo(const SelectAllCase& selectAllCase, std::ostream* out)
{
  *out << selectAllCase.name;
}

class SelectAllInOneWalkTest : public testing::TestWithParam<SelectAllCase> {};

TEST_P(SelectAllInOneWalkTest, MatchesDeselectingSelectingAndListingAgain)
{
  ThreeLayers walked, general;
  GetParam().prepare(walked);
  GetParam().prepare(general);
  // Worked out once before the rounds, since neither way of replacing the list moves graphics or
  // changes layers. Layers that are not writeable give nothing.
  std::vector<GraphicPtr> generalSelected;
  for (const auto& layer : general.design.graphicsLayers())
    if (layer->writeable())
      for (const GraphicPtr& graphic : layer->graphics())
        if (ThreeLayers::takes(*graphic))
          generalSelected.push_back(graphic);

  // The first round starts from the list as the case left it, the second from the list the first
  // round made, where the graphics to select are already selected.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    NotificationCounter changed(PVSelectionChanged, &walked.selection);
    // Posting is turned off beforehand to show that the replacement turns it on again and posts
    // exactly once.
    walked.selection.setPostsNotifications(false);
    auto [former, selected] = walked.selection.replaceListWithAllGraphicsTaken(ThreeLayers::takes);
    EXPECT_EQ(changed.count, 1);
    EXPECT_TRUE(walked.selection.postsNotifications());
    const std::vector<GraphicPtr> generalFormer = general.selection.replaceListWithGraphicsInArray(generalSelected);

    EXPECT_EQ(walked.flags(), general.flags());
    EXPECT_EQ(walked.places(walked.selection.graphics()), general.places(general.selection.graphics()));
    EXPECT_EQ(walked.places(former), general.places(generalFormer));
    EXPECT_EQ(walked.places(selected), general.places(generalSelected));
    EXPECT_EQ(walked.selection.layersInSelection().size(), general.selection.layersInSelection().size());
    EXPECT_EQ(walked.selection.bbox(), general.selection.bbox());
  }
}

INSTANTIATE_TEST_SUITE_P(
    ListOutOfStep, SelectAllInOneWalkTest,
    testing::Values(SelectAllCase{"NothingSelected", [](ThreeLayers&) {}},
                    SelectAllCase{"SecondsSelected",
                                  [](ThreeLayers& d) {
                                    // Graphic 4 is both in the former list and among those taken;
                                    // 1 and 3 have to be deselected.
                                    d.selection.addAllGraphicsInArray({d.graphics[1], d.graphics[3], d.graphics[4]});
                                  }},
                    SelectAllCase{"SelectedOnALockedLayer",
                                  [](ThreeLayers& d) {
                                    d.selection.addAllGraphicsInArray({d.graphics[2], d.graphics[3], d.graphics[5]});
                                    // Locked after selecting: graphic 2 would be taken but for the
                                    // lock, and 2 and 3 are in the former list.
                                    d.design.setLayerAtIndexLocked(1, true);
                                  }},
                    SelectAllCase{"SelectedOnALayerHiddenSince",
                                  [](ThreeLayers& d) {
                                    d.selection.addAllGraphicsInArray({d.graphics[1], d.graphics[3], d.graphics[5]});
                                    // The flag is set on the layer itself after graphic 3 was
                                    // listed, so the list may still name a graphic that is no
                                    // longer shown.
                                    d.design.graphicsLayer(1)->setVisible(false);
                                  }},
                    SelectAllCase{"SelectedGraphicLeftTheDesign",
                                  [](ThreeLayers& d) {
                                    d.selection.addAllGraphicsInArray({d.graphics[1], d.graphics[3]});
                                    // Graphic 1 was selected while it was in the design. A walk of
                                    // the layers alone would not meet it any more, so its flag has
                                    // to be cleared through the former list.
                                    d.design.graphicsLayer(0)->removeGraphic(*d.graphics[1]);
                                  }},
                    SelectAllCase{"FlagSetWithoutTheList",
                                  [](ThreeLayers& d) {
                                    d.selection.addGraphic(d.graphics[1]);
                                    d.design.setLayerAtIndexLocked(2, true);
                                    // The flag is set by hand on a locked layer, so the graphic is
                                    // selected without the list having added it and is not one
                                    // that can be taken.
                                    d.graphics[5]->setSelected(true);
                                  }},
                    SelectAllCase{"ListOutOfPaintingOrder",
                                  [](ThreeLayers& d) {
                                    d.selection.addAllGraphicsInArray({d.graphics[3], d.graphics[5]});
                                    d.design.graphicsLayer(1)->removeGraphic(*d.graphics[3]);
                                    // Graphic 3 was listed while its layer was below that of
                                    // graphic 5. Now both are on the top layer, and the former
                                    // list must come out the same from both ways.
                                    d.design.graphicsLayer(2)->addGraphic(d.graphics[3]);
                                  }}),
    [](const testing::TestParamInfo<SelectAllCase>& param) { return std::string(param.param.name); });

}  // namespace

namespace {

// The list a walk of the design gives: the selected top-level graphics of
// the visible layers, bottom first.
std::vector<GraphicPtr> walkedList(const PVDesign& design)
{
  std::vector<GraphicPtr> listed;
  for (const auto& layer : design.graphicsLayers())
    if (layer->visible())
      for (const GraphicPtr& graphic : layer->graphics())
        if (graphic->isSelected())
          listed.push_back(graphic);
  return listed;
}

// Random selecting and deselecting, mixed with changes the list is not
// told of (a flag set by hand, a hidden layer, a graphic moved to another
// layer, spatial indexes built or not): after each change through the list,
// the list must be what a walk of the design gives, with its boxes.
TEST(SelectionListingTest, ListingFromTheChangedGraphicsMatchesAWalk)
{
  PVDesign design(nullptr);
  design.addLayer();
  design.addLayer();
  std::vector<GraphicPtr> graphics;
  for (int i = 0; i < 24; ++i) {
    graphics.push_back(CountingGraphic::make(Rect(7.0 * i, 3.0 * (i % 5), 5 + i % 4, 6)));
    design.graphicsLayer(i % 3)->addGraphic(graphics.back());
  }
  PVSelectionList selection;
  selection.setOwningDesign(&design);
  // The query is made only so that the layers build their spatial indexes; the graphics it finds
  // are dropped.
  const auto indexLayers = [&] {
    std::vector<PVGraphic*> met;
    for (const auto& layer : design.graphicsLayers())
      layer->appendObjectIDCandidatesFrontFirst(Rect(0, 0, 1, 1), met);
  };
  indexLayers();

  // A fixed seed, and remainders in place of library distributions, give the same steps on each
  // run, so a failing step number can be reached again.
  std::mt19937 random(7);
  const auto any = [&] { return graphics[random() % graphics.size()]; };
  // Gives none to five graphics, possibly the same one more than once, so empty arrays and
  // duplicates are covered too.
  const auto some = [&] {
    std::vector<GraphicPtr> chosen;
    for (std::size_t n = random() % 6; n > 0; --n)
      chosen.push_back(any());
    return chosen;
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    // Actions 0 to 4 go through the list, 5 to 7 change the design behind its back, and 8 and 9
    // query the layers so that their indexes are built.
    const unsigned action = random() % 10;
    switch (action) {
    case 0:
      selection.addGraphic(any());
      break;
    case 1:
      selection.addAllGraphicsInArray(some());
      break;
    case 2:
      selection.removeGraphic(*any());
      break;
    case 3:
      selection.removeAllGraphicsInArray(some());
      break;
    case 4:
      selection.clearListAndAddAllGraphicsInArray(some());
      break;
    case 5: {
      const auto& layer = design.graphicsLayer(static_cast<std::int64_t>(random() % 3));
      layer->setVisible(!layer->visible());
      break;
    }
    case 6:
      any()->setSelected(random() % 2 == 0);
      break;
    case 7: {
      const GraphicPtr graphic = any();
      // The owner may be something other than a layer, and then the graphic stays where it is. The
      // layer chosen below may be the one it has just left.
      if (auto* layer = dynamic_cast<PVDesignLayer*>(graphic->owner())) {
        layer->removeGraphic(*graphic);
        design.graphicsLayer(static_cast<std::int64_t>(random() % 3))->addGraphic(graphic);
      }
      break;
    }
    default:
      indexLayers();
      break;
    }
    // After a change made behind its back the list may be out of date, so it is not compared. The
    // next change through the list has to catch up with whatever has gathered since.
    if (action > 4)
      continue;
    ASSERT_EQ(selection.getGraphics(), walkedList(design));
    // Begins empty, so with nothing selected the list's box has to be empty as well.
    platform::Rect box;
    for (const GraphicPtr& graphic : walkedList(design))
      box = platform::unionRect(box, graphic->bbox());
    EXPECT_EQ(selection.bbox(), box);
  }
}

}  // namespace
