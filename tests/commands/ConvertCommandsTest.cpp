// Convert to outlines, convert PDF to objects and rasterize on a shown
// canvas, through the handler's actions where the menus reach them.

#include "commands/CommandFixtures.h"

#include "commands/PVPDFObjectsReader.h"
#include "commands/PVRasterizeOptionsSheet.h"

#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include "platform/gui/DialogScript.h"
#include "platform/images/Image.h"

#include <cmath>

using platform::AffineTransform;
using platform::Rect;

namespace pellmark::testing {
namespace {

// Runs the convert and rasterize actions through the responder chain and compares the layers, the
// selection and the undo step with what they were before. Each test builds its graphics with the
// helpers here, selects them, sends an action and reads the result back by position, so the order
// in which graphics are added matters. The PDF reader and the options sheet are installed for the
// whole process, so a test that installs one relies on TearDown to remove it.
class ConvertCommandsTest : public CommandTest {
public:
  void TearDown() override
  {
    // The installed factories capture locals of the test body by reference, and those are gone by
    // now. Clearing them here also covers a test that left early on a failed ASSERT.
    PVPDFObjectsReader::install(nullptr);
    PVRasterizeOptionsSheet::install({});
    CommandTest::TearDown();
  }

  // A text object of `glyphs` filled squares, as the text tool leaves one.
  std::shared_ptr<PVTextGroupGraphic> text(int glyphs, double x)
  {
    // The string plays no part in the glyph count: the squares added below are the glyphs. They
    // stand 12 apart and are 10 wide, so text(3, 40) has them at x = 40, 52 and 64.
    auto t = PVTextGroupGraphic::make(platform::AttributedString("abc"), AffineTransform(), {x, 50}, {x, 50}, 0, {});
    for (int i = 0; i < glyphs; ++i)
      t->addGraphic(PVPathGraphic::make(filledRect({x + 12.0 * i, 50, 10, 14}, platform::Color::black())));
    return t;
  }

  // A placed PDF image of 40 × 30 points, moved to (x, y) and scaled ×2;
  // `tag` tells the fake reader what to answer.
  std::shared_ptr<PVGraphic> placedPDF(double x, double y, std::uint8_t tag)
  {
    // The tag is the last byte of the data, which is the byte FakePDFReader looks at.
    platform::DataImageRep rep{platform::DataImageRep::Kind::PDF, {'%', 'P', 'D', 'F', tag}, {40, 30}};
    auto placed = PVFullColorBitmapGraphic::withImage(platform::Image::withDataRep(rep));
    AffineTransform place = AffineTransform::scaling(2, 2);
    // Appended after the scaling, so the offset itself is not doubled: with (100, 50), the image
    // point (10, 10) goes to (20, 20) and then to (120, 70).
    place.appendTransform(AffineTransform::translation(x, y));
    placed->xformMe(place, 5);
    return placed;
  }

  // Tests that loop over cases call this first, because the design lives through the whole test
  // and leftovers would shift the positions they check.
  void emptyLayer(int index)
  {
    for (const GraphicPtr& graphic : layer(index).getGraphics())
      layer(index).removeGraphic(*graphic);
  }
};

// Answers one box (0, 0, 10, 10) stroked 1 wide for data ending in 1,
// nothing for any other; notes the others as problems.
struct FakePDFReader : PVPDFObjectsReader {
  // Kept outside the reader, since the factory makes a new reader on each call and the counts must
  // outlast it.
  struct Log {
    int alerts = 0;
    int problems = 0;
    std::string stepAtAlert;
  };
  FakePDFReader(Log& log, platform::UndoManager& history) : log_(log), history_(history) {}
  std::shared_ptr<PVGroupGraphic> groupFromPDFData(std::span<const std::uint8_t> data) override
  {
    // The empty check has to come first, as back() on an empty span is undefined.
    if (data.empty() || data.back() != 1) {
      ++log_.problems;
      return nullptr;
    }
    auto group = PVGroupGraphic::make();
    PVPathGraphic::Attributes a = filledRect({0, 0, 10, 10}, platform::Color::black());
    a.strokeColor = platform::Color::black();
    a.lineWidth = 1;
    group->addGraphic(PVPathGraphic::make(a));
    return group;
  }
  void noteNothingConvertedFromShownPage() override { ++log_.problems; }
  void runUnsupportedEntitiesAlert() override
  {
    ++log_.alerts;
    // Copies the undo name at the moment of the alert, which shows whether the conversion had
    // already been recorded by then.
    log_.stepAtAlert = history_.undoActionName();
  }
  Log& log_;
  platform::UndoManager& history_;
};

TEST_F(ConvertCommandsTest, OutlinesTakeTheTextsPlaceInLayerOrGroupAndUndoBringsTheTextBack)
{
  for (const bool inGroup : {false, true}) {
    SCOPED_TRACE(inGroup ? "inside a selected group" : "selected itself");
    emptyLayer(0);
    const auto below = box(0, {0, 0, 5, 5});
    const auto t = text(3, 40);
    // Held so that the outlines can be compared by pointer: the very same glyph objects must move
    // over, not copies.
    const std::vector<GraphicPtr> glyphs = t->graphics();
    std::shared_ptr<PVGroupGraphic> group;
    if (inGroup) {
      group = PVGroupGraphic::make();
      group->addGraphic(box(0, {0, 0, 6, 6}));
      // box() also puts its graphic on the layer, so it is taken off again here. Otherwise it
      // would sit in both the layer and the group.
      layer(0).removeGraphic(*group->graphics().front());
      group->addGraphic(t);
      group->addGraphic(PVPathGraphic::make(filledRect({90, 0, 5, 5}, platform::Color::black())));
      layer(0).addGraphic(group);
      select({group});
    } else {
      layer(0).addGraphic(t);
      box(0, {90, 0, 5, 5});
      select({t});
    }
    const auto date = (inGroup ? group : GraphicPtr(t))->date();

    send("convertToOutlines:");
    // Must refer to the live list, because the checks after undo and redo read through it again.
    // The text lies between two neighbours in both cases, so its place is index 1.
    const auto& holder = inGroup ? group->graphics() : layer(0).graphics();
    ASSERT_EQ(holder.size(), 3u);
    const auto outlines = std::dynamic_pointer_cast<PVGroupGraphic>(holder[1]);
    ASSERT_TRUE(outlines);
    EXPECT_FALSE(std::dynamic_pointer_cast<PVTextGroupGraphic>(outlines));
    EXPECT_EQ(outlines->graphics(), glyphs);
    EXPECT_EQ(undoManager().undoActionName(), "Convert to Outline");
    if (inGroup) {
      // Only the group's contents changed, so the group stays selected. A text selected itself is
      // replaced in the selection by its outlines.
      EXPECT_EQ(selected(), std::vector<GraphicPtr>{group});
    } else {
      ASSERT_EQ(selected(), std::vector<GraphicPtr>{outlines});
      EXPECT_EQ(outlines->date(), date);
    }

    undoManager().undo();
    ASSERT_EQ(holder.size(), 3u);
    EXPECT_EQ(holder[1], t);
    EXPECT_EQ(t->graphics(), glyphs);
    EXPECT_EQ(selected(), std::vector<GraphicPtr>{inGroup ? GraphicPtr(group) : GraphicPtr(t)});
    undoManager().redo();
    EXPECT_EQ(std::dynamic_pointer_cast<PVGroupGraphic>(holder[1])->graphics(), glyphs);
    EXPECT_EQ(holder.front(), inGroup ? group->graphics().front() : below);
  }
}

TEST_F(ConvertCommandsTest, ALockedTextStaysText)
{
  const auto t = text(2, 40);
  layer(0).addGraphic(t);
  t->setLocked(true);
  // The result of send is not checked, so the test holds whether the action is refused or runs
  // without effect.
  select({t});
  send("convertToOutlines:");
  ASSERT_EQ(layer(0).graphics().size(), 1u);
  EXPECT_EQ(layer(0).graphics().front(), t);
  EXPECT_EQ(t->graphics().size(), 2u);
}

TEST_F(ConvertCommandsTest, APlacedPDFBecomesItsObjectsWhereItWasShown)
{
  platform::gui::MenuItem item("Convert PDF To Objects", "convertPDFToObjects:");
  item.setTag(kPVConvertPDFToObjectsTag);
  const auto first = placedPDF(100, 50, 1);
  const auto unreadable = placedPDF(200, 50, 2);
  layer(0).addGraphic(first);
  layer(0).addGraphic(unreadable);
  select({first, unreadable});
  EXPECT_FALSE(enabled(item)) << "no reader installed";
  send("convertPDFToObjects:");
  EXPECT_EQ(layer(0).graphics().front(), first) << "nothing without a reader";

  FakePDFReader::Log log;
  // The log is captured by reference and counts across readers.
  PVPDFObjectsReader::install(
      [&](const PVGraphicsDocument*) { return std::make_unique<FakePDFReader>(log, undoManager()); });
  EXPECT_TRUE(enabled(item));
  send("convertPDFToObjects:");

  ASSERT_EQ(layer(0).graphics().size(), 2u);
  const auto objects = std::dynamic_pointer_cast<PVGroupGraphic>(layer(0).graphics()[0]);
  ASSERT_TRUE(objects);
  EXPECT_EQ(layer(0).graphics()[1], unreadable) << "what the reader could not convert stays";
  const auto* square = dynamic_cast<const PVPathGraphic*>(objects->graphics().front().get());
  ASSERT_TRUE(square);
  // The reader's box is 10 wide at the origin, so the placement makes it 20 wide at (100, 50), and
  // its stroke of 1 becomes 2.
  const Rect shown = square->pathBbox();
  EXPECT_NEAR(shown.minX(), 100, 1e-9);
  EXPECT_NEAR(shown.minY(), 50, 1e-9);
  EXPECT_NEAR(shown.width(), 20, 1e-9);
  EXPECT_NEAR(square->maxLineWidth(), 2, 1e-9) << "strokes scale with the placement";
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{objects, unreadable})) << "in the placed graphic's place";
  EXPECT_EQ(log.alerts, 1);
  // One of the two PDFs is unreadable and counts once. A further call to
  // noteNothingConvertedFromShownPage would make this 2.
  EXPECT_EQ(log.problems, 1);
  EXPECT_EQ(log.stepAtAlert, "Convert PDF To Objects") << "the alert follows the step";

  undoManager().undo();
  EXPECT_EQ(layer(0).graphics().front(), first);
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{first, unreadable}));
}

TEST_F(ConvertCommandsTest, RasterizeMakesOneImageOverTheSelection)
{
  const struct {
    const char* name;
    double dpi;
    bool stencil;
  } cases[] = {{"72 dpi", 72, false}, {"144 dpi", 144, false}, {"stencil", 72, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i)
      emptyLayer(i);
    const auto under = box(0, {0, 0, 5, 5});
    const auto a = box(1, {20, 30, 40, 20});
    const auto locked = box(1, {70, 40, 30, 30});
    const auto over = box(1, {0, 200, 5, 5});
    a->setShadow(platform::Shadow{{4, -4}, 2});
    locked->setLocked(true);
    // The locked box is meant to go into the image as well: three graphics on the layer become
    // two.
    context().setAllowPickingLockedObjects(true);
    select({a, locked});
    context().setRasterizeObjectsDPI(c.dpi);
    context().setRasterizeObjectsIncludeShadows(true);
    context().setRasterizeObjectsIsStencil(c.stencil);
    // Read before the command, which replaces the selection with the image.
    const Rect total = selection->totalBbox();

    send("rasterizeSelection:");
    ASSERT_EQ(layer(1).graphics().size(), 2u);
    const GraphicPtr image = layer(1).graphics()[0];
    EXPECT_EQ(layer(1).graphics()[1], over);
    EXPECT_EQ(layer(0).graphics().front(), under);
    EXPECT_EQ(selected(), std::vector<GraphicPtr>{image});
    EXPECT_EQ(undoManager().undoActionName(), "Rasterize Objects");
    // The image's pixels cover the total box grown by 2 % about its centre,
    // to within a pixel.
    const auto* bitmap = dynamic_cast<const PVBitmapGraphic*>(image.get());
    ASSERT_TRUE(bitmap);
    const double pixel = 72 / c.dpi;
    // Part pixels round up: a box 80 wide gives 81.6, so 82 pixels at 72 dpi, and 163.2, so 164
    // pixels at 144 dpi.
    const double pixelsWide = std::ceil(1.02 * total.width() * c.dpi / 72);
    const double pixelsHigh = std::ceil(1.02 * total.height() * c.dpi / 72);
    const platform::Point origin = bitmap->xform().transformPoint({0, 0});
    const platform::Point far = bitmap->xform().transformPoint({pixelsWide, pixelsHigh});
    EXPECT_NEAR(origin.x, total.midX() - 0.51 * total.width(), 1e-9);
    EXPECT_NEAR(origin.y, total.midY() - 0.51 * total.height(), 1e-9);
    // The origin is exact, so all the rounding shows at the far edge. At 144 dpi, 164 pixels cover
    // 82 points where 81.6 were asked for, which is within the half point of one pixel.
    EXPECT_NEAR(far.x, total.midX() + 0.51 * total.width(), pixel);
    EXPECT_NEAR(far.y, total.midY() + 0.51 * total.height(), pixel);
    if (c.stencil) {
      const auto* stencil = dynamic_cast<const PVOneColorBitmapGraphic*>(image.get());
      ASSERT_TRUE(stencil);
      EXPECT_EQ(stencil->width(), static_cast<std::int64_t>(pixelsWide));
    } else {
      const auto* full = dynamic_cast<const PVFullColorBitmapGraphic*>(image.get());
      ASSERT_TRUE(full);
      EXPECT_EQ(full->image().size().width, pixelsWide);
      EXPECT_EQ(full->image().size().height, pixelsHigh);
    }

    undoManager().undo();
    EXPECT_EQ(layer(1).graphics(), (std::vector<GraphicPtr>{a, locked, over}));
    EXPECT_EQ(selected(), (std::vector<GraphicPtr>{a, locked}));
  }
}

TEST_F(ConvertCommandsTest, RasterizeRefusedOrCancelledChangesNothing)
{
  // At 2400 dpi this box, grown by 2 %, needs 13600 × 10200 pixels, about 139 million.
  const auto a = box(1, {20, 30, 400, 300});
  const struct {
    const char* name;
    double dpi;
    int sheetAnswer;  // -1: no sheet installed
    bool alert;
  } cases[] = {
      {"over the pixel limit", 2400, -1, true},
      {"no positive resolution", 0, -1, true},
      {"not a number", std::nan(""), -1, true},
      {"cancelled", 72, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select({a});
    context().setRasterizeObjectsDPI(c.dpi);
    int sheets = 0;
    if (c.sheetAnswer >= 0)
      PVRasterizeOptionsSheet::install([&](const auto& given, platform::gui::Window&,
                                           PVRasterizeOptionsSheet::Completion done) {
        // The sheet may keep only a weak hold: the context must be owned.
        EXPECT_FALSE(std::weak_ptr<PVToolContext>(given).expired());
        ++sheets;
        // Answers inside the call, so the command has finished by the time send returns and the
        // checks can follow directly.
        done(c.sheetAnswer);
        return true;
      });
    DialogScript script;
    if (c.alert)
      script.click("OK");
    // Compared by name afterwards, since earlier work in the test may already have left a step.
    const std::string stepBefore = undoManager().undoActionName();
    send("rasterizeSelection:");
    EXPECT_EQ(layer(1).graphics(), std::vector<GraphicPtr>{a});
    EXPECT_EQ(selected(), std::vector<GraphicPtr>{a});
    EXPECT_EQ(undoManager().undoActionName(), stepBefore);
    EXPECT_EQ(script.shown.size(), c.alert ? 1u : 0u);
    EXPECT_EQ(sheets, c.sheetAnswer >= 0 ? 1 : 0);
    // The lambda refers to this case's own locals, so it must go before the next case starts.
    PVRasterizeOptionsSheet::install({});
  }
}

}  // namespace
}  // namespace pellmark::testing
