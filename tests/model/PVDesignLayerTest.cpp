/*
 * Checks a design layer as a container that draws its graphics, caches their boxes and stores its
 * own attributes. Drawing is tested through pixels for opacity, and through the draw counts of the
 * graphics for which of them a small area reaches. The layer and its graphics know each other: a
 * box change travels up to the layer, and the layer's lock is seen from the graphic. The last test
 * sends the attributes through a property list, whole and damaged.
 */
#include "model/PVDesignLayer.h"

#include "graphics/fixtures/ListFixtures.h"

#include "graphics/kinds/PVGroupGraphic.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

using platform::Color;
using platform::Rect;

// The colour of the pixel at (x, y) from the top, after a white page and
// the layer's red and blue overlapping squares were drawn.
std::array<int, 3> overlapPixel(double layerAlpha)
{
  PVDesignLayer layer("Layer 1");
  layer.setLayerAlpha(layerAlpha);
  // Red spans 0 to 6 and blue, added later and so on top, spans 4 to 10; they overlap between 4
  // and 6.
  for (auto [rect, color] : {std::pair{Rect(0, 0, 6, 10), Color::deviceRGB(1, 0, 0)},
                             std::pair{Rect(4, 0, 6, 10), Color::deviceRGB(0, 0, 1)}}) {
    auto square = CountingGraphic::make(rect);
    square->setVisible(true);
    square->setFill(color);
    layer.addGraphic(square);
  }
  auto context = platform::ImageContext::create({10, 10});
  context->setFillColor(Color::deviceRGB(1, 1, 1));
  context->fillRect(Rect(0, 0, 10, 10));
  layer.drawMe(*context, PVDrawOptions{}, Rect(0, 0, 10, 10));
  std::vector<std::uint8_t> rows = context->rgbaRows();
  // Row 5, column 5 of a bitmap 10 pixels wide with 4 bytes a pixel: byte 220. The sum holds just
  // while the context has one pixel per unit.
  const std::size_t at = (5 * 10 + 5) * 4;  // inside both squares
  return {rows[at], rows[at + 1], rows[at + 2]};
}

TEST(PVDesignLayerTest, ATranslucentLayerCompositesAsAWhole)
{
  EXPECT_EQ(overlapPixel(1), (std::array<int, 3>{0, 0, 255}));
  // Half of the top square over white: the square below does not show through.
  const std::array<int, 3> half = overlapPixel(0.5);
  // The layer is flattened to blue first, then laid at half strength over white: 0.5 * 0 + 0.5 *
  // 255 is about 128 for red and green. Were each square blended alone, green would drop to about
  // 64 and blue to about 191.
  EXPECT_NEAR(half[0], 128, 2);
  EXPECT_NEAR(half[1], 128, 2);
  EXPECT_EQ(half[2], 255);
}

// A graphic reports every change of its boxes to its layer: the layer's
// cached boxes and what it draws for a small area follow at once, with no
// one telling the layer.
TEST(PVDesignLayerTest, BoxesAndDrawingFollowAGraphicWhoseBoxesChange)
{
  const Rect far(500, 500, 4, 4);
  struct Case {
    const char* change;
    std::function<void(PVGraphic&, PVGroupGraphic&)> apply;
    bool alsoAtOldPlace;
  };
  const Case cases[] = {
      {"moved", [&](PVGraphic& g, PVGroupGraphic&) {
         // The square at (30, 0) lands on (500, 500), exactly the far rectangle.
         g.xformMe(platform::AffineTransform::translation(470, 500), kXformMove);
       }, false},
      {"scaled", [&](PVGraphic& g, PVGroupGraphic&) {
         // The step added last acts first on a point: x 30 goes to 0, is doubled, then moves to
         // 500, while 34 ends at 508. The 8 by 8 result still covers the far rectangle.
         platform::AffineTransform t = platform::AffineTransform::translation(500, 500);
         t.scaleBy(2, 2);
         t.translateBy(-30, 0);
         g.xformMe(t, kXformScale);
       }, false},
      {"given a shadow that falls far away", [&](PVGraphic& g, PVGroupGraphic&) {
         // The square itself stays at 30 and just its shadow reaches the far rectangle, so this
         // case is drawn at both places.
         g.setShadow(platform::Shadow{{470, 500}, 0, Color::black()});
       }, true},
      {"a member of a moved group", [&](PVGraphic&, PVGroupGraphic& group) {
         // The member moves, not the group, so the change has to pass through the group before the
         // layer hears of it.
         group.graphics().front()->xformMe(platform::AffineTransform::translation(470, 500), kXformMove);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    PVDesignLayer layer("Layer 1");
    std::vector<std::shared_ptr<CountingGraphic>> row;
    // Squares 4 wide and 10 apart, so an area 4 wide meets exactly one of them. The last ends at
    // 994, which gives the layer's box below.
    for (int i = 0; i < 100; ++i) {
      row.push_back(CountingGraphic::make(Rect(10 * i, 0, 4, 4)));
      row.back()->setVisible(true);
      layer.addGraphic(row.back());
    }
    // The third graphic stands in a group when the case moves a member.
    auto group = PVGroupGraphic::make();
    // The names are compared as text, since two char pointers would compare by address. The group
    // takes over index 3, the place its member had.
    if (c.change == std::string("a member of a moved group")) {
      layer.removeGraphic(*row[3]);
      group->addGraphic(row[3]);
      group->setVisible(true);
      layer.insertGraphic(group, 3);
    }
    auto context = platform::ImageContext::create({600, 600});
    const Rect old(30, 0, 4, 4);
    layer.drawMe(*context, PVDrawOptions{}, old);  // builds the layer's index
    ASSERT_EQ(row[3]->draws, 1);
    EXPECT_EQ(layer.totalBbox(), Rect(0, 0, 994, 4));

    c.apply(*row[3], *group);
    EXPECT_TRUE(platform::containsRect(layer.totalBbox(), far)) << "the layer's box";
    layer.drawMe(*context, PVDrawOptions{}, far);
    EXPECT_EQ(row[3]->draws, 2) << "drawn at its new place";
    layer.drawMe(*context, PVDrawOptions{}, old);
    // The count is cumulative: one draw before the change, one at the new place, and a third if
    // something still lies at the old place.
    EXPECT_EQ(row[3]->draws, c.alsoAtOldPlace ? 3 : 2) << "drawn at its old place";
    // The neighbour at 40 is untouched by all three draws, which shows that the layer skips
    // graphics outside the asked area.
    EXPECT_EQ(row[4]->draws, 0);
  }
}

TEST(PVDesignLayerTest, WriteableOnlyWhenVisibleAndUnlocked)
{
  struct Case {
    bool visible;
    bool locked;
    bool writeable;
  };
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false},
                       Case{false, true, false}}) {
    PVDesignLayer layer("L");
    layer.setVisible(c.visible);
    layer.setLocked(c.locked);
    EXPECT_EQ(layer.writeable(), c.writeable) << c.visible << c.locked;
  }
}

TEST(PVDesignLayerTest, GraphicsSeeTheLayerAndItsLock)
{
  PVDesignLayer layer("L");
  auto graphic = CountingGraphic::make(Rect(0, 0, 1, 1));
  layer.addGraphic(graphic);
  EXPECT_EQ(graphic->layer(), &layer);
  EXPECT_EQ(PVDesignLayer::layerOf(*graphic), &layer);
  // The temporary graphic belongs to no layer, and the lookup answers null for it.
  EXPECT_EQ(PVDesignLayer::layerOf(*CountingGraphic::make(Rect(0, 0, 1, 1))), nullptr);
  EXPECT_FALSE(graphic->lockedOrLayerIsLocked());
  layer.setLocked(true);
  EXPECT_TRUE(graphic->lockedOrLayerIsLocked());

  // Selected while the layer is locked, and still listed: the lock does not filter the selection.
  graphic->setSelected(true);
  layer.addGraphic(CountingGraphic::make(Rect(0, 0, 1, 1)));
  EXPECT_EQ(layer.allSelectedGraphicsOnLayer(), std::vector<PVDisplayList::GraphicPtr>{graphic});
}

TEST(PVDesignLayerTest, StoredAttributesRoundTripAndDamagedOnesReadAsDefaults)
{
  PVDesignLayer layer("Ink");
  layer.setLocked(true);
  layer.setLayerAlpha(0.25);
  layer.setLayerBlendMode(3);
  PVContextInfo context;
  const platform::PlistDictionary dict = layer.propertyListRepresentation(context);
  auto read = PVDesignLayer::loadDesignLayerFromPropertyListRepresentation(dict, context);
  EXPECT_EQ(read->layerName(), "Ink");
  EXPECT_TRUE(read->locked());
  EXPECT_TRUE(read->visible());
  EXPECT_EQ(read->layerAlpha(), 0.25);
  EXPECT_EQ(read->layerBlendMode(), 3);
  // Writing the read layer again must give an equal dictionary, so keys not checked one by one
  // above are covered too.
  EXPECT_EQ(read->propertyListRepresentation(context), dict);

  // Absent: hidden, unlocked, opaque, normal, no name.
  read = PVDesignLayer::loadDesignLayerFromPropertyListRepresentation({}, context);
  // A missing value is not the same as a new layer's value: the layer made above was visible
  // without being told to be.
  EXPECT_FALSE(read->visible());
  EXPECT_FALSE(read->locked());
  EXPECT_EQ(read->layerAlpha(), 1);
  EXPECT_EQ(read->layerName(), "");

  // The wrong kinds read as absent; an opacity outside 0 to 1 is brought into it.
  platform::PlistDictionary damaged{{"k124", 12}, {"k122", "yes"}, {"k123", 1}, {"k127", 7.5},
                                    {"k128", std::int64_t{1} << 40}};
  // The 64-bit one is needed for the shift by 40, which an int could not hold. That value in k128
  // reads as blend mode 0, and the 7.5 in k127 as opacity 1.
  read = PVDesignLayer::loadDesignLayerFromPropertyListRepresentation(damaged, context);
  EXPECT_EQ(read->layerName(), "");
  EXPECT_FALSE(read->locked());
  EXPECT_FALSE(read->visible());
  EXPECT_EQ(read->layerAlpha(), 1);
  EXPECT_EQ(read->layerBlendMode(), 0);
}

}  // namespace
