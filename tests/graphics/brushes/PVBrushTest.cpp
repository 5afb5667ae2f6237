/*
 * Exercises brushes through their whole life: setting values, scaling, copying, writing to a brush
 * file and reading back from a file or a stored property list. Most file tests write a brush, then
 * look at the raw dictionary as well as at the brush read from it, so that a value dropped on
 * writing can be told from one dropped on reading. The fixture gives each test its own folder, an
 * installed hub and a count of change notifications. The later tests feed the reader damaged data
 * and small memory budgets.
 */
#include "graphics/fixtures/BitmapGraphicFixtures.h"
#include "graphics/fixtures/GraphicFixtures.h"
#include "graphics/fixtures/HubFixtures.h"
#include "support/TestPaths.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"

#include "geometry/KeyedArchiving.h"

#include "platform/system/FileBytes.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/system/ResourceLocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

using platform::Color;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

namespace fs = std::filesystem;

class BrushTest : public ::testing::Test {
protected:
  // The resource override makes brushes find their resources in the source tree. The folder name
  // joins process id and test name, so tests running in parallel do not share files.
  void SetUp() override
  {
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    folder = fs::temp_directory_path() /
             ("pellmark-brush-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        PVBrushCharacteristicsChanged, nullptr, [this](const platform::Notification&) { ++changes; });
  }

  void TearDown() override
  {
    // The callback captures this fixture, so it is dropped before the counter it increments goes
    // away. The resource override is process-wide and is cleared for the tests that follow.
    observer.reset();
    platform::setResourceFolderOverride({});
    fs::remove_all(folder);
  }

  std::string path(const std::string& name) const { return (folder / name).string(); }

  // Reads the plist without going through PVBrush, so a test sees the keys actually in the file. A
  // root that is not a dictionary comes back as an empty one.
  static PlistDictionary readRaw(const std::string& file)
  {
    platform::PlistReadResult read = platform::readPlistFile(file);
    EXPECT_TRUE(read.ok()) << read.error();
    const PlistDictionary* dict = read.value().asDictionary();
    return dict ? *dict : PlistDictionary{};
  }

  static bool isOpaqueBlack(const Color& color)
  {
    const platform::RGBA& rgba = color.toRGBA();
    return rgba.red == 0 && rgba.green == 0 && rgba.blue == 0 && rgba.alpha == 1;
  }

  InstalledHub hub;
  fs::path folder;
  platform::ObserverToken observer;
  int changes = 0;
};

// The keys a brush file may hold for each type once cleaned.
std::set<std::string> keptKeys(std::int64_t type)
{
  // These keys are allowed for each type, not required: b012 is listed, yet the round-trip test
  // expects it to be absent. b019 is in no set, and an unknown type gets only this common part.
  std::set<std::string> keys{"b001", "b002", "b003", "b004", "b012", "b013", "b015", "b016", "b017",
                             "BrushGeneration", "FileGeneration"};
  switch (type) {
  case PVBrush::kSmooth:
    keys.insert("b018");
    break;
  case PVBrush::kObject:
    keys.insert({"b005", "b009", "b010", "b011", "b014"});
    break;
  case PVBrush::kMultiHair:
    keys.insert({"b006", "b008", "b018"});
    break;
  case PVBrush::kShaded:
    keys.insert({"b007", "b018"});
    break;
  }
  return keys;
}

}  // namespace

TEST_F(BrushTest, DefaultBrushesRoundTripThroughBrushFilesInBlackNamedAfterTheFile)
{
  const Color red = Color::calibratedRGB(1, 0, 0);
  for (auto make : {PVBrush::defaultSmoothBrush, PVBrush::defaultObjectBrush, PVBrush::defaultMultiHairBrush,
                    PVBrush::defaultShadedBrush}) {
    std::shared_ptr<PVBrush> brush = make();
    const std::int64_t type = brush->brushType();
    SCOPED_TRACE(type);
    // Red and a supporting path are set so that losing them shows: the file must read back as
    // black and without a path.
    brush->setBrushColor(red);
    brush->setSupportingFile("/elsewhere/Some Brush.pbr");
    // The type number in the name keeps the four files apart and gives each brush a name that can
    // be predicted from its file.
    const std::string file = path("Brush " + std::to_string(type) + ".pbr");
    const platform::Result<void> written = brush->writeBrushToFile(file);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(brush->brushName(), "Brush " + std::to_string(type)) << "the brush in memory takes the name too";
    EXPECT_EQ(brush->brushColor(), red) << "the brush in memory keeps its colour";

    const PlistDictionary raw = readRaw(file);
    for (const auto& [key, value] : raw)
      EXPECT_TRUE(keptKeys(type).contains(key)) << key << " survived cleaning";
    EXPECT_EQ(raw.value("b019"), nullptr) << "a brush file never names a path";
    EXPECT_EQ(raw.real("BrushGeneration"), 2.0);
    EXPECT_EQ(raw.real("FileGeneration"), 2.1);
    EXPECT_EQ(raw.value("b012"), nullptr) << "no stroke image without a generator";
    EXPECT_EQ(raw.value("b013") != nullptr, type != PVBrush::kObject) << "an empty motif gives no thumbnail";

    platform::ProblemReport problems;
    std::shared_ptr<PVBrush> read = PVBrush::brushFromFile(file, &problems).valueOr(nullptr);
    ASSERT_TRUE(read);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(read->brushType(), type);
    EXPECT_TRUE(isOpaqueBlack(read->brushColor()));
    EXPECT_EQ(read->brushName(), "Brush " + std::to_string(type));
    EXPECT_EQ(read->supportingFile(), std::nullopt);
    EXPECT_EQ(read->maxBrushWidth(), 25);
    // The two compare equal although one is red and the other black, because the stored form
    // leaves the colour out. The names agree because writing renamed the brush in memory.
    EXPECT_EQ(read->propertyListRepresentation(), brush->propertyListRepresentation());
    EXPECT_EQ(read->graphicsList() != nullptr, type == PVBrush::kObject);
  }
}

TEST_F(BrushTest, WritingCleansTheBrushAndRefusesAnObjectBrushWithoutMotif)
{
  PVBrush smooth;
  smooth.setBrushType(PVBrush::kSmooth);
  // None of the settings from here to the graphics list belongs to a smooth brush; they fill the
  // eight keys checked below.
  smooth.setAngleJitter(1);
  smooth.setNumHairs(3);
  smooth.setNumShades(3);
  smooth.setHairWidth(1);
  smooth.setMotifSpacing(1);
  smooth.setAlignToPath(true);
  smooth.setColorsInListType(1);
  smooth.setGraphicsList(std::make_shared<PVDisplayList>());
  ASSERT_TRUE(smooth.writeBrushToFile(path("smooth.pbr")));
  const PlistDictionary raw = readRaw(path("smooth.pbr"));
  // Both the file and brushInfo() are checked, because writing cleans the brush in memory and not
  // just the copy on disk.
  for (const char* key : {"b005", "b006", "b007", "b008", "b009", "b010", "b011", "b014"}) {
    EXPECT_EQ(raw.value(key), nullptr) << key;
    EXPECT_FALSE(smooth.brushInfo().contains(key)) << key;
  }

  // No graphics list was ever set, which is refused and leaves no file behind. An object brush
  // with an empty list, as in the round-trip test, is still written.
  PVBrush object;
  object.setBrushType(PVBrush::kObject);
  const platform::Result<void> written = object.writeBrushToFile(path("object.pbr"));
  EXPECT_FALSE(written);
  EXPECT_FALSE(written.error().empty());
  EXPECT_FALSE(fs::exists(path("object.pbr")));
}

TEST_F(BrushTest, SmoothnessAndItsErrorBound)
{
  PVBrush plain;
  EXPECT_EQ(plain.brushSmoothnessPercent(), 1);
  // The bound is a squared distance: smoothness 1 gives 0.25, which is half of it squared. The
  // default smooth brush has a far looser one, 36, the square of 6.
  EXPECT_DOUBLE_EQ(plain.brushSquaredSmoothingError(), 0.25);
  EXPECT_DOUBLE_EQ(PVBrush::defaultSmoothBrush()->brushSquaredSmoothingError(), 36);
}

TEST_F(BrushTest, StrokeScalingMultipliesWidthsAndSmoothnessByTheMeanAxisScale)
{
  struct Case {
    std::int64_t type;
    double factor;
  };
  // The mean of the axis scales 2 and 0.5 is 1.25, so types 1 and 129 turn widths 20 and 4 into 25
  // and 5 and smoothness 12 into 15. The other three types leave the brush as it was.
  for (Case c : {Case{1, 1.25}, Case{129, 1.25}, Case{0, 1}, Case{2, 1}, Case{133, 1}}) {
    SCOPED_TRACE(c.type);
    PVBrush brush;
    brush.setMaxBrushWidth(20);
    brush.setMinBrushWidth(4);
    brush.setBrushSmoothnessPercent(12);
    brush.scaleForTransform(platform::AffineTransform::scaling(2, 0.5), c.type);
    EXPECT_DOUBLE_EQ(brush.maxBrushWidth(), 20 * c.factor);
    EXPECT_DOUBLE_EQ(brush.minBrushWidth(), 4 * c.factor);
    EXPECT_DOUBLE_EQ(brush.brushSmoothnessPercent(), 12 * c.factor);
  }
}

TEST_F(BrushTest, ColourIsCalibratedRGBGoesToTheMotifAndNoneRemovesItSilently)
{
  PVBrush brush;
  EXPECT_TRUE(isOpaqueBlack(brush.brushColor()));
  auto list = std::make_shared<PVDisplayList>();
  auto member = TestRectGraphic::make({{0, 0}, {10, 10}});
  list->addGraphic(member);
  // The object type, a motif list and a list colour type of 1 are set up so that the brush colour
  // is passed on to the motif's graphics.
  brush.setBrushType(PVBrush::kObject);
  brush.setGraphicsList(list);
  brush.setColorsInListType(1);

  // The setters above may have posted changes of their own, so counting starts afresh here.
  changes = 0;
  brush.setBrushColor(Color::deviceCMYK(0, 1, 1, 0));
  EXPECT_EQ(changes, 1);
  // The CMYK colour is converted on the way in, and the motif receives the converted colour rather
  // than the one passed to the setter.
  EXPECT_EQ(brush.brushColor().colorSpace(), platform::ColorSpace::calibratedRGB());
  ASSERT_TRUE(member->fillColor());
  EXPECT_EQ(*member->fillColor(), brush.brushColor());

  brush.setBrushColor(std::nullopt);
  // Still 1: removing the colour posts nothing. The key goes too, and the getter falls back to
  // opaque black.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(brush.brushInfo().contains("b017"));
  EXPECT_TRUE(isOpaqueBlack(brush.brushColor()));
}

TEST_F(BrushTest, ThumbnailsKeepTheResourceSizeInTheBrushColour)
{
  std::shared_ptr<PVBrush> brush = PVBrush::defaultShadedBrush();
  brush->setBrushColor(Color::calibratedRGB(1, 0, 0));
  std::optional<platform::Image> thumbnail = brush->makeThumbnailSized({100, 50});
  ASSERT_TRUE(thumbnail);
  // The requested 100 × 50 has no effect on the result, which keeps the 32 × 32 of the resource.
  EXPECT_EQ(thumbnail->size(), (platform::Size{32, 32}));
  const platform::Bitmap* bitmap = thumbnail->firstBitmap();
  ASSERT_TRUE(bitmap && bitmap->hasAlpha());
  int inked = 0;
  for (int y = 0; y < bitmap->pixelsHigh(); ++y) {
    const std::uint8_t* row = bitmap->row(y);
    for (int x = 0; x < bitmap->pixelsWide(); ++x) {
      // Stepping by 4 relies on four samples per pixel, with alpha as the last at index 3.
      const std::uint8_t* px = row + 4 * x;
      // Pixels below half opacity are left out, so faint edges do not take part in the colour
      // check.
      if (px[3] < 128)
        continue;
      ++inked;
      EXPECT_GT(px[0], 200);
      EXPECT_LT(px[1], 40);
    }
  }
  // Without this count an empty thumbnail would pass, as the colour checks in the loop would not
  // run.
  EXPECT_GT(inked, 20);

  PVBrush unknown;
  unknown.setBrushType(7);
  EXPECT_FALSE(unknown.thumbnail());
}

TEST_F(BrushTest, CopiesDropTheSupportingFileAndAnEmptyMotifGivesNoFullCopy)
{
  std::shared_ptr<PVBrush> object = PVBrush::defaultObjectBrush();
  object->setBrushName("Leaves");
  object->setSupportingFile("/brushes/Leaves.pbr");
  // The motif list exists but is empty, and a full copy then gives null. The lightweight copy
  // still works, as it carries no motif, name or path.
  EXPECT_EQ(object->copyMe(), nullptr);
  std::shared_ptr<PVBrush> light = object->lightweightCopyMe();
  for (const char* key : {"b002", "b011", "b019"})
    EXPECT_FALSE(light->brushInfo().contains(key)) << key;

  object->graphicsList()->addGraphic(storableRect({{0, 0}, {3, 4}}));
  object->setMotifSpacing(2);
  // A 3 × 4 motif has a diagonal of 5, and a spacing of 2 times that is 10.
  EXPECT_DOUBLE_EQ(object->absoluteMotifSpacing(), 10);
  std::shared_ptr<PVBrush> copy = object->copyMe();
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->supportingFile());
  EXPECT_EQ(copy->brushName(), "Leaves");
  ASSERT_TRUE(copy->graphicsList());
  // The copy owns a separate list with the same number of graphics, so editing one motif list does
  // not add to or remove from the other.
  EXPECT_NE(copy->graphicsList(), object->graphicsList());
  EXPECT_EQ(copy->graphicsList()->count(), 1);
}

TEST_F(BrushTest, StoredFormDropsSupportingFileAndReadsWithoutColourAsBlack)
{
  std::shared_ptr<PVBrush> brush = PVBrush::defaultMultiHairBrush();
  brush->setSupportingFile("/somewhere/Hairs.pbr");
  PlistDictionary stored = brush->propertyListRepresentation();
  for (const char* key : {"b012", "b013", "b017", "b019"})
    EXPECT_EQ(stored.value(key), nullptr) << key;

  // The writer leaves this key out, so it is put in by hand to show that the reader ignores it as
  // well.
  stored["b019"] = "/home/someone/precious.txt";
  std::shared_ptr<PVBrush> read = PVBrush::brushFromPropertyList(stored).valueOr(nullptr);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->supportingFile()) << "a stored path is never trusted";
  EXPECT_TRUE(isOpaqueBlack(read->brushColor()));
  EXPECT_EQ(read->numHairs(), 8);
  EXPECT_DOUBLE_EQ(read->hairWidth(), 0.7);
}

TEST_F(BrushTest, AMotifReadWhileADocumentIsCurrentTakesNothingOfTheDocument)
{
  std::shared_ptr<PVBrush> object = PVBrush::defaultObjectBrush();
  auto motif = storableRect({{0, 0}, {3, 4}});
  motif->setFill(platform::Color::deviceRGB(1, 0, 0));
  object->graphicsList()->addGraphic(motif);
  // The stored form is made before the document's registry and colour table become current, so
  // whatever turns up in them later can only come from the read.
  const PlistDictionary stored = object->propertyListRepresentation();

  auto outer = std::make_shared<PVObjectSerialNumRegistry>();
  auto outerTable = std::make_shared<PVColorwayManager>();
  ScopedSerialNumRegistry documentRead(outer);
  ScopedColorwayManager documentTable(outerTable);
  std::shared_ptr<PVBrush> read = PVBrush::brushFromPropertyList(stored).valueOr(nullptr);
  ASSERT_TRUE(read && read->graphicsList());
  ASSERT_EQ(read->graphicsList()->count(), 1);
  const std::shared_ptr<PVGraphic>& readMotif = read->graphicsList()->graphics().front();
  // A serial number of 0 and no registry mean that the motif was not registered with the document,
  // although the document's registry was current during the read.
  EXPECT_EQ(readMotif->strokeSerialNum(), 0u);
  EXPECT_EQ(readMotif->serialNumRegistry(), nullptr);
  EXPECT_EQ(outer->graphicForSerialNumber(1), nullptr);
  // The motif's red must not end up among the document's colours.
  EXPECT_EQ(outerTable->numColorsInColorway(), 0);
  // The read has to leave the current registry and colour table as it found them, or the rest of
  // the document would be read against the wrong ones.
  EXPECT_EQ(hub.hub().currentSerialNumRegistry(), outer);
  EXPECT_EQ(hub.hub().currentColorwayManager(), outerTable);
}

TEST_F(BrushTest, ImagesAndMotifPicturesSpendTheBudgetOfTheRead)
{
  // A brush file's thumbnail, and a motif placing a picture of 64 × 64 RGBA.
  std::shared_ptr<PVBrush> shaded = PVBrush::defaultShadedBrush();
  ASSERT_TRUE(shaded->writeBrushToFile(path("Shaded.pbr")));
  PlistDictionary stored = readRaw(path("Shaded.pbr"));
  ASSERT_TRUE(stored.data(kThumbnailKey));
  std::shared_ptr<PVBrush> object = PVBrush::defaultObjectBrush();
  object->graphicsList()->addGraphic(PVFullColorBitmapGraphic::withImage(
      imageOfSamples(64, 64, platform::ColorSpace::genericRGB(), true, Bytes(64 * 64 * 4, 200))));
  // The motif is grafted into the dictionary of the shaded brush, so a single read meets both a
  // thumbnail and a picture.
  stored[kGraphicsListKey] = *object->propertyListRepresentation().dictionary(kGraphicsListKey);

  struct Case {
    const char* name;
    std::uint64_t bytes;
    bool imagesRead;
  };
  // The picture alone takes 64 × 64 × 4 = 16384 bytes, so 1000 cannot hold it. With 1 << 30 the
  // read must spend more than 32768, twice the picture's size, which shows that the thumbnail is
  // charged too.
  for (const Case& c : {Case{"room for all", std::uint64_t{1} << 30, true}, Case{"room for none", 1000, false}}) {
    SCOPED_TRACE(c.name);
    platform::ReadBudget budget({.bytes = c.bytes, .conversionSeconds = 60});
    platform::ProblemReport problems;
    std::shared_ptr<PVBrush> read = PVBrush::brushFromPropertyList(stored, &problems, &budget).valueOr(nullptr);
    ASSERT_TRUE(read && read->graphicsList() && read->graphicsList()->count() == 1);
    auto picture = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(read->graphicsList()->graphics().front());
    // The graphic survives even when its pixels are refused; it is then left without a bitmap.
    ASSERT_TRUE(picture);
    EXPECT_EQ(read->brushInfo().contains(kThumbnailKey), c.imagesRead);
    EXPECT_EQ(picture->image().firstBitmap() != nullptr, c.imagesRead);
    // The motif's 16 KB of pixels and the thumbnail, charged to one budget.
    EXPECT_LT(budget.bytesLeft(), c.imagesRead ? c.bytes - 2 * 64 * 64 * 4 : c.bytes);
    std::size_t overBudget = 0;
    // Matching is by message text, so rewording that message breaks this count. Two are expected
    // when nothing fits, one for the thumbnail and one for the picture.
    for (const platform::Problem& problem : problems)
      overBudget += problem.what.find("more memory than a document may use") != std::string::npos ? 1 : 0;
    EXPECT_EQ(overBudget, c.imagesRead ? 0u : 2u);
  }
}

TEST_F(BrushTest, DamagedBrushFilesAreRefusedWithAReason)
{
  std::shared_ptr<PVBrush> shaded = PVBrush::defaultShadedBrush();
  ASSERT_TRUE(shaded->writeBrushToFile(path("good.pbr")));
  const std::vector<std::uint8_t> good = platform::readFileBytes(path("good.pbr"), 1 << 20).valueOr({});
  ASSERT_FALSE(good.empty());

  auto writeBytes = [this](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    EXPECT_TRUE(platform::writeFileAtomically(path(name), bytes));
    return path(name);
  };
  auto writePlist = [this](const std::string& name, const PlistValue& value) {
    EXPECT_TRUE(platform::writeBinaryFile(path(name), value));
    return path(name);
  };
  // Changes one key of a file known to be readable, so a refusal can only be due to that key.
  auto withEntry = [&](const char* key, PlistValue value) {
    PlistDictionary dict = readRaw(path("good.pbr"));
    dict[key] = std::move(value);
    return dict;
  };

  // The cases go from files that are no plist at all to a plist with the wrong root and then to
  // single bad values: a negative count, a count of 1 << 40, text in place of a number and text in
  // place of a motif. The huge count sits in b006, a key that a cleaned shaded brush does not
  // hold, and is refused all the same.
  std::vector<std::string> refused{
      path("missing.pbr"),
      writeBytes("empty.pbr", {}),
      writeBytes("truncated.pbr", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)),
      writeBytes("noise.pbr", std::vector<std::uint8_t>(good.size(), 0xA5)),
      writePlist("array.pbr", platform::PlistArray{PlistValue(1)}),
      writePlist("negative.pbr", withEntry("b007", -4)),
      writePlist("huge.pbr", withEntry("b006", std::int64_t(1) << 40)),
      writePlist("textcount.pbr", withEntry("b007", "four")),
      writePlist("motif.pbr", withEntry("b011", "graphics")),
  };
  for (const std::string& file : refused) {
    SCOPED_TRACE(file);
    const platform::Result<std::shared_ptr<PVBrush>> read = PVBrush::brushFromFile(file);
    EXPECT_FALSE(read);
    EXPECT_FALSE(read.error().empty());
  }

  // Damaged archives lose only themselves.
  platform::ProblemReport problems;
  std::shared_ptr<PVBrush> repaired = PVBrush::brushFromFile(
      writePlist("archives.pbr", [&] {
        // Both values have the right plist type, data, but their bytes are no archive. The brush
        // still loads, with one problem for each: the colour falls back to black and the thumbnail
        // is left out.
        PlistDictionary dict = withEntry("b017", platform::PlistData{1, 2, 3});
        dict["b013"] = platform::PlistData{4, 5, 6};
        return dict;
      }()),
      &problems).valueOr(nullptr);
  ASSERT_TRUE(repaired);
  EXPECT_EQ(problems.size(), 2u);
  EXPECT_TRUE(isOpaqueBlack(repaired->brushColor()));
  EXPECT_FALSE(repaired->brushInfo().contains("b013"));
}

TEST_F(BrushTest, PythonReadsABrushFile)
{
  // Probes for plistlib as well as the interpreter, so a machine without either skips the test
  // instead of failing it.
  if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not available";
  std::shared_ptr<PVBrush> brush = PVBrush::defaultMultiHairBrush();
  const std::string file = path("Hairs.pbr");
  ASSERT_TRUE(brush->writeBrushToFile(file));
  // The script reports through its exit code, 0 when the name taken from the file, the hair count
  // of 8, the generation and the type of the colour entry all match. It uses only single quotes,
  // because the command wraps it in double ones.
  const std::string script = "import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                             "sys.exit(0 if d['b002']=='Hairs' and d['b006']==8 and d['BrushGeneration']==2.0 "
                             "and isinstance(d['b017'], bytes) else 1)";
  const std::string command = "python3 -c \"" + script + "\" '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}
