/*
 * Writes graphics to property list dictionaries, often damages an entry, and reads them back to
 * check what survives. Colours from the table are stored as indexes and plain colours as archives,
 * so reading depends on the same table being in the context. Unreadable content is left out and
 * noted in the context's problems while the rest is still read, and flags that claim the lost
 * content are cleared. The table, registry, progress counter and context are shared by all the
 * graphics of one test.
 */
#include "graphics/kinds/PVGraphicClassLoader.h"

#include "graphics/fixtures/GraphicFixtures.h"
#include "graphics/fixtures/HubFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"

#include "geometry/KeyedArchiving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const platform::Color kRed = platform::Color::deviceRGB(1, 0, 0);
const platform::Color kGreen = platform::Color::deviceRGB(0, 1, 0);
const platform::Color kBlue = platform::Color::deviceRGB(0, 0, 1);
const platform::Color kGrey = platform::Color::deviceWhite(0.5);

// A document being read: its registry and colour table are current (for
// the graphics the test makes) and in the reading context (for those it
// reads). The test graphic's class is not one a file may name, so its
// dictionaries are read by its own reader, followed by the repair the class
// loader adds.
class GraphicPropertyList : public ::testing::Test {
protected:
  void SetUp() override
  {
    hub_.hub().setCurrentSerialNumRegistry(registry_);
    hub_.hub().setCurrentColorwayManager(table_);
    // The order matters: red is 0, green 1, grey 2 and blue 3, and the tests below expect these
    // numbers in the dictionaries.
    for (const platform::Color& color : {kRed, kGreen, kGrey, kBlue})
      table_->pvColorForNSColor(color);  // table positions 0 to 3
    // The context holds the address of a fixture member. progress_ is declared before context_, so
    // it is destroyed after it.
    context_.progressPanel = &progress_;
    context_.serialNumRegistry = registry_;
    context_.colorTable = table_;
  }

  // Kept alive by the test: a colour nothing uses leaves the table.
  std::shared_ptr<TestRectGraphic> colorwayGraphic()
  {
    auto graphic = TestRectGraphic::make({1, 2, 30, 40}, 3);
    // Red fill and blue stroke become index 0 under k015 and index 3 under k014 when the graphic
    // is written.
    graphic->setFill(kRed);
    graphic->setStrokeColor(kBlue);
    graphic->resetBounds();
    kept_.push_back(graphic);
    return graphic;
  }

  std::shared_ptr<PVGraphic> load(const platform::PlistDictionary& dict)
  {
    std::shared_ptr<PVGraphic> graphic = TestRectGraphic::load(dict, context_);
    graphic->makeFlagsAgreeWithContent();
    return graphic;
  }

  InstalledHub hub_;
  std::shared_ptr<PVObjectSerialNumRegistry> registry_ = std::make_shared<PVObjectSerialNumRegistry>();
  std::shared_ptr<PVColorwayManager> table_ = std::make_shared<PVColorwayManager>();
  CountingProgress progress_;
  PVContextInfo context_;
  std::vector<std::shared_ptr<PVGraphic>> kept_;
};

TEST_F(GraphicPropertyList, ColorwayColoursAreStoredByTableIndexAndCountedWhenRead)
{
  auto graphic = colorwayGraphic();
  const platform::PlistDictionary dict = graphic->propertyListRepresentation(context_);
  EXPECT_EQ(dict.integer("k014"), 3);
  EXPECT_EQ(dict.integer("k015"), 0);
  // k016 holds the archive of a plain stroke colour, so it is absent when the stroke is stored by
  // index.
  EXPECT_FALSE(dict.value("k016"));
  EXPECT_EQ(*dict.string("k012"), TestRectGraphic::kClassName);
  EXPECT_EQ(dict.number("k013"), 3);

  const std::shared_ptr<PVColor> red = table_->pvColorForIndex(0);
  const std::shared_ptr<PVColor> blue = table_->pvColorForIndex(3);
  auto read = load(dict);
  ASSERT_TRUE(read);
  // The graphic that was read shares the table's colour objects instead of making its own. The
  // written graphic is still alive in kept_, so each colour has two users; the local pointers do
  // not add to numRefs.
  EXPECT_EQ(read->pvFillColor()->pvColor(), red);
  EXPECT_EQ(read->pvStrokeColor()->pvColor(), blue);
  EXPECT_EQ(red->numRefs(), 2);
  EXPECT_EQ(blue->numRefs(), 2);
  EXPECT_EQ(read->flags().word, graphic->flags().word);
  EXPECT_EQ(read->bbox(), graphic->bbox());
  // Reading never reuses stored numbers.
  EXPECT_EQ(read->strokeSerialNum(), graphic->fillSerialNum() + 1);
  EXPECT_EQ(progress_.steps, 2);  // one step writing, one reading
}

TEST_F(GraphicPropertyList, NonColorwayColoursAndShadowAreArchived)
{
  auto graphic = TestRectGraphic::make({0, 0, 10, 10}, 1);
  // Set before the colours, so that stroke, fill and shadow are kept out of the table and written
  // as archives.
  graphic->setIsNonColorway(true);
  graphic->setStrokeColor(kGrey);
  graphic->setFill(kGreen);
  graphic->setShadow(platform::Shadow{{3, -4}, 2, kRed});
  const platform::PlistDictionary dict = graphic->propertyListRepresentation(context_);
  // Neither the stroke nor the shadow has an index. The shadow's colour is under k094 as an
  // archive instead.
  EXPECT_FALSE(dict.value("k014"));
  EXPECT_FALSE(dict.value("k093"));
  ASSERT_TRUE(dict.data("k094"));
  EXPECT_EQ(unarchiveColor(*dict.data("k094")), kRed);

  auto read = load(dict);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->isNonColorway());
  EXPECT_EQ(read->strokeColor(), kGrey);
  EXPECT_EQ(read->fillColor(), kGreen);
  EXPECT_FALSE(read->pvFillColor()->isColorway());
  ASSERT_TRUE(read->shadow());
  EXPECT_TRUE(read->shadow()->hasSameValuesAs(platform::Shadow{{3, -4}, 2, kRed}));
  EXPECT_EQ(read->totalBbox(), graphic->totalBbox());
}

TEST_F(GraphicPropertyList, ColorwayShadowIsStoredByIndex)
{
  auto graphic = colorwayGraphic();
  graphic->setShadow(platform::Shadow{{1, 1}, 0.5, kGrey});
  const platform::PlistDictionary dict = graphic->propertyListRepresentation(context_);
  // Grey sits at table position 2. k095 carries a 1 from the shadow's first pair, and k097 its
  // 0.5.
  EXPECT_EQ(dict.integer("k093"), 2);
  EXPECT_EQ(dict.number("k095"), 1);
  EXPECT_EQ(dict.number("k097"), 0.5);

  auto read = load(dict);
  ASSERT_TRUE(read && read->shadow());
  EXPECT_EQ(read->shadow()->pvShadowColor().pvColor(), table_->pvColorForIndex(2));
}

TEST_F(GraphicPropertyList, GuidelinesStoreMinusTwoAndReadTheGuidelineColour)
{
  auto graphic = colorwayGraphic();
  graphic->setIsGuideline(true);
  const platform::PlistDictionary dict = graphic->propertyListRepresentation(context_);
  // -2 takes the place of the indexes 3 and 0 that the graphic's own colours would give. On
  // reading, it stands for the hub's guideline colour, which is a plain colour and not a table
  // entry.
  EXPECT_EQ(dict.integer("k014"), -2);
  EXPECT_EQ(dict.integer("k015"), -2);
  auto read = load(dict);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->strokeColor(), hub_.hub().guidelineColor());
  EXPECT_EQ(read->fillColor(), hub_.hub().guidelineColor());
  EXPECT_FALSE(read->pvStrokeColor()->isColorway());
}

TEST_F(GraphicPropertyList, FlagsWordIsStoredWholeAndUnsigned)
{
  auto graphic = colorwayGraphic();
  graphic->setSelected(true);
  graphic->setLocked(true);
  graphic->setSmoothed(true);
  const platform::PlistDictionary dict = graphic->propertyListRepresentation(context_);
  ASSERT_TRUE(dict.integer("k018"));
  // The word has bit 31 set, so it would turn negative as a signed 32-bit number. Storing it as a
  // 64-bit integer keeps it positive.
  EXPECT_GE(*dict.integer("k018"), std::int64_t{1} << 31);
  EXPECT_EQ(*dict.integer("k018"), static_cast<std::int64_t>(graphic->flags().word));
  EXPECT_EQ(dict.integer("k019"), 0);
  EXPECT_FALSE(dict.value("k020"));

  auto read = load(dict);
  ASSERT_TRUE(read);
  // Selection does not survive reading; the other bits come back as they were.
  EXPECT_FALSE(read->isSelected());
  EXPECT_EQ(read->flags().word, graphic->flags().word & ~flagStruct::kSelected);
}

TEST_F(GraphicPropertyList, ClipPathsRoundTripInOrder)
{
  auto graphic = colorwayGraphic();
  // Two different shapes, so that reading them in the wrong order would fail the comparison.
  graphic->addClip(platform::BezierPath::withRect({0, 0, 5, 5}));
  graphic->addClip(platform::BezierPath::withOvalInRect({1, 1, 3, 3}));
  const platform::PlistDictionary dict = graphic->propertyListRepresentation(context_);
  EXPECT_EQ(dict.integer("k019"), 2);
  auto read = load(dict);
  ASSERT_TRUE(read && read->clips());
  EXPECT_EQ(*read->clips(), *graphic->clips());
  EXPECT_TRUE(read->hasClips());
  EXPECT_TRUE(context_.problems.empty());
}

TEST_F(GraphicPropertyList, AbsentBlendModeAndAlphaReadAsNormalAndOpaque)
{
  platform::PlistDictionary dict = colorwayGraphic()->propertyListRepresentation(context_);
  // Without k117 and k121 the reader falls back to blend mode 0 and alpha 1, the same values it
  // uses for entries of the wrong kind.
  dict.erase("k117");
  dict.erase("k121");
  auto read = load(dict);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->blendMode(), 0);
  EXPECT_EQ(read->alpha(), 1);
}

TEST_F(GraphicPropertyList, OutOfRangeValuesAreReadThroughTheSetters)
{
  struct Case {
    platform::PlistValue blendMode;
    platform::PlistValue alpha;
    std::int32_t expectedBlendMode;
    double expectedAlpha;
  };
  // Blend modes 7 and 15 are kept, while 16 and -1 fall back to 0. Alpha follows the rule of
  // setAlpha: NaN, -0.5 and 1.5 all read as 1.
  const Case cases[] = {
      {7, 0.25, 7, 0.25},
      {16, std::numeric_limits<double>::quiet_NaN(), 0, 1},
      {-1, -0.5, 0, 1},
      {15, 1.5, 15, 1},
      {"multiply", "half", 0, 1},  // values of the wrong kind read as absent
  };
  for (const Case& c : cases) {
    platform::PlistDictionary dict = colorwayGraphic()->propertyListRepresentation(context_);
    dict["k117"] = c.blendMode;
    dict["k121"] = c.alpha;
    auto read = load(dict);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->blendMode(), c.expectedBlendMode);
    EXPECT_EQ(read->alpha(), c.expectedAlpha);
  }
}

// A damaged or foreign word that claims content the dictionary does not
// hold is corrected; the bits that describe no content are kept.
TEST_F(GraphicPropertyList, FlagsThatContradictTheContentAreRepaired)
{
  auto graphic = TestRectGraphic::make({0, 0, 10, 10});
  graphic->setIsNonColorway(true);
  graphic->setStrokeColor(kRed);
  platform::PlistDictionary dict = graphic->propertyListRepresentation(context_);
  // These bits have to pass through unchanged. 0x2a5 sets some further low bits, to show that bits
  // without a name here are kept too.
  const std::uint32_t kept = flagStruct::kVisible | flagStruct::kLocked | flagStruct::kNotUsed |
                             flagStruct::kIsNonColorway | flagStruct::kClosed | 0x2a5u;
  // The dictionary has no special fill, clips, group or fill to back these claims, so the repair
  // clears them. The selected bit goes as well, because selection is not read back. The stroked
  // bit added below stays, since the stroke colour is there.
  const std::uint32_t claimed = flagStruct::kHasSpecialFill | flagStruct::kHasClips | flagStruct::kIsGroup |
                                flagStruct::kFilled | flagStruct::kSelected;
  dict["k018"] = static_cast<std::int64_t>(kept | claimed | flagStruct::kStroked);
  auto read = load(dict);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->flags().word, kept | flagStruct::kStroked);

  // A stroke flag without a readable stroke colour goes too.
  dict["k016"] = platform::PlistData{1, 2, 3};
  read = load(dict);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->flags().stroked());
  EXPECT_FALSE(read->strokeColor());
}

// The graphics of one read share the colours they have read by their
// archives' bytes: a damaged copy of a colour read before is still refused,
// and the intact copies after it still read.
TEST_F(GraphicPropertyList, GraphicsOfOneReadReadEachColourArchiveAsItsBytesSay)
{
  auto graphic = TestRectGraphic::make({0, 0, 10, 10});
  graphic->setIsNonColorway(true);
  graphic->setFill(kGreen);
  const platform::PlistDictionary stored = graphic->propertyListRepresentation(context_);
  const platform::PlistData green = *stored.data("k017");
  // Only the last byte is missing, so a lookup that compared less than the whole archive could
  // take this for the intact green.
  const platform::PlistData cut(green.begin(), green.end() - 1);
  // The same components 0, 1, 0, 1 in another colour space. It must come back as its own colour
  // and not as the device green read before it.
  const platform::PlistData otherSpace = archiveColor(*platform::Color::fromComponents(platform::ColorSpace::genericRGB(),
                                                                                 {0, 1, 0, 1}));
  struct Case {
    const platform::PlistData& fill;
    std::optional<platform::Color> expected;
  };
  // The intact green comes first, so its colour has already been read when the cut copy arrives.
  // Later rows repeat both, to show that neither a refusal nor another colour disturbs what was
  // read.
  const std::vector<Case> cases = {
      {green, kGreen}, {cut, std::nullopt}, {green, kGreen}, {otherSpace, unarchiveColor(otherSpace)},
      {cut, std::nullopt}, {green, kGreen},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("graphic " + std::to_string(i));
    // Starting from the stored dictionary keeps the fill archive as the sole difference between
    // the graphics, which all go through one context.
    platform::PlistDictionary dict = stored;
    dict["k017"] = cases[i].fill;
    auto read = load(dict);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fillColor(), cases[i].expected);
    EXPECT_EQ(read->flags().filled(), cases[i].expected.has_value());
  }
  // Guards the test itself: if the two colours were equal, the row for the other colour space
  // would prove nothing.
  EXPECT_NE(*unarchiveColor(otherSpace), kGreen);
}

TEST_F(GraphicPropertyList, ClipCountIsUsedOnlyUpToThePathsPresent)
{
  platform::PlistDictionary dict = colorwayGraphic()->propertyListRepresentation(context_);
  // The count claims far more than the four entries that follow. The reader goes by the entries,
  // drops the two unreadable ones and keeps two paths.
  dict["k019"] = 1000001;
  dict["k020"] = platform::PlistArray{archivePath(platform::BezierPath::withRect({0, 0, 1, 1})),
                                      platform::PlistData{9, 9}, "not a path",
                                      archivePath(platform::BezierPath::withRect({2, 2, 1, 1}))};
  auto read = load(dict);
  ASSERT_TRUE(read && read->clips());
  EXPECT_EQ(read->clips()->size(), 2u);
  EXPECT_EQ(context_.problems.size(), 3u);  // the count and two unreadable paths

  // With a count of 1 the reader stops after the first path, so the damaged entries behind it are
  // neither read nor reported.
  dict["k019"] = 1;
  // Problems pile up in the context from one read to the next, so they are cleared before the
  // second read is judged.
  context_.problems.clear();
  read = load(dict);
  ASSERT_TRUE(read && read->clips());
  EXPECT_EQ(read->clips()->size(), 1u);
  EXPECT_TRUE(context_.problems.empty());
}

// A packed path that was cut is left out, and the report says what was wrong
// with it; the same path whole is read.
TEST_F(GraphicPropertyList, DamagedPackedClipPathsAreReportedWithTheReason)
{
  platform::PlistDictionary dict = colorwayGraphic()->propertyListRepresentation(context_);
  platform::PlistData cut = archivePath(platform::BezierPath::withRect({0, 0, 1, 1}));
  cut.pop_back();
  // The count matches the two entries, so the cut path is the one thing left to report.
  dict["k019"] = 2;
  dict["k020"] = platform::PlistArray{cut, archivePath(platform::BezierPath::withRect({2, 2, 1, 1}))};
  auto read = load(dict);
  ASSERT_TRUE(read && read->clips());
  EXPECT_EQ(*read->clips(), std::vector<platform::BezierPath>{platform::BezierPath::withRect({2, 2, 1, 1})});
  ASSERT_EQ(context_.problems.size(), 1u);
  // This ties the test to part of the report's wording; a change to that message has to be made
  // here too.
  EXPECT_NE(context_.problems[0].what.find("counts call for"), std::string::npos) << context_.problems[0].what;
}

TEST_F(GraphicPropertyList, ColourIndexesOutsideTheTableLeaveTheColourOut)
{
  platform::PlistDictionary dict = colorwayGraphic()->propertyListRepresentation(context_);
  // The table holds positions 0 to 3, so 4 is the first index past its end. -7 is negative without
  // being the guideline's -2. Each bad index adds one problem and takes its flag with it.
  dict["k014"] = 4;
  dict["k015"] = -7;
  auto read = load(dict);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->strokeColor());
  EXPECT_FALSE(read->fillColor());
  EXPECT_FALSE(read->flags().stroked());
  EXPECT_FALSE(read->flags().filled());
  EXPECT_EQ(context_.problems.size(), 2u);
}

// Only the program's own graphic classes can be named by a stored graphic:
// the test graphic, whose reader the loader does not know, is skipped too.
TEST_F(GraphicPropertyList, UnknownKindsAndDamagedEntriesAreSkippedAndReported)
{
  const std::shared_ptr<PVGraphic> pathGraphic = PVPathGraphic::make(filledRect({0, 0, 4, 4}, kRed));
  kept_.push_back(pathGraphic);
  const platform::PlistDictionary path = pathGraphic->propertyListRepresentation(context_);
  // A copy of a readable entry in which just the class name is changed, so the name alone decides
  // that it is skipped.
  platform::PlistDictionary unknown = path;
  unknown["k012"] = "NSObject";
  platform::PlistDictionary nameless = unknown;
  nameless.erase("k012");
  const platform::PlistDictionary testGraphic = colorwayGraphic()->propertyListRepresentation(context_);
  // Four of the six entries are refused: an unknown class, a missing class name, a number in place
  // of a dictionary, and the test graphic. The good path at the end shows that loading goes on
  // after them.
  const platform::PlistArray entries{path, unknown, nameless, 42, testGraphic, path};
  const std::vector<std::shared_ptr<PVGraphic>> read = PVGraphicClassLoader::loadGraphics(entries, context_);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->className(), PVPathGraphic::kClassName);
  ASSERT_EQ(context_.problems.size(), 4u);
  // Problems are added in the order of the entries, so the first names the unknown class and the
  // fourth the test graphic.
  EXPECT_NE(context_.problems[0].what.find("NSObject"), std::string::npos);
  EXPECT_NE(context_.problems[3].what.find(TestRectGraphic::kClassName), std::string::npos);
  EXPECT_FALSE(PVGraphicClassLoader::isGraphicClass("NSObject"));
  EXPECT_FALSE(PVGraphicClassLoader::isGraphicClass(TestRectGraphic::kClassName));
  EXPECT_TRUE(PVGraphicClassLoader::isGraphicClass(PVPathGraphic::kClassName));
}

}  // namespace
