/*
 * Checks a design as the owner of its layers, its colour table, its background and its repeat
 * settings. The first tests change a live design and watch the creation layer, the notifications
 * and the use counts of colours. The file tests build one rich design, write it to a property
 * list, damage or alter single keys and read it back. Whatever is read, the result must be a
 * usable design with at least one layer, with the damage noted in the context. Graphics are built
 * while the design's own colour table is current.
 */
#include "model/PVDesign.h"

#include "model/ModelFixtures.h"

#include "graphics/fixtures/GraphicFixtures.h"
#include "graphics/fixtures/HubFixtures.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::PlistDictionary;
using platform::Rect;

// Listed from the bottom layer, index 0, to the top one.
std::vector<std::string> layerNames(const PVDesign& design)
{
  std::vector<std::string> names;
  for (const auto& layer : design.graphicsLayers())
    names.push_back(layer->layerName());
  return names;
}

TEST(PVDesignTest, NewDesignHasOneCreationLayerAndAddedLayersGoOnTop)
{
  // Declared before the design, which holds its address, so that it is destroyed after it.
  FakeDesignDocument document;
  PVDesign design(&document);
  ASSERT_EQ(design.numGraphicsLayers(), 1);
  EXPECT_EQ(design.graphicsLayer(0)->layerName(), "Layer 1");
  EXPECT_EQ(design.creationLayer(), design.graphicsLayer(0));
  EXPECT_TRUE(design.creationLayer()->writeable());
  ASSERT_EQ(design.repeats().size(), 1u);
  EXPECT_EQ(design.repeat(0)->inRepeatType(), 1);

  design.addLayer();
  EXPECT_EQ(layerNames(design), (std::vector<std::string>{"Layer 1", "Layer 2"}));
  // Adding a layer does not make it the creation layer.
  EXPECT_EQ(design.creationLayer(), design.graphicsLayer(0));
  // After Layer 2 the next number would be 3; one step back gives 2 again. Names need not be
  // unique, so two layers are now called Layer 2.
  design.decrementNewLayerCounter();
  design.addLayer();
  EXPECT_EQ(design.graphicsLayer(2)->layerName(), "Layer 2");
  // An index past the layers answers null instead of failing.
  EXPECT_EQ(design.graphicsLayer(7), nullptr);
}

TEST(PVDesignTest, CreationLayerIsTopVisibleLayerIgnoresHiddenLayersAbove)
{
  struct Case {
    // Each letter names one layer to hide, so "AC" hides the bottom and top layers and an empty
    // string hides none.
    const char* hidden;  // of A (bottom), B (creation), C
    bool top;
  };
  // The answer turns on C alone, the one layer above the creation layer. Hiding A below changes
  // nothing, and hiding B itself does not make it the top one while C shows.
  for (const Case c : {Case{"", false}, Case{"C", true}, Case{"A", false}, Case{"AC", true}, Case{"B", false}}) {
    PVDesign design(nullptr);
    design.addLayer();
    design.addLayer();
    design.setCreationLayer(design.graphicsLayer(1));
    // The letter gives the index: 'C' - 'A' is 2.
    for (const char* h = c.hidden; *h; ++h)
      design.graphicsLayer(*h - 'A')->setVisible(false);
    EXPECT_EQ(design.creationLayerIsTopVisibleLayer(), c.top) << "hidden: " << c.hidden;
  }
}

TEST(PVDesignTest, CreationLayerWarnsBeforeItBecomesUnwriteable)
{
  PVDesign design(nullptr);
  design.addLayer();
  const auto creation = design.creationLayer();
  // Starts as true, so the check below fails if the callback is not run as well as if it runs too
  // late.
  bool lockedWhenHeard = true;
  // The callback reads the lock at the moment of the notification, which must come before the
  // change takes hold.
  NotificationCounter unwriteable(PVCreationLayerWillBecomeUnwriteable, &design,
                                  [&] { lockedWhenHeard = creation->locked(); });
  NotificationCounter renamed(PVLayerNameChanged, &design);

  design.setLayerAtIndexLocked(0, true);
  EXPECT_EQ(unwriteable.count, 1);
  EXPECT_FALSE(lockedWhenHeard);
  EXPECT_TRUE(creation->locked());
  // Unlocking the creation layer, and locking or hiding the other one, must send nothing: the
  // count stays at 1.
  design.setLayerAtIndexLocked(0, false);
  design.setLayerAtIndexLocked(1, true);
  design.setLayerAtIndexVisible(1, false);
  EXPECT_EQ(unwriteable.count, 1);
  design.setLayerAtIndexVisible(0, false);
  EXPECT_EQ(unwriteable.count, 2);
  // Choosing a layer that is already unwriteable warns as well, just as locking or hiding the
  // current one does.
  design.setCreationLayer(design.graphicsLayer(1));  // locked and hidden
  EXPECT_EQ(unwriteable.count, 3);

  design.setLayerAtIndexLayerName(1, "Ink");
  EXPECT_EQ(renamed.count, 1);
  EXPECT_EQ(design.graphicsLayer(1)->layerName(), "Ink");
  // Index 9 names no layer: nothing is renamed and nothing is announced.
  design.setLayerAtIndexLayerName(9, "Nowhere");
  EXPECT_EQ(renamed.count, 1);
}

TEST(PVDesignTest, BoxesCoverVisibleLayersWhileCountsCoverAll)
{
  PVDesign design(nullptr);
  design.creationLayer()->addGraphic(TestRectGraphic::make(Rect(0, 0, 10, 10)));
  EXPECT_EQ(design.bbox(), Rect(0, 0, 10, 10));
  // With its one layer hidden the design has an empty box, but the graphic is still counted.
  design.setLayerAtIndexVisible(0, false);
  EXPECT_EQ(design.bbox(), Rect());
  EXPECT_EQ(design.totalBbox(), Rect());
  EXPECT_EQ(design.primitiveCount(), 1);
}

TEST(PVDesignTest, BackgroundColourCountsItsUseOfTheTableColour)
{
  InstalledHub hub;
  PVDesign design(nullptr);
  PVColorwayManager& table = *design.colorwayManager();
  const std::shared_ptr<PVColor> blue = table.pvColorForNSColor(Color::deviceRGB(0, 0, 1));
  // The count stands at 1 before the design uses blue, so the 2 below proves that the background
  // adds a use of its own.
  blue->incrementRef();  // a graphic's use
  NotificationCounter changed(PVBackgroundColorChanged, &design);

  design.setBackgroundColor(Color::deviceRGB(1, 0, 0));
  const std::shared_ptr<PVColor> red = design.backgroundColor();
  // Blue and the new red.
  EXPECT_EQ(table.numColorsInColorway(), 2);
  EXPECT_EQ(red->numRefs(), 1);

  design.setBackgroundColor(Color::deviceRGB(0, 0, 1));
  // The same object, not an equal one: setting a colour the table already has must bind the entry
  // that is there.
  EXPECT_EQ(design.backgroundColor(), blue);
  EXPECT_EQ(blue->numRefs(), 2);
  // The local pointer keeps the red object alive after it has left the table, so its count can
  // still be read.
  EXPECT_EQ(red->numRefs(), 0);
  EXPECT_EQ(table.numColorsInColorway(), 1);  // the unused red left the table
  EXPECT_EQ(changed.count, 2);

  // The document's colour space decides the stored colour.
  FakeDesignDocument cmykDocument;
  cmykDocument.space = platform::ColorSpace::genericCMYK();
  PVDesign cmyk(&cmykDocument);
  cmyk.setBackgroundColor(Color::deviceRGB(1, 0, 0));
  // Four inks and the opacity: the RGB red was converted on its way in.
  EXPECT_EQ(cmyk.backgroundColor()->nsColor().numberOfComponents(), 5u);
}

// Builds one rich design and reads designs back from property lists. The helpers are static and
// share no state; the hub stands for the whole of each test.
class PVDesignFileTest : public testing::Test {
protected:
  static std::shared_ptr<PVPathGraphic> path(const platform::BezierPath& outline, const Color& fill,
                                             const Color& stroke, double lineWidth)
  {
    PVPathGraphic::Attributes attributes;
    attributes.path = outline;
    attributes.fillColor = fill;
    attributes.strokeColor = stroke;
    attributes.isClosed = true;
    attributes.lineWidth = lineWidth;
    return PVPathGraphic::make(attributes);
  }

  // An oval with a fixed dark grey outline 2 wide; the argument list tells it from the other
  // overload.
  static std::shared_ptr<PVPathGraphic> path(const Rect& oval, const Color& fill)
  {
    return path(platform::BezierPath::withOvalInRect(oval), fill, Color::deviceRGB(0.2, 0.2, 0.2), 2);
  }

  // Paints the left two of four columns and leaves the others as they were created. The result is
  // used without a check, so a failed creation would end the test run.
  static platform::Image image()
  {
    return *platform::Image::withPixelSize({4, 3}, platform::ColorSpace::deviceRGB(),
                                           platform::RenderingIntent::Default, true, [](platform::GraphicsContext& c) {
                                             c.setFillColor(Color::deviceRGB(0, 0.5, 1));
                                             c.fillRect(Rect(0, 0, 2, 3));
                                           });
  }

  // Three layers of every kind of graphic so far in the design's colours, a
  // background, and repeat settings that differ from a new one's.
  static std::unique_ptr<PVDesign> makeDesign()
  {
    auto design = std::make_unique<PVDesign>(nullptr);
    design->addLayer();
    design->addLayer();
    // Makes the design's table the current one while the graphics below are made, so that their
    // colours are entered there.
    ScopedColorwayManager colours(design->colorwayManager());
    for (std::int64_t i = 0; i < 3; ++i) {
      for (int j = 0; j < 2; ++j) {
        // Red varies with the layer and blue with the rectangle, so these six fills all differ.
        design->graphicsLayer(i)->addGraphic(path(platform::BezierPath::withRect(Rect(10.0 * i, 5.0 * j, 8, 4)),
                                                  Color::deviceRGB(0.1 * i, 0.5, 0.25 * j), Color::deviceRGB(0, 0, 0),
                                                  1.5));
      }
    }
    design->graphicsLayer(0)->addGraphic(path(Rect(0, 0, 30, 20), Color::deviceRGB(1, 0, 0)));
    auto group = PVGroupGraphic::make();
    group->addGraphic(path(Rect(40, 0, 10, 10), Color::deviceRGB(0, 1, 0)));
    group->addGraphic(path(Rect(60, 0, 10, 10), Color::deviceRGB(0, 0, 1)));
    design->graphicsLayer(1)->addGraphic(group);
    design->graphicsLayer(2)->addGraphic(PVFullColorBitmapGraphic::withImage(image()));
    design->graphicsLayer(2)->addGraphic(PVOneColorBitmapGraphic::withImage(image(), Color::deviceRGB(0.5, 0, 0.5), false));
    // Each layer gets a different state: the bottom hidden, the top locked, the middle half opaque
    // with another blend mode. The middle one stays visible and unlocked, so it can be the
    // creation layer.
    design->setLayerAtIndexVisible(0, false);
    design->setLayerAtIndexLocked(2, true);
    design->setLayerAtIndexLayerAlpha(1, 0.5);
    design->setLayerAtIndexLayerBlendMode(1, 2);
    design->setCreationLayer(design->graphicsLayer(1));
    design->setBackgroundColor(Color::deviceRGB(1, 0.5, 0));
    design->repeat(0)->setWidth(144.5);
    design->repeat(0)->setDropSlideType(2);
    return design;
  }

  static std::unique_ptr<PVDesign> read(const PlistDictionary& dict, PVContextInfo& context)
  {
    return PVDesign::loadDesignFromPropertyListRepresentation(dict, context);
  }

  // Works on its own copy, so the caller's dictionary keeps the key.
  static PlistDictionary withoutLayerCounter(PlistDictionary dict)
  {
    dict.erase("k125");
    return dict;
  }

  InstalledHub hub_;
};

TEST_F(PVDesignFileTest, WrittenReadAndWrittenAgainKeepsEverythingButTheLayerCounter)
{
  PVContextInfo context;
  const PlistDictionary first = makeDesign()->propertyListRepresentation(context);
  // Three layers were named, so the next number is 4.
  EXPECT_EQ(first.integer("k125"), 4);

  // Reading does not restore the layer counter: it starts at 1 again. That is why the first and
  // second dictionaries are compared without k125, while the second and third must be equal in
  // full.
  std::unique_ptr<PVDesign> once = read(first, context);
  const PlistDictionary second = once->propertyListRepresentation(context);
  const PlistDictionary third = read(second, context)->propertyListRepresentation(context);
  EXPECT_TRUE(context.problems.empty());
  EXPECT_EQ(second, third);
  EXPECT_EQ(withoutLayerCounter(first), withoutLayerCounter(second));
  EXPECT_EQ(second.integer("k125"), 1);

  EXPECT_EQ(once->creationLayer(), once->graphicsLayer(1));
  // Reading must count the background's use once, neither zero times nor twice.
  EXPECT_EQ(once->backgroundColor()->numRefs(), 1);
  EXPECT_EQ(once->graphicsLayer(1)->graphics()[0]->owner(), once->graphicsLayer(1).get());
  once->addLayer();
  // The counter restarted at 1, so the new layer repeats a name that is already there.
  EXPECT_EQ(once->graphicsLayer(3)->layerName(), "Layer 1");
}

TEST_F(PVDesignFileTest, DamagedStructureReadsAsASoundDesign)
{
  PVContextInfo writing;
  const PlistDictionary good = makeDesign()->propertyListRepresentation(writing);
  struct Case {
    const char* name;
    std::function<void(PlistDictionary&)> damage;
    std::vector<std::string> layers;
    // Index of the expected creation layer among the layers that were read, not among those
    // stored.
    std::int64_t creation;
    std::size_t repeats;
  };
  const std::vector<std::string> all = {"Layer 1", "Layer 2", "Layer 3"};
  // An index that cannot be used falls to the last layer, here 2. With no readable layer one fresh
  // Layer 1 is made. When the first stored layer is dropped, the stored index 1 is not shifted: it
  // pointed at Layer 2 and now means Layer 3. Damaged repeat settings are dropped without a
  // replacement.
  const std::vector<Case> cases = {
      {"creation index past the layers", [](auto& d) { d["k126"] = 3; }, all, 2, 1},
      {"creation index of the wrong kind", [](auto& d) { d["k126"] = "1"; }, all, 2, 1},
      {"no layers", [](auto& d) { d["k008"] = platform::PlistArray(); }, {"Layer 1"}, 0, 1},
      {"layers of the wrong kind", [](auto& d) { d["k008"] = 3; }, {"Layer 1"}, 0, 1},
      {"a layer that is no dictionary", [](auto& d) { (*d["k008"].asArray())[0] = "x"; }, {"Layer 2", "Layer 3"},
       1, 1},
      {"more layers claimed than stored", [](auto& d) { d["k001"] = 40; }, all, 1, 1},
      {"repeat settings of an unknown class",
       [](auto& d) { (*d["k029"].asArray())[0].asDictionary()->insert_or_assign("k031", "PVEvilRepeat"); }, all, 1,
       0},
      {"repeat settings that are no dictionary", [](auto& d) { (*d["k029"].asArray())[0] = 5; }, all, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so the damage does not add up.
    PlistDictionary dict = good;
    c.damage(dict);
    PVContextInfo context;
    std::unique_ptr<PVDesign> design = read(dict, context);
    EXPECT_EQ(layerNames(*design), c.layers);
    EXPECT_EQ(design->creationLayer(), design->graphicsLayer(c.creation));
    EXPECT_EQ(design->repeats().size(), c.repeats);
    EXPECT_FALSE(context.problems.empty());
  }
}

TEST_F(PVDesignFileTest, BackgroundIndexBindsTheTableColourItNames)
{
  // Two table colours of the same value: the stored index decides.
  std::unique_ptr<PVDesign> design = makeDesign();
  PVColorwayManager& table = *design->colorwayManager();
  const std::int64_t first = table.indexForPVColor(*design->backgroundColor());
  auto twin = PVColor::create(design->backgroundColor()->nsColor(), &table);
  // Inserted at the current count, which is the end of the table, so the index of the background
  // colour does not move.
  table.insertPVColor(twin, table.numColorsInColorway());
  const std::int64_t second = table.indexForPVColor(*twin);
  ASSERT_NE(first, second);

  PVContextInfo context;
  // Written after the twin went in, so the stored table holds both entries.
  PlistDictionary dict = design->propertyListRepresentation(context);
  dict["k003"] = second;
  std::unique_ptr<PVDesign> read1 = read(dict, context);
  // Comparing colour values could not tell the two apart; the index can.
  EXPECT_EQ(read1->colorwayManager()->indexForPVColor(*read1->backgroundColor()), second);

  // An index that names no colour gives the preference's background (white).
  for (const platform::PlistValue& index : {platform::PlistValue(99), platform::PlistValue(-1),
                                            platform::PlistValue("0")}) {
    // Past the end, negative, and text where a number belongs: all three take the same way out.
    dict["k003"] = index;
    std::unique_ptr<PVDesign> fallback = read(dict, context);
    ASSERT_TRUE(fallback->backgroundColor());
    EXPECT_EQ(fallback->backgroundColor()->nsColor(), Color::calibratedHSB(0, 0, 1));
  }
}

TEST_F(PVDesignFileTest, OlderGenerationBuildsLayersFromThreeLists)
{
  PVContextInfo context;
  // The generation in the context, not the dictionary, chooses the older layout here. k008 then
  // holds a bare display list in place of layer dictionaries.
  context.fileGeneration = 2.0;
  PVDisplayList main;
  main.addGraphic(storableRect(Rect(0, 0, 10, 10)));
  PVDisplayList under;
  under.addGraphic(storableRect(Rect(0, 0, 5, 5)));
  const PlistDictionary mainList = main.propertyListRepresentation(context);
  const PlistDictionary emptyList = PVDisplayList().propertyListRepresentation(context);

  // Both side lists are empty and give no layer of their own, so the design has just the main one.
  PlistDictionary dict{{"k008", platform::PlistArray{mainList}}, {"k040", emptyList}, {"k039", emptyList}};
  std::unique_ptr<PVDesign> design = read(dict, context);
  EXPECT_EQ(layerNames(*design), std::vector<std::string>{"Main Layer"});
  EXPECT_EQ(design->creationLayer(), design->graphicsLayer(0));
  EXPECT_TRUE(design->creationLayer()->writeable());
  EXPECT_EQ(design->creationLayer()->count(), 1);

  dict["k040"] = under.propertyListRepresentation(context);
  design = read(dict, context);
  EXPECT_EQ(layerNames(*design), (std::vector<std::string>{"Background", "Main Layer"}));
  // The list in k040 becomes a layer below the main one. The main layer is still the creation
  // layer, now at index 1.
  EXPECT_EQ(design->creationLayer(), design->graphicsLayer(1));
}

}  // namespace
