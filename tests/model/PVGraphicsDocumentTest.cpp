/*
 * Saves documents, reads them back and checks both the result and what the user would be told. A
 * document writes its whole state as a property list to a file; a read fills a new document,
 * gathers problems in a report and either succeeds, succeeds with defaults, or leaves the document
 * marked by doa. The fixture gives each test its own folder and stands a recorder in for the
 * alerts. Many tests start from one filled document, alter single keys of its dictionary and open
 * the outcome. Some depend on order, since arrowheads, colour tables and serial number registries
 * can be shared through the hub.
 */
#include "model/PVGraphicsDocument.h"

#include "model/ModelFixtures.h"

#include "graphics/fixtures/PathGraphicFixtures.h"

#include "geometry/KeyedArchiving.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/text/PVFileReadTextSystem.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"

#include "platform/runtime/ReadBudget.h"
#include "platform/system/FileBytes.h"
#include "platform/images/ImageDecoder.h"
#include "platform/plist/KeyedArchive.h"
#include "platform/plist/PlistSerialization.h"
#include "support/TestFonts.h"
#include "support/TestPaths.h"
#include "platform/system/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

using platform::Color;
using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
namespace fs = std::filesystem;

// Records what the user would see; answers the Save As panel with `savePath`.
class RecordingAlerts : public PVDocumentAlerts {
public:
  // Title and message are joined by a bar so that one string comparison covers both.
  void showAlert(const std::string& title, const std::string& message) override
  {
    alerts.push_back(title + "|" + message);
  }
  void showMissingFonts(const std::string& message) override { missingFonts.push_back(message); }
  void showReadProblems(const platform::ProblemReport& problems) override { reports.push_back(problems.sentences()); }
  void showSaveFailed(const std::string& reason) override { saveFailures.push_back(reason); }
  // An empty savePath stands for a cancelled panel. The suggested name is ignored.
  std::optional<std::string> chooseSavePath(const std::string&) override
  {
    ++saveAsAsked;
    return savePath;
  }
  std::vector<std::string> alerts;
  std::vector<std::string> missingFonts;
  // One entry for each report shown, holding its sentences, so the size tells how often the user
  // was bothered.
  std::vector<std::vector<std::string>> reports;
  std::vector<std::string> saveFailures;
  std::optional<std::string> savePath;
  int saveAsAsked = 0;
};

// The hub is a member, so it is in place before SetUp runs and lasts until after TearDown.
class PVGraphicsDocumentTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    testfonts::registerTestFonts();
    hub.hub().setFileReadTextSystem(std::make_shared<PVFileReadTextSystem>());
    // The process number and the test name keep runs side by side out of each other's folders.
    folder = fs::temp_directory_path() /
             ("pvdoc-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off may have left the same folder behind; tests that count its entries
    // need it empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string path(const std::string& name) const { return (folder / name).string(); }

  // Opens `file` as `type` in a new document that reports to `alerts`.
  std::unique_ptr<PVGraphicsDocument> open(const std::string& file, RecordingAlerts& alerts, bool* answer = nullptr,
                                           const std::string& type = kPellmarkFileType)
  {
    // The document is returned even when the read failed, so that a test can look at its doa mark
    // and its design.
    auto doc = std::make_unique<PVGraphicsDocument>();
    doc->setAlerts(&alerts);
    // Fonts whose names start with Missing count as not installed. The search from position 0
    // matches at the start of the name and nowhere else.
    doc->setFontAvailability([](const std::string& name) { return name.rfind("Missing", 0) != 0; });
    const bool read = doc->readFromFile(file, type).ok();
    if (answer)
      *answer = read;
    return doc;
  }

  void writeDict(const std::string& file, const PlistDictionary& dict)
  {
    // A failed assertion here leaves just this helper; the test goes on and would then open an
    // absent or stale file.
    ASSERT_TRUE(platform::writeBinaryFile(file, PlistValue(dict)));
  }

  // A new document's file with `changes` applied (null values remove keys).
  static PlistDictionary newFileWith(const PlistDictionary& changes)
  {
    PVGraphicsDocument doc;
    // Starts from a complete, valid file, so that a test sees the effect of its own changes and
    // nothing else.
    PlistDictionary dict = *doc.propertyListRepresentationOfType(kPellmarkFileType);
    for (const auto& [key, value] : changes) {
      if (value.isNull())
        dict.erase(key);
      else
        dict[key] = value;
    }
    return dict;
  }

  static std::vector<std::uint8_t> bytesOf(const std::string& file)
  {
    // Reads at most one gibibyte. A failed read is recorded as a test failure and then answered
    // with no bytes.
    platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(file, std::size_t(1) << 30);
    EXPECT_TRUE(bytes) << bytes.error();
    return std::move(bytes).valueOr({});
  }

  static void writeBytes(const std::string& file, const std::vector<std::uint8_t>& bytes)
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Several kinds of graphics on three layers, two brushes, two swatches, a
  // user arrowhead and text.
  static void fill(PVGraphicsDocument& doc)
  {
    PVDesign& design = doc.design();
    // The colours of the graphics below go into this design's table, which must be current before
    // they are made.
    ScopedColorwayManager colorTable(design.colorwayManager());
    design.addLayer();
    design.addLayer();
    auto rect = PVPathGraphic::make(filledRect({0, 0, 50, 40}, Color::deviceRGB(1, 0, 0)));
    design.graphicsLayer(0)->addGraphic(rect);

    auto arrowed = strokedLine({{0, 0}, {100, 100}}, Color::deviceRGB(0, 0, 1), 2);
    // Goes into the shared set of the application, not the document. It therefore outlives the
    // document, and tests that want to see it come from a file must replace the set first.
    PVSettingsHub::shared().arrowheadManager()->addArrowheadWithName(
        "UserHook", platform::BezierPath::withRect({-2, -2, 4, 4}));
    // The start uses the user's arrowhead and the end a system one, so a test can tell which of
    // the two is stored.
    arrowed.startArrowName = "UserHook";
    arrowed.endArrowName = "Triangle";
    auto group = PVGroupGraphic::make();
    group->addGraphic(PVPathGraphic::make(arrowed));
    group->addGraphic(PVPathGraphic::make(filledRect({10, 10, 5, 5}, Color::deviceRGB(0, 1, 0))));
    design.graphicsLayer(1)->addGraphic(group);

    // The text is the one thing here that uses a font, so the file's font list has a single name.
    platform::TextAttributes attributes;
    attributes.font = platform::Font::named("DejaVuSans", 24);
    auto text = PVTextGroupGraphic::make(platform::AttributedString("Hi", attributes), {}, {3, 4}, {20, 20}, 2,
                                         {platform::Rect{{0, -10}, {100, 40}}});
    design.graphicsLayer(2)->addGraphic(text);

    auto brush = PVBrush::defaultSmoothBrush();
    // Slots 0 and 5 leave a gap, so a reader that packed the brushes together would be noticed.
    doc.documentBrushes()[0] = brush;
    doc.documentBrushes()[5] = PVBrush::defaultShadedBrush();
    doc.swatches().emplace_back(Color::deviceRGB(0.2, 0.4, 0.6));
    // The percent signs must come through as they are; a title used as a format string would lose
    // them.
    doc.fileTitle = "Title %@ %n";
    doc.printInfo.orientation = 1;
    doc.printInfo.paperWidth = 595;
    doc.printInfo.paperHeight = 842;
  }

  PathHub hub;
  fs::path folder;
};

TEST(PVViewStateTest, FlagsWordFollowsTheSwitches)
{
  PVViewState state;
  state.rulersShown = true;
  state.pageBoundsShown = true;
  // Bits 31 and 30, one for each switch turned on: 2147483648 + 1073741824. The word needs more
  // than a signed 32-bit integer.
  EXPECT_EQ(state.flags(), 3221225472);
  state.onScreen = false;
  // Bits 15 to 18 hold the repeat type and bit 19 says the view is not on screen. The fifth bit of
  // 0x1F would land on bit 19, so it has to be cut off: 0xF << 15 is 491520.
  state.repeatType = 0x1F;  // only the low four bits are kept
  EXPECT_EQ(state.flags(), 3221225472 + (1 << 19) + (0xF << 15));
  PVViewState back;
  back.setFlags(state.flags());
  // Set and read back, the word must be unchanged; that covers switches not compared one by one.
  EXPECT_EQ(back.flags(), state.flags());
  EXPECT_FALSE(back.onScreen);
}

TEST(PVViewStateTest, DamagedValuesKeepTheirDefaults)
{
  struct Case {
    const char* key;
    PlistValue value;
  };
  // Zero, negative, not-a-number and infinite values are refused just like values of the wrong
  // kind, and 2.5 is no flags word.
  for (const Case& c : {Case{"k075", 0.0}, Case{"k075", -2.0}, Case{"k075", std::nan("")}, Case{"k075", "big"},
                        Case{"k077", 0}, Case{"k078", 0}, Case{"k079", PlistValue(platform::PlistData{1, 2})},
                        Case{"k073", std::numeric_limits<double>::infinity()}, Case{"k076", 2.5}}) {
    SCOPED_TRACE(c.key);
    // The dictionary holds just the damaged key. Exactly one problem is expected, so the keys that
    // are missing must not be reported.
    PlistDictionary dict{{c.key, c.value}};
    platform::ProblemReport problems;
    PVViewState state = PVViewState::fromPropertyList(dict, 4, problems);
    EXPECT_EQ(state.magnification, 1);
    EXPECT_EQ(state.gridSpacing, 72);
    EXPECT_EQ(state.gridSnapSubdivisions, 1);
    EXPECT_EQ(state.originX, 0);
    EXPECT_EQ(state.flags(), 0);
    EXPECT_EQ(problems.size(), 1u);
  }
  platform::ProblemReport problems;
  // With 4 passed as the limit, 9 is brought down to 3 and -1 up to 0, rather than both falling
  // back to one default.
  EXPECT_EQ(PVViewState::fromPropertyList({{"k080", 9}}, 4, problems).colorway, 3);
  EXPECT_EQ(PVViewState::fromPropertyList({{"k080", -1}}, 4, problems).colorway, 0);
}

TEST_F(PVGraphicsDocumentTest, TheFileHoldsEveryDocumentKey)
{
  PVGraphicsDocument doc;
  fill(doc);
  // Listens to this document alone and must be told once for the save.
  NotificationCounter willSave(PVDocumentWillSaveExportOrPrint, &doc);
  auto dict = doc.propertyListRepresentationOfType(kPellmarkFileType);
  ASSERT_TRUE(dict);
  EXPECT_EQ(willSave.count, 1);
  // The older type can be read but not written: the answer is empty.
  EXPECT_FALSE(doc.propertyListRepresentationOfType(kOlderPellmarkFileType));

  EXPECT_EQ(*dict->string("FileCreatedBy:"), "Pellmark 1.4.1");
  EXPECT_EQ(dict->real("FileGeneration"), 2.1);
  EXPECT_EQ(dict->integer("k089"), 0);
  EXPECT_TRUE(dict->data("k120"));
  EXPECT_EQ(dict->integer("k043"), doc.design().primitiveCount());
  EXPECT_EQ(*dict->array("k066"), (PlistArray{"DejaVuSans"}));
  // Only the user arrowhead is stored, with its shape.
  ASSERT_TRUE(dict->dictionary("k067"));
  // The line also ends in Triangle, but that one belongs to the system set and is not stored.
  EXPECT_EQ(dict->dictionary("k067")->size(), 1u);
  EXPECT_TRUE(dict->dictionary("k067")->data("UserHook"));
  EXPECT_EQ(dict->array("k114")->size(), 1u);
  EXPECT_EQ(dict->integer("k071"), 1);
  EXPECT_EQ(dict->real("k069"), 595);
  EXPECT_EQ(*dict->string("File Title"), "Title %@ %n");
  const PlistArray& brushes = *dict->array("k057");
  // Slot number and brush alternate, so two brushes take four entries and empty slots take none.
  ASSERT_EQ(brushes.size(), 4u);
  EXPECT_EQ(brushes[0], PlistValue(0));
  EXPECT_TRUE(brushes[1].asDictionary());
  EXPECT_EQ(brushes[2], PlistValue(5));
  EXPECT_TRUE(brushes[3].asDictionary());
  const PlistDictionary& view = *dict->dictionary("k072");
  // No window gives a view state here and none was read from a file.
  EXPECT_EQ(view.integer("k076"), 0);  // no window and nothing read: the defaults
  for (const char* key : {"k073", "k074", "k075", "k076", "k077", "k078", "k079", "k080"})
    EXPECT_TRUE(view.value(key)) << key;
  EXPECT_EQ(view.integer("k084"), 3);

  // The file's bytes are written from the same values as the tree.
  EXPECT_EQ(platform::fromBinary(doc.dataRepresentationOfType(kPellmarkFileType)).valueOr({}), PlistValue(*dict));

  // A second save starts with empty name sets.
  auto& top = *doc.design().graphicsLayer(2);
  // Takes away the text, the one user of a font. Names left from the first save would show up in
  // the second list.
  top.removeGraphic(*top.graphics().at(0));
  auto again = doc.propertyListRepresentationOfType(kPellmarkFileType);
  EXPECT_TRUE(again->array("k066")->empty());
}

TEST_F(PVGraphicsDocumentTest, TheWindowGivesTheViewStateToSave)
{
  // Stands for the window: the document asks it for the view state at the time of saving.
  class Window : public PVViewStateProvider {
  public:
    PVViewState viewStateToSave() const override
    {
      PVViewState state;
      state.rulersShown = true;
      state.pageBoundsShown = true;
      state.magnification = 2.5;
      return state;
    }
  } window;
  PVGraphicsDocument doc;
  doc.setViewStateProvider(&window);
  const PlistDictionary dict = *doc.propertyListRepresentationOfType(kPellmarkFileType);
  EXPECT_EQ(dict.dictionary("k072")->integer("k076"), 3221225472);
  EXPECT_EQ(dict.dictionary("k072")->real("k075"), 2.5);
}

TEST_F(PVGraphicsDocumentTest, AFileWithoutGenerationIsReadWithTheOlderLayers)
{
  PVContextInfo writing;
  PVDisplayList main;
  const PlistDictionary list = main.propertyListRepresentation(writing);
  const std::string file = path("nogeneration.pl2");
  // A null removes the generation, and k008 gets a bare display list as the older layout has it.
  // The name Main Layer shows which reader was used.
  writeDict(file, newFileWith({{"FileGeneration", nullptr}, {"k008", PlistArray{list}}}));
  RecordingAlerts alerts;
  auto doc = open(file, alerts);
  EXPECT_EQ(doc->design().creationLayer()->layerName(), "Main Layer");
}

TEST_F(PVGraphicsDocumentTest, SwatchesAreStoredOnlyWhenThereAreAny)
{
  PVGraphicsDocument doc;
  // Without swatches the key is left out altogether, not written as an empty array.
  EXPECT_FALSE(doc.propertyListRepresentationOfType(kPellmarkFileType)->value("k114"));
  doc.swatches().emplace_back(Color::deviceRGB(1, 0, 0));
  doc.swatches().emplace_back(PVGradientFill::blackAndWhiteGradientWithColorSpace(platform::ColorSpace::genericRGB()));
  const PlistDictionary dict = *doc.propertyListRepresentationOfType(kPellmarkFileType);
  const PlistArray& swatches = *dict.array("k114");
  ASSERT_EQ(swatches.size(), 2u);
  // A plain colour is stored as bytes and a gradient as a dictionary, so a reader must look at the
  // kind of each entry.
  EXPECT_TRUE(swatches[0].asData());
  EXPECT_TRUE(swatches[1].asDictionary());
}

TEST_F(PVGraphicsDocumentTest, SavedReadAndSavedAgainGivesTheSameFile)
{
  const std::string first = path("first.pl2");
  {
    // The inner block ends the first document before the arrowhead set is replaced.
    PVGraphicsDocument doc;
    fill(doc);
    ASSERT_TRUE(doc.saveDocumentTo(first));
  }
  // A fresh arrowhead table, as in a new run of the program.
  hub.arrowheads = std::make_shared<PVArrowheadManager>();
  // The new set knows the system arrowheads but not UserHook, so finding it after the read proves
  // that the file brought it.
  hub.arrowheads->loadSystemArrowheadsFromText(kTestArrowheads);
  hub.hub().setArrowheadManager(hub.arrowheads);

  RecordingAlerts alerts;
  auto doc = open(first, alerts);
  EXPECT_FALSE(doc->doa());
  // The message is built just when the check fails, so front is not called on an empty report.
  EXPECT_TRUE(doc->readProblems().empty()) << doc->readProblems().front().what;
  EXPECT_EQ(doc->design().numGraphicsLayers(), 3);
  EXPECT_TRUE(hub.arrowheads->arrowheadNamed("UserHook"));
  EXPECT_EQ(doc->fileTitle, "Title %@ %n");
  EXPECT_TRUE(doc->documentBrushes()[0]);
  EXPECT_TRUE(doc->documentBrushes()[5]);
  EXPECT_EQ(doc->swatches().size(), 1u);
  EXPECT_EQ(doc->printInfo.paperHeight, 842);
  ASSERT_TRUE(doc->savedViewState());

  const std::string second = path("second.pl2");
  const std::string third = path("third.pl2");
  ASSERT_TRUE(doc->saveDocumentTo(second));
  // The second and third files are compared, not the first: a read restarts the layer counter, so
  // the first file may differ. From then on saving and reading must change no byte.
  auto again = open(second, alerts);
  ASSERT_TRUE(again->saveDocumentTo(third));
  EXPECT_EQ(bytesOf(second), bytesOf(third));
}

TEST_F(PVGraphicsDocumentTest, AReadNumbersAndColoursInTheDocumentWhateverElseIsCurrent)
{
  const std::string file = path("doc.pl2");
  {
    PVGraphicsDocument doc;
    fill(doc);
    ASSERT_TRUE(doc.saveDocumentTo(file));
  }
  // Another document's registry and table are current, as while it is edited.
  auto otherRegistry = std::make_shared<PVObjectSerialNumRegistry>();
  auto otherTable = std::make_shared<PVColorwayManager>();
  // Both stay current until the test ends. The read must put its own in their place for a while
  // and bring these back, which the last two checks confirm.
  ScopedSerialNumRegistry otherNumbers(otherRegistry);
  ScopedColorwayManager otherColours(otherTable);

  RecordingAlerts alerts;
  auto doc = open(file, alerts);
  ASSERT_FALSE(doc->doa());
  EXPECT_TRUE(doc->readProblems().empty()) << doc->readProblems().front().what;
  // Number 1 would be taken here if the read had numbered a graphic in the wrong registry.
  EXPECT_EQ(otherRegistry->graphicForSerialNumber(1), nullptr);
  EXPECT_EQ(otherTable->numColorsInColorway(), 0);

  std::size_t coloured = 0;
  for (std::int64_t i = 0; i < doc->design().numGraphicsLayers(); ++i) {
    // Asked with true, and the result covers the members of groups as well as the graphics on the
    // layer.
    for (const auto& graphic : doc->design().graphicsLayer(i)->flatList(true)) {
      EXPECT_EQ(graphic->serialNumRegistry(), doc->objectSerialNumRegistry());
      EXPECT_NE(graphic->strokeSerialNum(), 0u);
      // Points at the two optional colours rather than copying them, so one loop handles fill and
      // stroke.
      for (const std::optional<PVColorValue>* colour : {&graphic->pvFillColor(), &graphic->pvStrokeColor()}) {
        // A graphic may have no fill or no stroke, or a colour that is not tied to a table; those
        // have no owner to check.
        if (!*colour || !(*colour)->pvColor())
          continue;
        EXPECT_EQ((*colour)->pvColor()->owner(), doc->design().colorwayManager().get());
        ++coloured;
      }
    }
  }
  // Guards against a loop that skipped everything: the fills of the red and green rectangles and
  // the blue line are three.
  EXPECT_GE(coloured, 3u);
  EXPECT_EQ(PVSettingsHub::shared().currentSerialNumRegistry(), otherRegistry);
  EXPECT_EQ(PVSettingsHub::shared().currentColorwayManager(), otherTable);
}

TEST_F(PVGraphicsDocumentTest, ADocumentWithArrowheadsOfItsOwnLeavesTheApplicationsAlone)
{
  const std::string file = path("doc.pl2");
  {
    PVGraphicsDocument doc;
    fill(doc);  // adds the user arrowhead to the application's set
    ASSERT_TRUE(doc.saveDocumentTo(file));
  }
  hub.arrowheads = std::make_shared<PVArrowheadManager>();
  // The fill above left UserHook in the application's set. A fresh set is needed, or the check
  // that it stays without UserHook could not hold.
  hub.arrowheads->loadSystemArrowheadsFromText(kTestArrowheads);
  hub.hub().setArrowheadManager(hub.arrowheads);

  auto own = std::make_shared<PVArrowheadManager>();
  PVGraphicsDocument doc;
  // Must be given before the read, which enters the stored arrowheads into the set the document
  // has at that moment.
  doc.setArrowheadManager(own);
  ASSERT_TRUE(doc.readFromFile(file, kPellmarkFileType));
  EXPECT_TRUE(own->arrowheadNamed("UserHook"));
  EXPECT_FALSE(hub.arrowheads->arrowheadNamed("UserHook"));

  // Saving has to look in the same set: in the application's it would not find UserHook, and the
  // arrowhead would be missing from the file.
  const std::optional<PlistDictionary> saved = doc.propertyListRepresentationOfType(kPellmarkFileType);
  ASSERT_TRUE(saved && saved->dictionary("k067"));
  EXPECT_TRUE(saved->dictionary("k067")->data("UserHook"));
}

TEST_F(PVGraphicsDocumentTest, PythonReadsTheSavedFile)
{
  // The test needs an outside program, so it is skipped rather than failed where that is not
  // installed.
  if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no python3";
  PVGraphicsDocument doc;
  fill(doc);
  const std::string file = path("py.pl2");
  ASSERT_TRUE(doc.saveDocumentTo(file));
  // A reader that shares no code with this program opens the file. It exits with 0 when one string
  // and one nested number are as expected. The single quotes keep the path in one piece for the
  // shell.
  const std::string command = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                              "sys.exit(0 if d['FileCreatedBy:']=='Pellmark 1.4.1' and d['k072']['k084']==3 "
                              "else 1)\" '" +
                              file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(PVGraphicsDocumentTest, BrushPairsAreReadInSlotsAndBadSlotsAreSkipped)
{
  const PlistDictionary brush = PVBrush::defaultSmoothBrush()->propertyListRepresentation();
  struct Case {
    const char* name;
    PlistArray entries;
    std::vector<std::size_t> filled;
    bool reported;
  };
  // Slots run from 0 to 11, so 11 is taken while 12 and -1 are skipped, each together with its
  // brush. A last number without a brush is dropped with no report. Text is not turned into a
  // number, even when it reads as one.
  const std::vector<Case> cases = {
      {"two pairs", {0, brush, 5, brush}, {0, 5}, false},
      {"an odd last entry", {1, brush, 2, brush, 7}, {1, 2}, false},
      {"slots outside the twelve", {12, brush, -1, brush, 11, brush}, {11}, true},
      {"a slot that is no number", {"3", brush}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path("brushes.pl2");
    writeDict(file, newFileWith({{"k057", c.entries}}));
    RecordingAlerts alerts;
    auto doc = open(file, alerts);
    // All slots are looked at, so a brush that landed in a wrong one is noticed too.
    for (std::size_t slot = 0; slot < PVGraphicsDocument::kNumDocumentBrushes; ++slot)
      EXPECT_EQ(doc->documentBrushes()[slot] != nullptr, std::ranges::count(c.filled, slot) == 1) << slot;
    // Two bad slots in one file still give a single report. The message picks its text with care
    // because the list may be empty.
    EXPECT_EQ(alerts.reports.size(), c.reported ? 1u : 0u) << (alerts.reports.empty() ? "" : alerts.reports[0][0]);
  }
}

TEST_F(PVGraphicsDocumentTest, LaterGenerationIsRefusedWithTheAlert)
{
  const std::string file = path("later.pl2");
  // A marker of 1 still opens; 2 is the first that is refused.
  for (std::int64_t marker : {1, 2}) {
    writeDict(file, newFileWith({{"k129", marker}}));
    RecordingAlerts alerts;
    bool answer = false;
    auto doc = open(file, alerts, &answer);
    // The read itself answers true even for a refused file. Callers must look at doa as well to
    // know whether there is a document.
    EXPECT_TRUE(answer);
    EXPECT_EQ(doc->doa(), marker >= 2);
    EXPECT_EQ(alerts.alerts.size(), marker >= 2 ? 1u : 0u);
  }
  RecordingAlerts alerts;
  // The file still holds the marker 2 from the last round.
  open(file, alerts);
  EXPECT_EQ(alerts.alerts.at(0), "Cannot Read File|This file was created with a later version of Pellmark and "
                                  "cannot be opened with this version.");
}

TEST_F(PVGraphicsDocumentTest, UnreadableFilesAreRefusedWithoutAnAlert)
{
  const std::string empty = path("empty.pl2");
  writeBytes(empty, {});
  const std::string array = path("array.pl2");
  ASSERT_TRUE(platform::writeBinaryFile(array, PlistValue(PlistArray{1, 2})));
  // No bytes at all, a valid property list whose top is an array, and a file that does not exist.
  for (const std::string& file : {empty, array, path("absent.pl2")}) {
    RecordingAlerts alerts;
    bool answer = true;
    auto doc = open(file, alerts, &answer);
    EXPECT_FALSE(answer) << file;
    // Here the failure shows in both ways: the answer is false and the document is marked. No
    // alert is raised by the document itself.
    EXPECT_TRUE(doc->doa());
    EXPECT_TRUE(alerts.alerts.empty());
  }
  RecordingAlerts alerts;
  bool answer = true;
  // A type the document does not know is refused whatever the file holds.
  open(array, alerts, &answer, "TextFile");
  EXPECT_FALSE(answer);

  // The caller gets the reason to word for the user.
  PVGraphicsDocument doc;
  // Each reason must contain what sets the failure apart: the missing file's name, the lack of a
  // document in it, or the unknown type.
  EXPECT_NE(doc.readFromFile(path("absent.pl2"), kPellmarkFileType).error().find("absent.pl2"), std::string::npos);
  EXPECT_NE(doc.readFromFile(array, kPellmarkFileType).error().find("no document"), std::string::npos);
  EXPECT_NE(doc.readFromFile(empty, kPellmarkFileType).error().find("not a document"), std::string::npos);
  EXPECT_NE(doc.readFromFile(array, "TextFile").error().find("TextFile"), std::string::npos);
}

// Another program cuts the file short while the document is read from it:
// the read ends as for any damaged file, with a reason for the alert, and
// the program goes on.
TEST_F(PVGraphicsDocumentTest, AFileCutShortWhileReadIsAnsweredAsDamaged)
{
  PVGraphicsDocument saved;
  fill(saved);
  const std::string file = path("cut.pl2");
  ASSERT_TRUE(saved.saveDocumentTo(file));

  PVGraphicsDocument doc;
  int cuts = 0;
  // The fonts are looked up once the file's outline is read, before its layers.
  doc.setFontAvailability([&](const std::string&) {
    // Just the first font lookup cuts the file. The thread is joined at once, so the file is
    // already empty when the lookup returns and the read goes on to the layers. The text in the
    // filled document guarantees at least one lookup.
    if (cuts++ == 0)
      std::thread([&] { ASSERT_EQ(::truncate(file.c_str(), 0), 0); }).join();
    return true;
  });
  const platform::Result<void> read = doc.readFromFile(file, kPellmarkFileType);
  // Without a lookup the file would not have been cut, and the rest would prove nothing.
  ASSERT_GT(cuts, 0);
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("cut short"), std::string::npos) << read.error();
  EXPECT_TRUE(doc.doa());
}

TEST_F(PVGraphicsDocumentTest, ReadProblemsSayWhereTheyWereFound)
{
  PVGraphicsDocument saved;
  fill(saved);
  PlistDictionary dict = *saved.propertyListRepresentationOfType(kPellmarkFileType);
  // The second member of the group on the second layer becomes a kind no
  // reader knows; the window state gets a damaged magnification.
  PlistArray layers = *dict.array("k008");
  // Each level is copied out, since the lookups give no way to change the file's tree in place
  // here. The copies must then be put back from the inside out: member, members, group, graphics,
  // layer, layers. A level left out would lose the change.
  PlistDictionary layer = *layers[1].asDictionary();
  PlistArray graphics = *layer.array("k010");
  PlistDictionary group = *graphics[0].asDictionary();
  PlistArray members = *group.array("k026");
  PlistDictionary member = *members[1].asDictionary();
  member["k012"] = "NSObject";
  members[1] = member;
  group["k026"] = members;
  graphics[0] = group;
  layer["k010"] = graphics;
  layers[1] = layer;
  dict["k008"] = layers;
  PlistDictionary viewState = *dict.dictionary("k072");
  // The right kind of value but out of range, so it is reported and the default is used.
  viewState["k075"] = -2.0;
  dict["k072"] = viewState;
  const std::string file = path("placed.pl2");
  writeDict(file, dict);

  RecordingAlerts alerts;
  auto doc = open(file, alerts);
  std::vector<std::string> places;
  for (const platform::Problem& problem : doc->readProblems())
    places.push_back(problem.whereText());
  // Places count from one: index 1 of the layers is layer 2, index 0 of its graphics is graphic 1,
  // and index 1 of the members is member 2. The window state comes first in the report.
  EXPECT_EQ(places, (std::vector<std::string>{"window state", "layer 2 \u203a graphic 1 \u203a member 2"}));
  ASSERT_EQ(alerts.reports.size(), 1u);
  // The user's report holds both problems in one alert, and its second sentence carries the place
  // in words.
  EXPECT_NE(alerts.reports[0][1].find("(layer 2"), std::string::npos) << alerts.reports[0][1];
}

TEST_F(PVGraphicsDocumentTest, ColourSpaceDecidesTheColourModel)
{
  const std::string file = path("colour.pl2");
  // The stored model says 1 but there is no colour space, so the document falls back to RGB and
  // answers 0.
  writeDict(file, newFileWith({{"k089", 1}, {"k120", nullptr}}));
  RecordingAlerts alerts;
  auto plain = open(file, alerts);
  EXPECT_EQ(plain->documentColorModel(), 0);
  EXPECT_EQ(plain->documentColorSpace()->model(), platform::ColorSpaceModel::RGB);

  // The other way round: the stored 0 gives way to the CMYK space, and the model becomes 1.
  writeDict(file, newFileWith({{"k089", 0}, {"k120", archiveColorSpace(platform::ColorSpace::genericCMYK())}}));
  auto cmyk = open(file, alerts);
  EXPECT_EQ(cmyk->documentColorModel(), 1);
}

TEST_F(PVGraphicsDocumentTest, MissingFontsAreListedInOneAlert)
{
  const std::string file = path("fonts.pl2");
  // Two of the three names are missing. The percent sign in one must not be taken for a
  // placeholder when the message is put together.
  writeDict(file, newFileWith({{"k066", PlistArray{"MissingOne", "DejaVuSans", "Missing%@Two"}}}));
  RecordingAlerts alerts;
  auto doc = open(file, alerts);
  EXPECT_TRUE(doc->missingFonts());
  // One alert for the whole list, with the names in the file's order and without the font that is
  // installed.
  ASSERT_EQ(alerts.missingFonts.size(), 1u);
  EXPECT_EQ(alerts.missingFonts[0], "The following font(s) are not available and will be substituted:\n"
                                    "\nMissingOne\nMissing%@Two");
}

TEST_F(PVGraphicsDocumentTest, OlderGenerationIsUpgradedBesideTheOldFile)
{
  // Three display lists of the older layout.
  PVContextInfo writing;
  PVDisplayList main;
  main.addGraphic(PVPathGraphic::make(filledRect({0, 0, 5, 5}, Color::deviceRGB(1, 0, 0))));
  const PlistDictionary empty = PVDisplayList().propertyListRepresentation(writing);
  // There is no generation key, and k008 has a display list where a newer file has layers.
  PlistDictionary older{{"k040", empty}, {"k008", PlistArray{main.propertyListRepresentation(writing)}},
                        {"k039", empty}};
  const std::string file = path("old");
  writeDict(file, older);

  RecordingAlerts alerts;
  auto doc = open(file, alerts, nullptr, kOlderPellmarkFileType);
  EXPECT_FALSE(doc->doa());
  EXPECT_EQ(doc->design().creationLayer()->layerName(), "Main Layer");
  ASSERT_TRUE(doc->saveDocument());
  // The new file is named by adding a 2, and the old one is gone once the save has worked. The
  // document now points at the new path and has the new type, so a later save goes there.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(doc->filePath(), file + "2");
  EXPECT_EQ(doc->fileType(), kPellmarkFileType);
  EXPECT_EQ(platform::readPlistFile(file + "2").valueOr({}).asDictionary()->real("FileGeneration"), 2.1);

  // When the upgraded name is taken, nothing is overwritten: Save As is asked.
  writeDict(file, older);
  // The earlier save left old2 in place, so this document, opened from the same old path, finds
  // its new name in use.
  auto taken = open(file, alerts, nullptr, kOlderPellmarkFileType);
  const auto before = bytesOf(file + "2");
  alerts.savePath = path("chosen.pl2");
  ASSERT_TRUE(taken->saveDocument());
  // The recorder is shared by both saves, so a count of 1 also shows that the first save did not
  // ask.
  EXPECT_EQ(alerts.saveAsAsked, 1);
  EXPECT_EQ(bytesOf(file + "2"), before);
  // After a Save As the old file stays, unlike in the upgrade above.
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(taken->filePath(), path("chosen.pl2"));

  // Cancelling Save As saves nothing.
  auto cancelled = open(file, alerts, nullptr, kOlderPellmarkFileType);
  // Both old and old2 still exist, so the panel is asked again and this time gives no path. The
  // save then answers false.
  alerts.savePath.reset();
  EXPECT_FALSE(cancelled->saveDocument());
}

TEST_F(PVGraphicsDocumentTest, SavedFilesShowTheVisibleLayersAsTheirIcon)
{
  PVGraphicsDocument doc;
  PVDesign& design = doc.design();
  ScopedColorwayManager colorTable(design.colorwayManager());
  design.setBackgroundColor(Color::deviceRGB(1, 1, 0));
  design.addLayer();
  design.graphicsLayer(0)->addGraphic(PVPathGraphic::make(filledRect({0, 0, 100, 100}, Color::deviceRGB(1, 0, 0))));
  // A hidden layer neither shows nor counts towards the fitted box.
  design.graphicsLayer(1)->addGraphic(PVPathGraphic::make(filledRect({0, 0, 400, 100}, Color::deviceRGB(0, 0, 1))));
  design.setLayerAtIndexVisible(1, false);

  // The visible square is as high as it is wide and fills the icon both ways. If the hidden
  // layer's 400 by 100 box counted, the picture would shrink to about a quarter of the icon's
  // height.
  auto icon = doc.previewIcon();
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->pixelsWide(), 128);
  ASSERT_EQ(icon->pixelsHigh(), 128);
  const std::vector<std::uint8_t> rows = icon->rgbaRows();
  // Gives the first of the four bytes of a pixel, counted row by row. The pointer leads into rows,
  // which must stay as it is while it is used.
  auto pixel = [&](int x, int y) { return &rows[static_cast<std::size_t>(y * 128 + x) * 4]; };
  // The square fills the icon but for the margin of the fit's safety factor.
  for (auto [x, y] : {std::pair{64, 64}, std::pair{10, 10}, std::pair{117, 117}}) {
    EXPECT_GT(pixel(x, y)[0], 240);
    EXPECT_LT(pixel(x, y)[1], 15);
    EXPECT_LT(pixel(x, y)[2], 15);
  }
  // The background around it, and the black frame at the edge.
  EXPECT_GT(pixel(3, 64)[1], 240);
  EXPECT_LT(pixel(3, 64)[2], 15);
  // The black frame darkens the outermost pixels. The limit of 160 allows for a frame that covers
  // them just in part.
  EXPECT_LT(pixel(0, 64)[1], 160);
  EXPECT_LT(pixel(64, 127)[1], 160);

  const std::string file = path("icon.pl2");
  ASSERT_TRUE(doc.saveDocumentTo(file));
  // The icon is kept apart from the document's file, under a path worked out from the file's name.
  auto stored = platform::decodeImageFile(*platform::Workspace::iconPathForFile(file));
  ASSERT_TRUE(stored) << stored.error();
  ASSERT_TRUE(stored->firstBitmap());
  EXPECT_EQ(stored->firstBitmap()->pixelsWide(), 128);
  EXPECT_EQ(stored->firstBitmap()->pixelsHigh(), 128);
}

TEST_F(PVGraphicsDocumentTest, AFailedSaveLeavesThePreviousFileAndSaysWhy)
{
  PVGraphicsDocument doc;
  RecordingAlerts alerts;
  doc.setAlerts(&alerts);
  const std::string file = path("kept.pl2");
  ASSERT_TRUE(doc.saveDocumentTo(file));
  const auto before = bytesOf(file);
  // The folder does not exist, so nothing can be written at all. The document must keep its
  // earlier path, or the next plain save would go to the place that failed.
  EXPECT_FALSE(doc.saveDocumentTo(path("no/such/folder/x.pl2")));
  ASSERT_EQ(alerts.saveFailures.size(), 1u);
  EXPECT_NE(alerts.saveFailures[0].find("no/such/folder"), std::string::npos);
  EXPECT_EQ(doc.filePath(), file);
  EXPECT_EQ(bytesOf(file), before);

  // Found only once the graphics are written: the half-written file goes.
  fill(doc);
  // A lone 0xff byte is not valid UTF-8. This failure comes after part of the file has been
  // written, so it tests the cleaning up and not just the refusal.
  doc.fileComments = "\xff";
  EXPECT_FALSE(doc.saveDocumentTo(file));
  ASSERT_EQ(alerts.saveFailures.size(), 2u);
  EXPECT_NE(alerts.saveFailures[1].find("UTF-8"), std::string::npos) << alerts.saveFailures[1];
  EXPECT_EQ(bytesOf(file), before);
  // The folder must hold the kept file and nothing else: a temporary file left behind would make
  // it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A save killed part-way leaves its hidden temporary file beside the
// document; opening the document clears it away, and only it.
TEST_F(PVGraphicsDocumentTest, OpeningRemovesTheTemporaryFileOfAKilledSave)
{
  PVGraphicsDocument doc;
  const std::string file = path("Plan.pl2");
  ASSERT_TRUE(doc.saveDocumentTo(file));
  // Both names follow the same pattern and differ just in the document's name, so a clean-up that
  // matched any temporary file would take the second one as well.
  const std::string leftover = path(".Plan.pl2.tmp-00000000deadbeef");
  const std::string foreign = path(".Other.pl2.tmp-00000000deadbeef");
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the document is opened.
  std::ofstream(leftover) << "half a document";
  std::ofstream(foreign) << "half another document";

  RecordingAlerts alerts;
  bool answer = false;
  auto reopened = open(file, alerts, &answer);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(foreign));
}

TEST_F(PVGraphicsDocumentTest, DamagedFilesOpenWithDefaultsOrAreRefused)
{
  PVGraphicsDocument source;
  fill(source);
  const std::vector<std::uint8_t> good = source.dataRepresentationOfType(kPellmarkFileType);
  ASSERT_FALSE(good.empty());
  const PlistDictionary goodDict = *source.propertyListRepresentationOfType(kPellmarkFileType);
  const std::string file = path("damaged.pl2");

  // What must hold for any bytes at all: the answer and the doa mark agree, there is a design with
  // at least one layer even after a refusal, and the file is left as it was.
  auto openWithoutCrash = [&](const std::vector<std::uint8_t>& bytes) {
    writeBytes(file, bytes);
    RecordingAlerts alerts;
    bool answer = false;
    auto doc = open(file, alerts, &answer);
    EXPECT_EQ(answer, !doc->doa());
    EXPECT_GE(doc->design().numGraphicsLayers(), 1);
    EXPECT_EQ(bytesOf(file), bytes);  // reading never changes the file
  };
  // Truncated at many offsets.
  for (std::size_t length = 0; length < good.size(); length += std::max<std::size_t>(1, good.size() / 97))
    openWithoutCrash(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(length)));
  // Random bytes, and single flipped bytes.
  std::mt19937 random(7);
  // The generator starts from a fixed number, so every run tries the same bytes and a failure can
  // be repeated.
  for (int round = 0; round < 20; ++round) {
    std::vector<std::uint8_t> noise(static_cast<std::size_t>(random() % 400));
    for (auto& b : noise)
      b = static_cast<std::uint8_t>(random());
    openWithoutCrash(noise);
    std::vector<std::uint8_t> flipped = good;
    // The mask is between 1 and 255 and so cannot be 0: the byte is certain to change.
    flipped[random() % flipped.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
    openWithoutCrash(flipped);
  }
  // Wrong kinds of value at every document key: read with defaults, reported.
  for (const char* key : {"k043", "k057", "k066", "k067", "k069", "k071", "k072", "k089", "k114", "k120",
                          "File Title", "FileGeneration"}) {
    for (const PlistValue& wrong : {PlistValue("x"), PlistValue(-5), PlistValue(PlistArray{PlistValue(1.5)}),
                                    PlistValue(PlistDictionary{{"a", 1}})}) {
      // One wrong value at a time in an otherwise good file, so any report belongs to this key.
      // Twelve keys with four values each make 48 files.
      PlistDictionary dict = goodDict;
      dict[key] = wrong;
      writeDict(file, dict);
      RecordingAlerts alerts;
      auto doc = open(file, alerts);
      EXPECT_FALSE(doc->doa()) << key;
      // A value of the right kind is no damage: a string title, an array
      // read as empty, a view state of unknown keys, a number as generation.
      const std::string name = key;
      // A lone 1.5 in the brush array is an odd last entry and is dropped without a word, which is
      // why k057 is listed here.
      const bool harmless = (wrong.asString() && name == "File Title") ||
                            (wrong.asArray() && (name == "k057" || name == "k114")) ||
                            (wrong.asDictionary() && name == "k072") ||
                            (wrong.asInteger() && name == "FileGeneration");
      // For the other pairs one report is expected. The harmless ones must merely open.
      if (!harmless) {
        EXPECT_EQ(alerts.reports.size(), 1u) << key;
      }
    }
  }
  PlistDictionary negative = goodDict;
  // An integer as expected, but a count cannot be negative; the kind alone is not enough to pass.
  negative["k043"] = -3;
  writeDict(file, negative);
  RecordingAlerts alerts;
  auto doc = open(file, alerts);
  ASSERT_EQ(alerts.reports.size(), 1u);
}

// How many packed path archives the bytes hold.
std::size_t packedArchivesIn(const std::vector<std::uint8_t>& bytes)
{
  const auto& magic = platform::kPackedArchiveMagic;
  // The search goes on one byte after the start of each find, and ends when it gives back the end
  // of the bytes.
  std::size_t count = 0;
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), magic.begin(), magic.end())) != bytes.end(); ++at)
    ++count;
  return count;
}

// Files saved before paths were packed open, and save again with packed
// paths; the design read back from the new file is the same, graphic by
// graphic, as the one read from the old.
TEST_F(PVGraphicsDocumentTest, FilesSavedBeforePathsWerePackedSaveThemPacked)
{
  // every-kind holds three path graphics and a user arrowhead; the
  // mutated tiny-font-size keeps none of its paths, but still compares equal.
  const std::pair<const char*, std::size_t> files[] = {{"every-kind.pl2", 4}, {"tiny-font-size.pl2", 0}};
  for (const auto& [name, paths] : files) {
    SCOPED_TRACE(name);
    const std::string old = (sourceFolder() / "tests/fuzz/corpus/documents" / name).string();
    // The stored file must really be of the older form. If it were ever saved again by hand, the
    // test would prove nothing.
    ASSERT_EQ(packedArchivesIn(bytesOf(old)), 0u);
    RecordingAlerts alerts;
    auto before = open(old, alerts);
    ASSERT_FALSE(before->doa());
    const std::string saved = path(name);
    ASSERT_TRUE(before->saveDocumentTo(saved));
    // Three paths and the arrowhead make 4 for the first file; the second keeps no path and stays
    // at 0.
    EXPECT_EQ(packedArchivesIn(bytesOf(saved)), paths);
    auto after = open(saved, alerts);
    ASSERT_FALSE(after->doa());
    EXPECT_TRUE(after->readProblems().empty());

    const PVDesign& a = before->design();
    const PVDesign& b = after->design();
    ASSERT_EQ(a.numGraphicsLayers(), b.numGraphicsLayers());
    // Each side writes with a context of its own, so that what one gathers while writing cannot
    // touch the other.
    PVContextInfo contextA;
    PVContextInfo contextB;
    std::size_t graphics = 0;
    for (std::int64_t i = 0; i < a.numGraphicsLayers(); ++i) {
      const auto& listA = a.graphicsLayer(i)->graphics();
      const auto& listB = b.graphicsLayer(i)->graphics();
      // Must come before the inner loop, which uses one index for both lists.
      ASSERT_EQ(listA.size(), listB.size());
      for (std::size_t j = 0; j < listA.size(); ++j, ++graphics) {
        SCOPED_TRACE("layer " + std::to_string(i) + ", graphic " + std::to_string(j));
        EXPECT_EQ(listA[j]->className(), listB[j]->className());
        // The graphics are compared by what they would store, which covers all stored properties
        // without naming them.
        EXPECT_EQ(listA[j]->propertyListRepresentation(contextA), listB[j]->propertyListRepresentation(contextB));
      }
    }
    // Two empty designs would also be equal, so at least one graphic must have been compared.
    EXPECT_GT(graphics, 0u);
  }
}

// `dict` changed by `change`.
template <class Change>
PlistDictionary changed(PlistDictionary dict, Change&& change)
{
  // The dictionary came by value, so the caller's stays good for the next case.
  change(dict);
  return dict;
}

// `dict` with layer `index` changed by `change`.
template <class Change>
PlistDictionary layerChanged(const PlistDictionary& dict, std::size_t index, Change&& change)
{
  // Copies the layers out, changes one and puts the array back. An index past the layers throws
  // instead of changing nothing unnoticed.
  return changed(dict, [&](PlistDictionary& file) {
    PlistArray layers = *file.array("k008");
    PlistDictionary layer = *layers.at(index).asDictionary();
    change(layer);
    layers[index] = std::move(layer);
    file["k008"] = std::move(layers);
  });
}

// A binary file is read in place, a graphic at a time; an XML file is decoded
// whole first. Both give the same design and the same reports, damage and all.
TEST_F(PVGraphicsDocumentTest, ABinaryFileReadInPlaceGivesWhatTheSameFileInXmlGives)
{
  PVGraphicsDocument saved;
  fill(saved);
  const PlistDictionary good = *saved.propertyListRepresentationOfType(kPellmarkFileType);
  PVContextInfo writing;
  PVDisplayList list;
  list.addGraphic(PVPathGraphic::make(filledRect({0, 0, 5, 5}, Color::deviceRGB(1, 0, 0))));
  // One display list in the older layout, used for all three places where that layout keeps lists.
  const PlistDictionary olderList = list.propertyListRepresentation(writing);

  const std::pair<const char*, PlistDictionary> cases[] = {
      {"as saved", good},
      {"layers stored as text", changed(good, [](PlistDictionary& d) { d["k008"] = "layers"; })},
      {"more layers claimed than stored", changed(good, [](PlistDictionary& d) { d["k001"] = 7; })},
      {"a layer stored as a number",
       changed(good, [](PlistDictionary& d) { (*d["k008"].asArray())[1] = PlistValue(5); })},
      {"graphics stored as a dictionary",
       layerChanged(good, 1, [](PlistDictionary& layer) { layer["k010"] = PlistDictionary{{"k011", 1}}; })},
      {"more graphics claimed than stored", layerChanged(good, 0, [](PlistDictionary& layer) { layer["k011"] = 9; })},
      {"a graphic stored as a number", layerChanged(good, 2, [](PlistDictionary& layer) {
         // A number stands before the real graphic and the count is raised to 2, so the reader
         // must step over the bad entry and still find the good one.
         layer["k010"] = PlistArray{PlistValue(3), layer.array("k010")->front()};
         layer["k011"] = 2;
       })},
      {"older generation", changed(good,
                                   [&](PlistDictionary& d) {
                                     // Without the generation the older reader is chosen. The
                                     // number after the main list is an extra entry that both ways
                                     // of reading must treat alike.
                                     d.erase("FileGeneration");
                                     d["k008"] = PlistArray{olderList, PlistValue(1)};
                                     d["k039"] = olderList;
                                     d["k040"] = olderList;
                                   })},
      {"older generation with damaged lists", changed(good,
                                                      [](PlistDictionary& d) {
                                                        // Text in place of the main list and a number in
                                                        // k039, while k040 is missing: three kinds of damage
                                                        // in one file.
                                                        d.erase("FileGeneration");
                                                        d["k008"] = PlistArray{PlistValue("main")};
                                                        d["k039"] = 4;
                                                      })},
  };
  for (const auto& [name, dict] : cases) {
    SCOPED_TRACE(name);
    // Both forms are written from the same dictionary, so a difference later on can come from
    // nothing but the reading.
    const platform::PlistWriteResult binary = platform::toBinary(dict);
    const platform::PlistWriteResult xml = platform::toXml(dict);
    ASSERT_TRUE(binary && xml);
    PVGraphicsDocument inPlace;
    PVGraphicsDocument decoded;
    // Even the damaged cases must be accepted by both ways of reading; a refusal would leave
    // nothing to compare.
    ASSERT_TRUE(inPlace.readFromData(*binary, kPellmarkFileType, "binary"));
    ASSERT_TRUE(decoded.readFromData(*xml, kPellmarkFileType, "xml"));
    // The wording, the places and the order of the problems must agree, not just their number.
    EXPECT_EQ(inPlace.readProblems().sentences(), decoded.readProblems().sentences());
    EXPECT_EQ(inPlace.design().numGraphicsLayers(), decoded.design().numGraphicsLayers());
    // Writing both documents again and comparing the bytes covers everything a file holds,
    // including what the defaults filled in.
    EXPECT_EQ(inPlace.dataRepresentationOfType(kPellmarkFileType), decoded.dataRepresentationOfType(kPellmarkFileType));
  }
}

// The stored damaged files (also the seeds of the document reader's fuzzer):
// each is refused, or opens with the damage reported; none is changed.
TEST_F(PVGraphicsDocumentTest, StoredDamagedFilesAreRefusedOrReported)
{
  // Some of the files are made to exhaust a read's budget (endless EPS
  // pictures, gigabyte pictures): a small budget refuses them in moments.
  const platform::ReadBudget::Limits saved = platform::ReadBudget::defaultLimits();
  // At most 256 mebibytes and one second of conversion for each read. These limits hold for the
  // whole process, so the old ones are saved first.
  platform::ReadBudget::setDefaultLimits({.bytes = std::uint64_t{256} << 20, .conversionSeconds = 1});
  // Puts the old limits back when the test ends in any way, also through a failed assertion or an
  // exception. Otherwise later tests would run with the small budget.
  struct Restore {
    platform::ReadBudget::Limits limits;
    ~Restore() { platform::ReadBudget::setDefaultLimits(limits); }
  } restore{saved};
  const fs::path corpus = fixturesFolder() / "documents";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const std::vector<std::uint8_t> before = bytesOf(entry.path().string());
    RecordingAlerts alerts;
    bool answer = false;
    auto doc = open(entry.path().string(), alerts, &answer);
    // A refusal shows either as a failed read or, where the read itself answers true, as a marked
    // document with one alert. Anything else, such as a document that opens without a report,
    // fails the test.
    const bool refused = doc->doa() && (!answer || alerts.alerts.size() == 1);
    const bool reported = answer && !doc->doa() && alerts.reports.size() == 1;
    EXPECT_TRUE(refused || reported);
    // Compared with the bytes taken before opening: neither a refusal nor a repair in memory may
    // reach the stored file.
    EXPECT_EQ(bytesOf(entry.path().string()), before);
  }
  // An empty folder would pass the loop without testing anything.
  EXPECT_GE(files, 8);
}

}  // namespace
