/*
 * Checks the placement manager's three ways out of a design, and the storing of a repeat. For
 * printing, the manager reads its options from a writer and leaves PostScript text there, which
 * the tests compare in full or search. For drawing and counting, graphics that count their own
 * calls show which layers were reached and whether selection handles followed. The manager reaches
 * the design and the selection through the view, so the fixture wires these together before a test
 * body runs. The repeat test needs no fixture.
 */
#include "model/PVSimplePlacementManager.h"

#include "model/ModelFixtures.h"
#include "model/PVSimpleRepeat.h"

#include "graphics/fixtures/HubFixtures.h"
#include "graphics/fixtures/ListFixtures.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

namespace {

using platform::PlistDictionary;
using platform::Rect;

class PVPlacementManagerTest : public testing::Test {
protected:
  PVPlacementManagerTest()
  {
    view_.design = &design_;
    view_.selection = &selection_;
    selection_.setOwningDesign(&design_);
  }

  InstalledHub hub_;
  PVDesign design_{nullptr};
  PVSelectionList selection_;
  FakePlacementView view_;
  // Declared last because it is handed the address of the view, which must outlive it.
  PVSimplePlacementManager manager_{&view_};
};

TEST_F(PVPlacementManagerTest, OneTilePageWithItsBackground)
{
  design_.setBackgroundColor(platform::Color::deviceRGB(1, 0.5, 0, 1));
  FakePSWriter writer;
  writer.options = PlistDictionary{{"IncludeBackground", true}, {"OriginX", 0}, {"OriginY", 0}, {"Width", 600.0},
                                   {"Height", 800}, {"Overlap", 0}, {"TilePrint", false}};
  manager_.psDrawMe(writer);
  // The whole text is compared, spacing included. The origin is negated for the translation, so an
  // origin of 0 prints as -0.000. The seven dictionaries begun before the form are closed by seven
  // ends.
  EXPECT_EQ(writer.out.text(),
            "<designForm>\n"
            "-0.000  -0.000 translate\n"
            "np\n0.000 0.000 M\n600.000 0.000 L\n600.000 800.000 L\n0.000 800.000 L\nz\n"
            "gsave\nclip\n"
            "\n/Cs0 SC\n"
            "1.000 0.500 0.000 sc\nclippath f\n"
            "formDict begin\nimageDict begin\nshadingDict begin\narrayDict begin\n"
            "clipDict begin\npathDict begin\nobjDict begin\n"
            "\n/Cs0 SC\n"
            "designForm execform\n"
            "end end end end end end end\n"
            "grestore\n"
            "showpage\n");
}

TEST_F(PVPlacementManagerTest, TilesMakePagesAndCmykBackgroundsFourComponents)
{
  design_.setBackgroundColor(platform::Color::deviceCMYK(0.1, 0.2, 0.3, 0.4));
  FakePSWriter writer;
  // A width of 200 in tiles of 100 makes two pages, the second moved by -(10 + 100) = -110. The
  // absent OriginY reads as 0, and the string given for Overlap takes nothing off the tile's step.
  writer.options = PlistDictionary{{"IncludeBackground", true}, {"OriginX", 10}, {"Width", 200},
                                   {"Height", 100},        {"TilePrint", true}, {"TileWidth", 100},
                                   {"TileHeight", 100},    {"Overlap", "junk"}};
  manager_.psDrawMe(writer);
  const std::string& text = writer.out.text();
  EXPECT_NE(text.find("-110.000  -0.000 translate\n"), std::string::npos);
  EXPECT_NE(text.find("0.100 0.200 0.300 0.400  sc\nclippath f\n"), std::string::npos);
  std::size_t pages = 0;
  for (std::size_t at = text.find("showpage"); at != std::string::npos; at = text.find("showpage", at + 1))
    ++pages;
  EXPECT_EQ(pages, 2u);

  FakePSWriter noBackground;
  noBackground.options = PlistDictionary{{"Width", 10}, {"Height", 10}};
  manager_.psDrawMe(noBackground);
  EXPECT_EQ(noBackground.out.text().find("clippath f"), std::string::npos);
}

TEST_F(PVPlacementManagerTest, DrawsVisibleLayersThenTheSelectionHandles)
{
  auto shown = CountingGraphic::make(Rect(0, 0, 10, 10));
  auto hidden = CountingGraphic::make(Rect(0, 0, 10, 10));
  // Both graphics are visible themselves, so that only the layer's flag can keep the second one
  // from being drawn.
  for (const auto& g : {shown, hidden})
    g->setVisible(true);
  design_.creationLayer()->addGraphic(shown);
  design_.addLayer();
  design_.graphicsLayer(1)->addGraphic(hidden);
  design_.setLayerAtIndexVisible(1, false);
  selection_.addGraphic(shown);

  auto context = platform::ImageContext::create({10, 10});
  manager_.drawMe(*context, PVDrawOptions{}, Rect(0, 0, 10, 10));
  manager_.objectIDDrawMe(*context, PVDrawOptions{}, Rect(0, 0, 10, 10));
  EXPECT_EQ(shown->draws, 1);
  EXPECT_EQ(shown->selectedDraws, 1);
  EXPECT_EQ(shown->objectIDDraws, 1);
  EXPECT_EQ(hidden->draws + hidden->objectIDDraws, 0);

  manager_.drawMe(*context, PVDrawOptions{.suppressHilite = true}, Rect(0, 0, 10, 10));
  EXPECT_EQ(shown->selectedDraws, 1);

  ElementCount count;
  manager_.countElements(count);
  EXPECT_EQ(count.numPaths, 1);

  // Only layer hidden: nothing at all.
  design_.setLayerAtIndexVisible(0, false);
  // Hiding the layer leaves the graphic's selected flag alone; listing again takes it out of the
  // list, so no handles are drawn for it.
  selection_.rebuildList();
  manager_.drawMe(*context, PVDrawOptions{}, Rect(0, 0, 10, 10));
  // The total is unchanged by the last drawing: two draws and one highlight from the calls before.
  EXPECT_EQ(shown->draws + shown->selectedDraws, 3);
}

TEST(PVSimpleRepeatTest, PropertyListRoundTripsAndAbsentKeysReadAsZero)
{
  PVSimpleRepeat repeat;
  EXPECT_EQ(repeat.width(), 360);
  repeat.setRepeatType(2);
  repeat.setOrdering(1);
  repeat.setHeight(72.5);
  repeat.setDropSlide(0.5);
  repeat.setDropSlideType(3);
  const PlistDictionary dict = repeat.propertyListRepresentation();
  EXPECT_EQ(*dict.string("k031"), "PVSimpleRepeat");
  auto read = PVSimpleRepeat::loadRepeatFromPropertyListRepresentation(dict);
  EXPECT_EQ(read->propertyListRepresentation(), dict);

  // Two entries are removed and one gets a string in place of a number. All three values read as
  // zero, not as a new repeat's defaults (its width starts at 360), and an undamaged value is
  // still read.
  PlistDictionary partial = dict;
  partial.erase("k035");
  partial.erase("k038");
  partial["k036"] = "tall";
  read = PVSimpleRepeat::loadRepeatFromPropertyListRepresentation(partial);
  EXPECT_EQ(read->width(), 0);
  EXPECT_EQ(read->height(), 0);
  EXPECT_EQ(read->dropSlideType(), 0u);
  EXPECT_EQ(read->inRepeatType(), 1);

  PVContextInfo context;
  PlistDictionary foreign = dict;
  foreign["k031"] = "NSObject";
  // A stored class name that does not match gives null and one noted problem instead of a repeat.
  EXPECT_EQ(PVSimpleRepeat::loadStoredRepeat(foreign, context), nullptr);
  EXPECT_EQ(context.problems.size(), 1u);
  EXPECT_NE(PVSimpleRepeat::loadStoredRepeat(dict, context), nullptr);
}

}  // namespace
