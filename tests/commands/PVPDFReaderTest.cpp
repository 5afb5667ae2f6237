// Turning a placed PDF's first page into graphics (the io layer, which this
// program links): paths, clips and painting state, colour spaces, forms run
// as PDF runs them, transparency groups, images, the problems alert, and
// hostile files that must end within their bounds with their problems
// reported.
#include "CommandFixtures.h"
#include "PDFPageSources.h"

#include "io/pdf/PVPDFOperatorTable.h"
#include "io/pdf/PVPDFWriter.h"
#include "io/pdf/PVPDFReader.h"

#include "graphics/display/PVDrawOptions.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/services/PVPSContext.h"
#include "graphics/services/PVSettingsHub.h"
#include "geometry/PVPSStream.h"
#include "geometry/VectorFunctions.h"

#include "platform/color/ColorProfile.h"
#include "platform/drawing/ImageContext.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/images/JPEGEncoder.h"
#include "platform/system/Compression.h"
#include "platform/system/FileBytes.h"
#include "platform/system/TemporaryFolder.h"

#include "support/DecimalCommaLocale.h"
#include "support/PDFFixtures.h"
#include "support/TestFonts.h"

#include "support/gui/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::Rect;

using pdfpages::PDFSource;
using pdfpages::pdfBytes;
using pdfpages::pdfFixture;
using pdfpages::streamObject;

// --- Reading what was made --------------------------------------------------------------

std::vector<std::shared_ptr<PVGraphic>> membersOf(const std::shared_ptr<PVGraphic>& graphic)
{
  // A null pointer or a graphic that is no group gives an empty list, so the tree walks further
  // down can ask any graphic for its members. The caller has to check the size before indexing, or
  // use at(), which throws on an empty list where operator[] would read past the end.
  auto group = std::dynamic_pointer_cast<PVGroupGraphic>(graphic);
  return group ? group->graphics() : std::vector<std::shared_ptr<PVGraphic>>{};
}

// Null stands for two failures, an index past the end and a graphic of another kind, so one
// ASSERT_TRUE on the result covers both before the path is used.
std::shared_ptr<PVPathGraphic> pathAt(const std::vector<std::shared_ptr<PVGraphic>>& graphics, std::size_t i)
{
  return i < graphics.size() ? std::dynamic_pointer_cast<PVPathGraphic>(graphics[i]) : nullptr;
}

// Origin and size are compared one by one with non-fatal checks, so a single run reports every
// edge that is off. The default tolerance takes up only rounding; cases that measure drawn pixels
// pass a wider one.
void expectNearRect(const Rect& actual, const Rect& expected, double tolerance = 1e-6)
{
  EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
  EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// Reads only the first entry of the path array, so it suits graphics made from one fill or stroke.
// The array must not be empty, since front() has no check of its own.
platform::Rect pathBounds(const PVPathGraphic& path) { return path.pathArray().front().bounds(); }

// Copies the components into a vector, so that a whole colour can be compared in one expectation.
// The alpha is among them and comes last: opaque black in an RGB space reads {0, 0, 0, 1}, four
// values and not three.
std::vector<double> componentsOf(const platform::Color& color)
{
  std::vector<double> out;
  for (std::size_t i = 0; i < color.numberOfComponents(); ++i)
    out.push_back(color.component(i));
  return out;
}

// Runs page content in one of two ways. convert() and graphicsOf() go through the reader and look
// at the graphics it returns; scanInto() drives a bare context and looks at the graphics state the
// content ends in. GoogleTest builds a new fixture for each case, so problems gathered by the
// reader do not pass from one case to the next.
class PDFReaderTest : public ::testing::Test {
public:
  // The application's dash manager, as the launch installs it: the one in
  // place, or one of this case's own, taken away again afterwards.
  void SetUp() override
  {
    PVSettingsHub& hub = PVSettingsHub::shared();
    // Remembers whether the manager is this fixture's own, because TearDown may take away only
    // what SetUp put in place. This has to be read before the installation, which would make the
    // answer false.
    installedDashes = !hub.lineDashManager();
    if (installedDashes)
      hub.setLineDashManager(std::make_shared<PVLineDashManager>());
    // A borrowed pointer: the hub holds the manager, and this is good only until TearDown clears
    // it there. It is fetched after the installation, so it points at the manager in force in
    // either case.
    dashes = hub.lineDashManager();
  }
  void TearDown() override
  {
    // Clearing the hub lets the next SetUp install an empty manager, so that dash names registered
    // by one case are not found by another.
    if (installedDashes)
      PVSettingsHub::shared().setLineDashManager(nullptr);
  }

  // Uses the fixture's one reader for every call in a case. The problems it notes add up over the
  // calls, and its read context can still be asked afterwards about the last conversion.
  std::shared_ptr<PVGroupGraphic> convert(const std::vector<std::uint8_t>& bytes)
  {
    return reader.parsePDFToPellmark(bytes);
  }
  std::vector<std::shared_ptr<PVGraphic>> graphicsOf(const PDFSource& source)
  {
    // A conversion that fails and a page that gives no graphics both come out as an empty list
    // here. Cases that need to tell them apart call convert() and look at the pointer.
    std::shared_ptr<PVGroupGraphic> group = convert(pdfBytes(source));
    return group ? group->graphics() : std::vector<std::shared_ptr<PVGraphic>>{};
  }

  // Scans the page into `context` without the reader's reset, so that the
  // state it ends in can be read.
  static void scanInto(PVVectorReadContext& context, const PDFSource& source)
  {
    // Held in a named local so that the bytes stay alive until the scan below has ended, as the
    // page is opened from a bare pointer and a length.
    const std::vector<std::uint8_t> bytes = pdfBytes(source);
    std::optional<platform::PDFFirstPage> page = platform::pdfFirstPage(bytes.data(), bytes.size());
    // A fatal failure in a helper leaves only the helper. The calling case goes on with a context
    // nothing was scanned into, so its own expectations fail after this one.
    ASSERT_TRUE(page);
    // No reader prepares the context here, so the crop box and the group that collects the
    // graphics are set up by hand before the first operator runs.
    context.setCropBox({0, 0, 200, 200});
    context.beginGroup();
    // The context goes along as the pointer the operator callbacks act on, and its own limits
    // bound the scan. Finished is expected, so content passed to this helper must run to its end
    // within those limits.
    platform::PDFScanner scanner(page->contents, PVPDFOperatorTable::sharedOperatorTable(), &context);
    EXPECT_EQ(scanner.scan(context.scanLimits()), platform::PDFScanResult::Finished);
  }

  PVPDFReader reader{platform::ColorSpace::genericRGB(), nullptr};
  PVLineDashManager* dashes = nullptr;
  bool installedDashes = false;
};

// --- Paths, clips and state -----------------------------------------------------------------

TEST_F(PDFReaderTest, ClipByRectangleThenOpenStroke)
{
  // "W" only marks the path as a clip; the clip takes effect with the painting operator that
  // follows, here "n", which paints nothing. That is why one graphic comes out and not two, and
  // why the line carries the 50-point square as its clip.
  const auto graphics = graphicsOf({"0 0 50 50 re W n 10 10 m 100 100 l S"});
  ASSERT_EQ(graphics.size(), 1u);
  auto path = pathAt(graphics, 0);
  ASSERT_TRUE(path);
  EXPECT_FALSE(path->isClosed()) << "the n after re clears the closed mark";
  EXPECT_TRUE(path->strokeColor());
  EXPECT_FALSE(path->fillColor());
  ASSERT_TRUE(path->clips());
  ASSERT_EQ(path->clips()->size(), 1u);
  expectNearRect(path->clips()->front().bounds(), {0, 0, 50, 50});
}

TEST_F(PDFReaderTest, PathAndStateOperators)
{
  struct Case {
    const char* content;
    Rect bounds;  // of the one path made
  };
  // For the first case, the corner (10, 10) is doubled to (20, 20) and then moved to (30, 20),
  // which gives bounds from x 10 to 30. Applied the other way round, the move would be doubled too
  // and the box would start at x 20. In the last case 1e400 is beyond the range of a double, so
  // the second "cm" has no finite matrix.
  const Case cases[] = {
      // "cm" prepends: the scale applies first, then the translation.
      {"1 0 0 1 10 0 cm 2 0 0 2 0 0 cm 0 0 10 10 re f", {10, 0, 20, 20}},
      // "Q" without "q" keeps the state.
      {"1 0 0 1 5 5 cm Q 0 0 10 10 re f", {5, 5, 10, 10}},
      // "v" first adds nothing; the rest of the path stays.
      {"40 40 60 60 v 0 0 m 10 0 l 10 10 l f", {0, 0, 10, 10}},
      // "q" ... "Q" brings the transform back.
      {"q 3 0 0 3 0 0 cm Q 0 0 10 10 re f", {0, 0, 10, 10}},
      // A singular or non-finite "cm" leaves the transform as it was.
      {"0 0 0 0 0 0 cm 1 0 0 1 1e400 0 cm 0 0 10 10 re f", {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const auto graphics = graphicsOf({c.content});
    // A fatal check inside the loop ends the whole test and not just this case, so the cases after
    // it do not run. The trace names the content that was at fault.
    ASSERT_EQ(graphics.size(), 1u);
    auto path = pathAt(graphics, 0);
    ASSERT_TRUE(path);
    expectNearRect(pathBounds(*path), c.bounds);
  }
}

TEST_F(PDFReaderTest, StrokeWidthFollowsTheTransform)
{
  const auto graphics = graphicsOf({"2 0 0 3 0 0 cm 4 w 1 J 2 j 10 10 m 20 10 l S"});
  auto path = pathAt(graphics, 0);
  ASSERT_TRUE(path);
  // A path has one line width, so a transform with unequal scales has to be reduced to one factor.
  // The mean of the two is expected: (2 + 3) / 2 = 2.5, times the width 4, makes 10.
  EXPECT_DOUBLE_EQ(path->maxLineWidth(), 4 * (2 + 3) / 2.0);
  EXPECT_EQ(path->lineCapStyle(), 1u);
  EXPECT_EQ(path->lineJoinStyle(), 2u);
}

TEST_F(PDFReaderTest, GraphicsOutsideTheCropBoxAreDropped)
{
  // The rectangle outside the page comes first, so the one graphic left has to be the second. A
  // reader that kept simply the first would fail on the bounds.
  const auto graphics = graphicsOf({"300 300 10 10 re f 0 0 10 10 re f"});
  ASSERT_EQ(graphics.size(), 1u);
  expectNearRect(pathBounds(*pathAt(graphics, 0)), {0, 0, 10, 10});
}

TEST_F(PDFReaderTest, GroupIsMovedByMinusTheCropBoxOrigin)
{
  PDFSource source{"40 40 10 10 re f"};
  // A PDF box lists two corners, not an origin and a size, so this crop box is 100 points square
  // with its origin at (36, 36). The rectangle at (40, 40) therefore lands at 40 - 36 = 4 on both
  // axes, with its size unchanged.
  source.boxes = "/MediaBox [0 0 200 200] /CropBox [36 36 136 136]";
  const auto graphics = graphicsOf(source);
  ASSERT_EQ(graphics.size(), 1u);
  expectNearRect(pathBounds(*pathAt(graphics, 0)), {4, 4, 10, 10});
}

TEST_F(PDFReaderTest, EvenOddFillKeepsItsHoleOnScreenAndInPostScript)
{
  // Both rectangles are drawn by "re", which winds them the same way. Under the nonzero rule the
  // inner one would be filled as well, so an empty middle can come only from the even-odd rule
  // having been kept.
  const auto graphics = graphicsOf({"0 0 1 rg 0 0 100 100 re 25 25 50 50 re f*"});
  auto ring = pathAt(graphics, 0);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->pathArray().front().windingRule(), platform::WindingRule::EvenOdd);

  auto context = platform::ImageContext::create({100, 100});
  ASSERT_TRUE(context);
  ring->drawMe(*context, PVDrawOptions{}, Rect(0, 0, 100, 100));
  // One byte for each pixel, in rows of 100. Row 50, column 50 is the centre of the hole, which
  // spans 25 to 75. Row 90, column 10 lies in the 25-point border whether rows are counted from
  // the top or the bottom, so the check does not depend on the direction of the rows.
  const std::vector<std::uint8_t> alpha = context->alphaRows();
  EXPECT_EQ(alpha[50 * 100 + 50], 0) << "the hole stays empty";
  EXPECT_EQ(alpha[90 * 100 + 10], 255);

  PVPSStream stream;
  PVPSContext ps;
  ps.documentColorSpace = platform::ColorSpace::genericRGB();
  ps.fp = &stream;
  ps.currentObjectArray = "displayArray0";
  ring->psDrawMe(ps);
  // "eofill" is PostScript's even-odd fill, while plain "fill" uses the nonzero rule and would
  // lose the hole in print. The blank before it and the newline after it make sure a whole
  // operator is matched, not part of a longer name.
  EXPECT_NE(stream.text().find(" eofill\n"), std::string::npos) << stream.text();
}

// --- Colour, dash and parameters ----------------------------------------------------------------

TEST_F(PDFReaderTest, ColourOperatorsByColourSpace)
{
  const std::string resources =
      "<< /ColorSpace << /Idx [/Indexed /DeviceRGB 1 <000000FFFFFF>] /Name /DeviceRGB /Pat [/Pattern]"
      " /Uncoloured [/Pattern /DeviceRGB] >> >>";
  struct Case {
    const char* content;
    std::int32_t spaceType;
    std::vector<double> components;  // of the fill colour, alpha last
    bool unsupported;
  };
  // Where the space cannot be used as asked, the colour is expected to fall back to black at a
  // quarter of full opacity, whatever operands "sc" was given, and the context notes the problem.
  // A bare pattern space keeps the type kPattern, but "0.3 sc" names no pattern, so it ends in the
  // same fallback. A pattern space with an underlying space counts as unsupported.
  const Case cases[] = {
      {"0.5 g 0.2 sc", PVVRColorSpace::kCalGray, {0.2, 1}, false},
      {"/DeviceRGB cs 1 0 0.5 scn", PVVRColorSpace::kCalRGB, {1, 0, 0.5, 1}, false},
      {"/DeviceCMYK cs 0.1 0.2 0.3 0.4 sc", PVVRColorSpace::kCMYK, {0.1, 0.2, 0.3, 0.4, 1}, false},
      {"/Idx cs 0.3 sc", PVVRColorSpace::kUnsupported, {0, 0, 0, 0.25}, true},
      {"/Pattern cs 0.3 sc", PVVRColorSpace::kPattern, {0, 0, 0, 0.25}, true},
      {"/Pat cs 0.3 sc", PVVRColorSpace::kPattern, {0, 0, 0, 0.25}, true},
      {"/Uncoloured cs 0.3 sc", PVVRColorSpace::kUnsupported, {0, 0, 0, 0.25}, true},
      // A named space that is missing or no array is no space we know.
      {"/Missing cs 0.3 sc", PVVRColorSpace::kUnsupported, {0, 0, 0, 0.25}, true},
      {"/Name cs 0.3 sc", PVVRColorSpace::kUnsupported, {0, 0, 0, 0.25}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // A new context for each case, because the note of an unsupported space is a flag of the
    // context and one raised by an earlier case would hide a later one that fails to raise it.
    PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
    scanInto(context, {c.content, resources});
    EXPECT_EQ(context.currentState().fillColorSpace->type(), c.spaceType);
    ASSERT_TRUE(context.currentState().fillColor);
    const std::vector<double> components = componentsOf(*context.currentState().fillColor);
    // Fatal, because the loop below indexes both lists by the length of the first. It also catches
    // a colour made in a space with another number of components.
    ASSERT_EQ(components.size(), c.components.size());
    for (std::size_t i = 0; i < components.size(); ++i)
      EXPECT_NEAR(components[i], c.components[i], 1e-9);
    EXPECT_EQ(context.hasUnsupportedColorSpace(), c.unsupported);
  }
}

TEST_F(PDFReaderTest, SaveAndRestoreBringBackColourTransformAndClips)
{
  PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
  // Colour, transform, a second clip and the line width are changed between "q" and "Q", so each
  // expectation below fails if its part of the state is not restored. The values expected back are
  // the ones a page starts with: opaque black, the identity transform and a line width of 1.
  scanInto(context, {"0 0 100 100 re W n q 1 0 0 rg 2 0 0 2 0 0 cm 0 0 5 5 re W n 0.5 w Q"});
  const PVVectorReadContextRecord& state = context.currentState();
  // A depth of 1 is the page's own state, which lies at the bottom of the stack. Any more would
  // mean that the "Q" had not taken off what the "q" put on.
  EXPECT_EQ(context.stateDepth(), 1u);
  EXPECT_EQ(componentsOf(*state.fillColor), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_TRUE(state.ctm.isIdentity());
  EXPECT_EQ(state.lineWidth, 1);
  ASSERT_EQ(state.clipPaths.size(), 1u) << "the clip before the q remains, the one after it is gone";
  expectNearRect(state.clipPaths.front()->bounds(), {0, 0, 100, 100});
}

TEST_F(PDFReaderTest, GraphicsStateParameters)
{
  // The blend mode numbers expected below are 0 for normal, 1 for Multiply and 2 for Screen. In a
  // list the first name that is known wins, so /List gives Screen although Multiply follows it.
  const std::string resources =
      "<< /ExtGState << /Stroke << /CA 0.5 >> /Both << /ca 0.25 /CA 0.75 /BM /Multiply >>"
      " /Unknown << /BM /Compatible >> /List << /BM [/Unknown /Screen /Multiply] >> >> >>";
  struct Case {
    const char* content;
    double fillAlpha, strokeAlpha;
    std::int32_t blendMode;
  };
  // A dictionary changes only the entries it has. /Stroke leaves the fill alpha at 1, and /Unknown
  // after /Both keeps both alphas while its unknown mode puts Multiply back to normal. A name that
  // is not among the resources changes nothing.
  const Case cases[] = {
      {"/Stroke gs", 1, 0.5, 0},
      {"/Both gs", 0.25, 0.75, 1},
      {"/Both gs /Unknown gs", 0.25, 0.75, 0},
      {"/List gs", 1, 1, 2},
      {"/Absent gs", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
    scanInto(context, {c.content, resources});
    // Exact comparison works for these alphas because 0.25, 0.5 and 0.75 have exact binary forms;
    // a value such as 0.8 would need a tolerance.
    EXPECT_EQ(context.currentState().fillAlpha, c.fillAlpha);
    EXPECT_EQ(context.currentState().strokeAlpha, c.strokeAlpha);
    EXPECT_EQ(context.currentState().blendMode, c.blendMode);
  }
}

TEST_F(PDFReaderTest, DashNames)
{
  struct Case {
    const char* content;
    std::optional<std::string> name;
  };
  // The name is the number of lengths, then each length with six decimals, every part followed by
  // a blank: [3 2] gives "2 3.000000 2.000000 ". The phase, 7 in the second case, does not enter
  // it. The third case sets a valid pattern first, so that an invalid one is seen to clear the
  // pattern and not merely to leave it unset.
  const Case cases[] = {
      {"[] 0 d", "0 "},
      {"[3 2] 7 d", "2 3.000000 2.000000 "},
      // Negative lengths or only zeros would be no pattern: solid.
      {"[3 2] 0 d [-1 2] 0 d", std::nullopt},
      {"[0 0] 0 d", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
    scanInto(context, {c.content});
    EXPECT_EQ(context.currentState().lineDashName, c.name);
    // The comparison with "0 " leaves the empty pattern out of the lookup, and the test for a
    // value has to come first, as the name is dereferenced right after it.
    if (c.name && *c.name != "0 ") {
      EXPECT_TRUE(dashes->lineDashNamed(*c.name)) << "registered with the application";
    }
  }
}

TEST_F(PDFReaderTest, DashNameIsWrittenInTheCLocale)
{
  DecimalCommaLocale german;
  // Whether such a locale exists depends on the machine, so its absence skips the case and does
  // not fail it. Under it, ordinary number formatting writes "3,000000", which would make a
  // different name for the same pattern.
  if (!german.active())
    GTEST_SKIP() << "no decimal-comma locale here";
  PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
  scanInto(context, {"[3 2] 0 d"});
  EXPECT_EQ(context.currentState().lineDashName, "2 3.000000 2.000000 ");
}

// --- Forms ----------------------------------------------------------------------------------------

TEST_F(PDFReaderTest, FormRunsWithItsMatrixBoxAndOwnState)
{
  // The extra objects of a source are numbered from 5 in the order of the list, so the first is "5
  // 0 R", the second "6 0 R", and so on. References written into the content's resources have to
  // follow when an object is added or moved.
  PDFSource source{"/Fm0 Do 0 0 10 10 re f", "<< /XObject << /Fm0 5 0 R >> >>"};
  source.objects = {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 30 30] /Matrix [1 0 0 1 100 0]",
                                 "1 0 0 1 0 50 cm 1 0 0 rg 0 0 10 10 re f")};
  const auto graphics = graphicsOf(source);
  ASSERT_EQ(graphics.size(), 2u);
  const auto inForm = membersOf(graphics[0]);
  ASSERT_EQ(inForm.size(), 1u);
  auto formPath = pathAt(inForm, 0);
  ASSERT_TRUE(formPath);
  // The corner (0, 0) is moved 50 up by the form's own "cm" and then 100 to the right by its
  // /Matrix. The box is clipped before that "cm" runs, so only the matrix moves it, to (100, 0).
  // Path and clip do not even overlap here, and the path is still kept: it lies within the page,
  // and being hidden by its clip does not drop it.
  expectNearRect(pathBounds(*formPath), {100, 50, 10, 10});
  ASSERT_TRUE(formPath->clips());
  expectNearRect(formPath->clips()->front().bounds(), {100, 0, 30, 30});

  auto after = pathAt(graphics, 1);
  ASSERT_TRUE(after);
  // The form's cm stays inside it.
  expectNearRect(pathBounds(*after), {0, 0, 10, 10});
  // The first component is red. The form sets it to 1, and the page's initial black has 0, so this
  // tells whether the form's colour leaked out.
  EXPECT_EQ(componentsOf(*after->fillColor())[0], 0) << "and so does its colour";
  EXPECT_FALSE(after->clips());
}

TEST_F(PDFReaderTest, FormsUnbalancedSavesAndRestoresStayInside)
{
  // The first form restores twice with nothing of its own saved, the second saves twice and does
  // not restore. If the extra "Q" reached the page's stack, the shift by 50 to the right would be
  // lost; if the states left open stayed, the second form's shift would move the rectangle 50 up.
  PDFSource source{"q 1 0 0 1 50 0 cm /Fm0 Do /Fm1 Do 0 0 10 10 re f Q", "<< /XObject << /Fm0 5 0 R /Fm1 6 0 R >> >>"};
  source.objects = {streamObject("/Subtype /Form /BBox [0 0 200 200]", "Q Q 1 0 0 1 0 50 cm"),
                    streamObject("/Subtype /Form /BBox [0 0 200 200]", "q q 1 0 0 1 0 50 cm")};
  const auto graphics = graphicsOf(source);
  // A form that paints nothing still leaves its group in the list, so the page's rectangle is the
  // third entry.
  ASSERT_EQ(graphics.size(), 3u);
  expectNearRect(pathBounds(*pathAt(graphics, 2)), {50, 0, 10, 10});
}

TEST_F(PDFReaderTest, TransparencyGroupsCarryAndRestoreBlendAndAlpha)
{
  // Fm0 under Multiply at 0.5 draws Fm1 under Screen at 0.8; each paints
  // after its inner form, and the page paints after Fm0.
  const std::string group = " /Group << /S /Transparency >>";
  PDFSource source{"/GS0 gs /Fm0 Do 0 0 20 20 re f",
                   "<< /ExtGState << /GS0 << /BM /Multiply /ca 0.5 >> /GS1 << /BM /Screen /ca 0.8 >> >>"
                   " /XObject << /Fm0 5 0 R /Fm1 6 0 R >> >>"};
  source.objects = {
      streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100]" + group, "/GS1 gs /Fm1 Do 0 0 30 30 re f"),
      streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100]" + group, "0 0 40 40 re f"),
  };
  const auto graphics = graphicsOf(source);
  ASSERT_EQ(graphics.size(), 2u);
  // The fatal check inside returns from the lambda only, so a null graphic is reported once and
  // the case goes on to its next check.
  const auto expectBlendAndAlpha = [](const std::shared_ptr<PVGraphic>& graphic, std::int32_t mode, double alpha) {
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->blendMode(), mode);
    EXPECT_NEAR(graphic->alpha(), alpha, 1e-6);
  };
  expectBlendAndAlpha(graphics[0], 1, 0.5);  // outer group of Fm0
  // at() throws on an empty list, which GoogleTest reports as a failure of this case, where an
  // unchecked index would be undefined behaviour.
  const auto fm0 = membersOf(membersOf(graphics[0]).at(0));
  ASSERT_EQ(fm0.size(), 2u);
  expectBlendAndAlpha(membersOf(graphics[0]).at(0), 0, 1);  // inner group
  expectBlendAndAlpha(fm0[0], 2, 0.8);                        // outer group of Fm1
  auto fm1Path = pathAt(membersOf(membersOf(fm0[0]).at(0)), 0);
  ASSERT_TRUE(fm1Path);
  // Inside a transparency group the content starts again at normal mode and full alpha, because
  // the group as a whole carries the outer values. If the path inherited them as well, 0.8 would
  // count twice and the rectangle would draw at 0.64.
  EXPECT_EQ(fm1Path->blendMode(), 0);
  EXPECT_NEAR(fm1Path->fillColor()->alphaComponent(), 1, 1e-6);
  // After Fm1, Fm0 paints at its own values again.
  auto fm0Path = pathAt(fm0, 1);
  ASSERT_TRUE(fm0Path);
  EXPECT_EQ(fm0Path->blendMode(), 2);
  EXPECT_NEAR(fm0Path->fillColor()->alphaComponent(), 0.8, 1e-6);
  // After Fm0, the page paints at the outer values.
  auto pagePath = pathAt(graphics, 1);
  ASSERT_TRUE(pagePath);
  EXPECT_EQ(pagePath->blendMode(), 1);
  EXPECT_NEAR(pagePath->fillColor()->alphaComponent(), 0.5, 1e-6);
}

// --- Images -----------------------------------------------------------------------------------------

TEST_F(PDFReaderTest, ImagesFillTheUnitSquareOfTheirTransform)
{
  // The image is object 5, its soft mask object 6 and the stencil object 7. The strings are built
  // with their lengths, since the data contains zero bytes and a plain C string would end at the
  // first one.
  const auto graphics = graphicsOf({"q 100 0 0 50 10 10 cm /Im0 Do Q 0 0 1 rg q 8 0 0 4 0 0 cm /St Do Q",
                                    "<< /XObject << /Im0 5 0 R /St 7 0 R >> >>",
                                    {streamObject("/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8"
                                                  " /ColorSpace /DeviceRGB /SMask 6 0 R",
                                                  std::string("\xff\x00\x00\x00\x00\xff", 6)),
                                     streamObject("/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8"
                                                  " /ColorSpace /DeviceGray /Decode [1 0]",
                                                  std::string("\xff\x00", 2)),
                                     streamObject("/Subtype /Image /Width 8 /Height 1 /ImageMask true",
                                                  std::string("\x0f", 1))}});
  ASSERT_EQ(graphics.size(), 2u);
  auto image = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphics[0]);
  ASSERT_TRUE(image);
  // The pixel grid fills the unit square of the image's transform.
  const platform::TransformStruct placed = image->xform().transformStruct();
  // The transform maps pixels, not the unit square, to points: two pixels across 100 points make
  // 50 points a pixel, and the one row is 50 points high.
  EXPECT_DOUBLE_EQ(placed.m11 * 2, 100);
  EXPECT_DOUBLE_EQ(placed.m22 * 1, 50);
  EXPECT_DOUBLE_EQ(placed.tX, 10);
  EXPECT_DOUBLE_EQ(placed.tY, 10);
  const platform::Bitmap* bitmap = image->image().firstBitmap();
  ASSERT_TRUE(bitmap);
  ASSERT_TRUE(bitmap->hasAlpha());
  // The mask's decode is inverted: its first byte 255 is transparent.
  EXPECT_EQ(bitmap->row(0)[3], 0);
  EXPECT_EQ(bitmap->row(0)[7], 255);
  EXPECT_EQ(bitmap->row(0)[6], 255) << "blue kept unmultiplied";

  // The mask byte 0x0f is 00001111 in bits. Its eight pixels are one point wide each, so the four
  // leading zeros cover x from 0 to 4, and the single row is stretched to 4 points. The expected
  // box therefore follows the painted bits and not the whole 8 by 4 mask.
  auto stencil = std::dynamic_pointer_cast<PVOneColorBitmapGraphic>(graphics[1]);
  ASSERT_TRUE(stencil);
  EXPECT_TRUE(stencil->isNonColorway());
  // Bits 0 paint: the left half of the 8 × 1 mask over 8 × 4 points.
  expectNearRect(stencil->totalBbox(), {0, 0, 4, 4}, 1e-3);
}

TEST_F(PDFReaderTest, JPEGImagesAreDecodedByThePlatform)
{
  // Only size and placement are checked afterwards, so the contents of the pixels do not matter.
  // The file is encoded here, which means a failure of the encoder stops the case before the
  // reader is blamed for it.
  std::optional<platform::Bitmap> pixels = platform::Bitmap::create(8, 8, platform::ColorSpace::deviceRGB(), false);
  ASSERT_TRUE(pixels);
  platform::Result<std::vector<std::uint8_t>> jpeg = platform::encodeJPEG(*pixels);
  ASSERT_TRUE(jpeg.ok());
  const auto graphics =
      graphicsOf({"q 80 0 0 80 10 10 cm /Im0 Do Q", "<< /XObject << /Im0 5 0 R >> >>",
                  {streamObject("/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB"
                                " /Filter /DCTDecode",
                                std::string(jpeg->begin(), jpeg->end()))}});
  ASSERT_EQ(graphics.size(), 1u);
  auto image = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphics[0]);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->image().firstBitmap()->pixelsWide(), 8);
  EXPECT_NEAR(image->xform().transformStruct().m11 * 8, 80, 1e-9);
  EXPECT_FALSE(reader.readContext().hasUnsupportedImage());
}

TEST_F(PDFReaderTest, UnconvertedImagesAreReportedAndTheRestConverts)
{
  struct Case {
    const char* what;
    std::string dictionary;
    std::string data;
  };
  // The first entry needs 10 × 10 × 3 = 300 bytes and has 30. In the second, the side is one more
  // than a signed 32-bit integer holds, and 2^31 × 2^31 × 3 bytes is more than a signed 64-bit one
  // holds, so the size must be checked without overflowing. The 16-bit and indexed entries have as
  // much data as they ask for, so it is their format that is refused.
  const Case cases[] = {
      {"short data", "/Width 10 /Height 10 /BitsPerComponent 8 /ColorSpace /DeviceRGB", std::string(30, 'x')},
      {"2^31 square", "/Width 2147483648 /Height 2147483648 /BitsPerComponent 8 /ColorSpace /DeviceRGB", "xx"},
      {"16 bits", "/Width 1 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceRGB", std::string(6, 'x')},
      {"indexed", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 0 <000000>]", "x"},
      {"JPEG 2000", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /JPXDecode", "xx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A reader of its own for each case, so that the flag checked at the end was raised by this
    // image and not by one before it.
    PVPDFReader images(platform::ColorSpace::genericRGB(), nullptr);
    PDFSource source{"q 10 0 0 10 0 0 cm /Im0 Do Q 0 0 10 10 re f", "<< /XObject << /Im0 5 0 R >> >>"};
    source.objects = {streamObject("/Subtype /Image " + c.dictionary, c.data)};
    std::shared_ptr<PVGroupGraphic> group = images.parsePDFToPellmark(pdfBytes(source));
    ASSERT_TRUE(group);
    // The image leaves nothing in its place, neither an empty graphic nor a group, and the
    // rectangle painted after it is still converted.
    ASSERT_EQ(group->graphics().size(), 1u);
    EXPECT_TRUE(pathAt(group->graphics(), 0));
    EXPECT_TRUE(images.readContext().hasUnsupportedImage());
  }
}

// --- Problems ---------------------------------------------------------------------------------------

TEST_F(PDFReaderTest, OneAlertListsTheProblemsOfEveryConversion)
{
  // An inline image in one, an unsupported colour space in the other.
  ASSERT_TRUE(convert(pdfBytes({"BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI 0 0 10 10 re f"})));
  // A page without problems is converted between the two others to show that it does not wipe out
  // what the first one noted.
  EXPECT_EQ(convert(pdfBytes({"0 0 10 10 re f"}))->graphics().size(), 1u);
  ASSERT_TRUE(convert(pdfBytes({"/CS0 cs 1 sc 0 0 10 10 re f", "<< /ColorSpace << /CS0 [/Lab << >>] >> >>"})));

  // The alert is a Qt dialog, and a widget needs an application object to exist before it is made.
  pellmark::testing::guiTestApplication();
  std::vector<std::vector<std::string>> shown;
  // The handler stands in for the user: it keeps the texts of the dialog and closes it, so that a
  // modal alert cannot block the run. It refers to the local list, so it is taken off again right
  // after the alert, before that list goes out of scope.
  platform::gui::DialogAnswerer::setHandler([&](QDialog& dialog, const std::vector<std::string>& texts) {
    shown.push_back(texts);
    dialog.reject();
  });
  reader.runUnsupportedEntitiesAlert();
  platform::gui::DialogAnswerer::setHandler({});

  // One dialog for three conversions. Its first text is the title and its second the message. The
  // message has an order of its own: colour spaces stand before image types, although the image
  // was met first.
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_GE(shown[0].size(), 2u);
  EXPECT_EQ(shown[0][0], "PDF Problems");
  EXPECT_EQ(shown[0][1],
            "The following problems were encountered\nwhile converting the pdf to objects:\n"
            "\nThe pdf had unsupported color spaces.\n"
            "\nThe pdf had unsupported image types.\n");
}

TEST_F(PDFReaderTest, NoAlertWithoutProblems)
{
  ASSERT_TRUE(convert(pdfBytes({"0 0 10 10 re f"})));
  EXPECT_EQ(reader.unsupportedEntitiesText(), "");
}

// Each ends within its bounds, converts what it can and says what it skipped.
TEST_F(PDFReaderTest, HostileFilesEndWithTheirProblemsReported)
{
  // Form number i is object 5 + i and draws object 6 + i, which is the next form, so the page's
  // one "Do" sets off a chain of 10,000 levels. Running it to the end by recursion would cost
  // stack at each level; the nesting has to be cut off and noted as unreadable data.
  std::vector<std::string> forms;
  for (int i = 0; i < 10000; ++i)
    forms.push_back(streamObject("/Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /F " +
                                     std::to_string(6 + i) + " 0 R >> >>",
                                 "0 0 1 1 re f /F Do"));
  // Stroked once: a hundred thousand graphics would only measure the
  // making of graphics.
  std::string manyDashes;
  // Every pattern differs in its first length, so each would get a name of its own, and
  // registering them all would leave a hundred thousand in the application's manager.
  for (int i = 1; i <= 100000; ++i)
    manyDashes += "[" + std::to_string(i) + " 1] 0 d\n";
  manyDashes += "0 0 m 10 10 l S\n";

  struct Case {
    std::string what;
    std::vector<std::uint8_t> bytes;
    bool converts;
    bool unreadable;
    bool image;
  };
  // The three flags are whether a group comes back, whether unreadable data is noted and whether
  // an unsupported image is noted. Converting and being unreadable do not exclude each other: what
  // lies past a limit is skipped and noted, and what was read up to there is kept. Only the file
  // that is no PDF gives no group.
  const Case cases[] = {
      {"self-referencing form", pdfFixture("hostile-self-referencing-form.pdf"), true, true, false},
      {"100 nested forms", pdfFixture("hostile-100-nested-forms.pdf"), true, true, false},
      {"10,000 nested forms", pdfBytes({"/F Do", "<< /XObject << /F 5 0 R >> >>", forms}), true, true, false},
      {"truncated image data", pdfFixture("hostile-truncated-image-data.pdf"), true, false, true},
      {"2^31 square image", pdfFixture("hostile-image-2-to-31-square.pdf"), true, false, true},
      {"singular cm", pdfFixture("hostile-singular-cm.pdf"), true, false, false},
      {"unknown and array BM", pdfFixture("hostile-unknown-and-array-blend-modes.pdf"), true, false, false},
      {"100,000 q", pdfFixture("hostile-100000-q.pdf"), true, true, false},
      {"1,000 dashes", pdfFixture("hostile-1000-distinct-dashes.pdf"), true, true, false},
      {"100,000 dashes", pdfBytes({manyDashes}), true, true, false},
      {"not a PDF", pdfFixture("hostile-not-a-pdf.pdf"), false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PVPDFReader hostile(platform::ColorSpace::genericRGB(), nullptr);
    // The manager is shared by all the cases of this loop and grows with them, so the bound is
    // checked against the count just before the conversion and not against zero.
    const std::size_t dashesBefore = dashes->lineDashNames().size();
    std::shared_ptr<PVGroupGraphic> group = hostile.parsePDFToPellmark(c.bytes);
    EXPECT_EQ(group != nullptr, c.converts);
    if (group) {
      EXPECT_FALSE(group->graphics().empty());
    }
    EXPECT_EQ(hostile.readContext().hasUnreadableData(), c.unreadable);
    EXPECT_EQ(hostile.readContext().hasUnsupportedImage(), c.image);
    EXPECT_LE(dashes->lineDashNames().size(), dashesBefore + PVVectorReadContext::kMaxNewDashNames);
  }
}

// A path of `elements` elements: a move, then lines about a 100-point
// square.
std::string manyElementPath(int elements)
{
  // The move counts as the first element, so the loop adds one line fewer than asked for.
  // Coordinates run from 10 to 99; for i = 1 the line goes to (11, 17). Since both remainders
  // change with every step, no two neighbouring points coincide and no segment has zero length.
  std::string path = "10 10 m\n";
  for (int i = 1; i < elements; ++i)
    path += std::to_string(10 + i % 90) + " " + std::to_string(10 + (i * 7) % 90) + " l\n";
  return path;
}

std::string repeated(const std::string& text, int times)
{
  // A count of zero or less gives an empty string.
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

// A ToUnicode map that maps the one-byte code 01 to `characters` copies of
// "A", as one bfchar entry.
std::string longCodeMap(int characters)
{
  // "0041" is the letter A as one UTF-16 unit in hexadecimal, four digits a character. A map to
  // 262,144 characters is thus 1,048,576 digits long, though very repetitive, while the page needs
  // only the one byte 01 to ask for all of them.
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
         "1 begincodespacerange <00> <FF> endcodespacerange\n"
         "1 beginbfchar <01> <" +
         repeated("0041", characters) + "> endbfchar\nendcmap\n";
}

// Each limit alone lets a small file ask for a product of them: a clip
// copied into every graphic, a code mapped to a long text shown again and
// again, a form run many times, operands that never meet an operator. The
// conversion stops within its bounds, makes nothing, and says why.
TEST_F(PDFReaderTest, ConversionsPastTheirBoundsStopWithTheReason)
{
  // Names its map as object 6, so a source that uses it has to list the font first, as object 5,
  // and the map right after it.
  const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>";
  const std::string plainFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  // 4 KiB of text against a small limit stands for 64 KiB against the
  // default one.
  const std::string longText = "BT /F1 12 Tf 10 10 Td (" + std::string(4096, 'x') + ") Tj ET";

  struct Case {
    std::string what;
    PDFSource source;
    PVVectorReadContext::Limits limits;
    platform::ReadBudget::Limits budget;
    std::string reason;
  };
  // Only the two limits set here are lowered, and the rest keep their defaults. Low numbers let
  // the cases reach their bound quickly.
  PVVectorReadContext::Limits low;
  low.copiedClipElements = 100000;
  low.laidOutCharacters = 10000;
  PVVectorReadContext::Limits high;
  // 2^40 characters are far more than any case asks for, which takes this limit out of play so
  // that the clock is what ends the conversion.
  high.laidOutCharacters = std::uint64_t{1} << 40;
  // The first number is the memory in bytes and the second the time in seconds. 2^20 bytes are
  // what the message calls 1 MB.
  const platform::ReadBudget::Limits budget{std::uint64_t{1} << 30, 60};
  const platform::ReadBudget::Limits littleMemory{std::uint64_t{1} << 20, 60};
  // A millisecond: running the form 100,000 times (400 million characters)
  // takes far longer on any machine, and the memory runs out far later.
  const platform::ReadBudget::Limits littleTime{std::uint64_t{1} << 30, 0.001};
  // Each case has to reach the bound it names before any other. With a clip of 10,000 elements,
  // about ten fills use up the 100,000 copies allowed; the 20 glyphs of the later text would need
  // 200,000. The 4,096 characters of the form pass 10,000 on its third run. The last case has a
  // clip of only about 100 elements, so that the memory is gone before the copies are counted out.
  const std::vector<Case> cases{
      {"a clip of 10,000 elements, then 20,000 fills",
       {manyElementPath(10000) + "W n\n" + repeated("20 20 5 5 re f\n", 20000)},
       low,
       budget,
       "more than 100,000 clip elements would be copied"},
      {"a code mapped to 262,144 characters, shown again and again",
       {"BT /F1 12 Tf 10 10 Td " + repeated("<01> Tj\n", 100) + "ET",
        "<< /Font << /F1 5 0 R >> >>",
        {font, streamObject("", longCodeMap(262144))}},
       low,
       budget,
       "more than 10,000 characters of text would be laid out"},
      {"a 4 KiB text drawn 100,000 times by a form",
       {repeated("/Fm Do\n", 100000),
        "<< /XObject << /Fm 5 0 R >> >>",
        {streamObject("/Subtype /Form /BBox [0 0 200 200] /Resources << /Font << /F1 6 0 R >> >>", longText),
         plainFont}},
       low,
       budget,
       "more than 10,000 characters of text would be laid out"},
      {"the same, with the characters allowed and the time not",
       {repeated("/Fm Do\n", 100000),
        "<< /XObject << /Fm 5 0 R >> >>",
        {streamObject("/Subtype /Form /BBox [0 0 200 200] /Resources << /Font << /F1 6 0 R >> >>", longText),
         plainFont}},
       high,
       littleTime,
       "converting it takes more than the 0.001 s a conversion may take"},
      {"a code mapped to 262,144 characters, shown once",
       {"BT /F1 12 Tf 10 10 Td <01> Tj ET", "<< /Font << /F1 5 0 R >> >>",
        {font, streamObject("", longCodeMap(262144))}},
       PVVectorReadContext::Limits{},
       littleTime,
       "converting it takes more than the 0.001 s a conversion may take"},
      {"1,000 nested text clips under one fill",
       {repeated("BT /F1 1 Tf 7 Tr 20 20 Td <01> Tj ET\n", 1000) + "0 0 200 200 re f",
        "<< /Font << /F1 5 0 R >> >>",
        {font, streamObject("", longCodeMap(400))}},
       PVVectorReadContext::Limits{},
       littleTime,
       "converting it takes more than the 0.001 s a conversion may take"},
      {"a clip of 10,000 elements copied into each glyph of a text",
       {manyElementPath(10000) + "W n\nBT /F1 12 Tf 10 10 Td (ABCDEFGHIJKLMNOPQRST) Tj ET",
        "<< /Font << /F1 5 0 R >> >>",
        {plainFont}},
       low,
       budget,
       "more than 100,000 clip elements would be copied"},
      {"names that never meet an operator",
       {repeated("/a ", 5000)},
       low,
       budget,
       "more than 1,024 operands come before one operator"},
      {"an array of 200,000 names",
       {"[" + repeated("/a ", 200000) + "] 0 d"},
       low,
       budget,
       "or more than 100,000 in one array"},
      {"fills past the memory",
       {manyElementPath(100) + "W n\n" + repeated("20 20 5 5 re f\n", 2000)},
       low,
       littleMemory,
       "more than the 1 MB of memory a conversion may take"},
  };
  // The default limits belong to the whole process. They are saved here and put back after the
  // loop, and the loop uses only non-fatal checks, so a failing expectation does not skip the way
  // back.
  const platform::ReadBudget::Limits before = platform::ReadBudget::defaultLimits();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ReadBudget::setDefaultLimits(c.budget);
    PVPDFReader bounded(platform::ColorSpace::genericRGB(), nullptr);
    bounded.setLimits(c.limits);
    // No group at all comes back, not the part made up to the bound, so a caller cannot replace
    // the placed page with half of it.
    EXPECT_FALSE(bounded.parsePDFToPellmark(pdfBytes(c.source))) << "the placed page stays as it was";
    const std::string text = bounded.unsupportedEntitiesText();
    EXPECT_NE(text.find("The PDF is too complex to convert: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_EQ(text.find("could not be read"), std::string::npos) << "no vaguer problem beside it: " << text;

    // The reader is left as new: a plain page converts after it, within
    // the usual budget.
    platform::ReadBudget::setDefaultLimits(budget);
    EXPECT_TRUE(bounded.parsePDFToPellmark(pdfBytes({"0 0 10 10 re f"})));
  }
  platform::ReadBudget::setDefaultLimits(before);
}

// One operator can take minutes: a fill under a thousand clips of 10,000
// elements each makes a graphic that measures itself again under every
// clip added, and the scans read the clock only between operators. The
// fill stops at the conversion's time, with that reason.
TEST_F(PDFReaderTest, AFillUnderManyLargeClipsStopsAtTheTime)
{
  // The same 10,000 points that manyElementPath() writes as text, built directly so that no time
  // goes into parsing.
  platform::BezierPath zigzag;
  zigzag.moveTo({10, 10});
  for (int i = 1; i < 10000; ++i)
    zigzag.lineTo({10.0 + i % 90, 10.0 + (i * 7) % 90});
  // One path shared by all the clip entries below. The setup stays cheap, and the cost that is
  // measured arises in the fill.
  const auto clip = std::make_shared<const platform::BezierPath>(std::move(zigzag));

  platform::ReadBudget budget({std::uint64_t{1} << 30, 0.2});
  PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
  // The context is handed a bare pointer to a local budget, which is taken away again at the end
  // of the case.
  context.setReadBudget(&budget);
  context.setCropBox({0, 0, 200, 200});
  context.beginGroup();
  // Pushed straight into the state, without a "W" for each, so that the clock has not been
  // consulted by the time the fill starts.
  for (int i = 0; i < 1000; ++i)
    context.currentState().clipPaths.push_back(clip);
  // The deadline is set by hand, as no scanner runs here. The 200 ms match the 0.2 s of the
  // budget, which is the figure the message quotes.
  context.scanLimits().deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  context.appendRectToPath({0, 0, 200, 200});
  context.fillPath();

  EXPECT_TRUE(context.stopAtScanLimit());
  EXPECT_EQ(context.stopReasons(),
            std::vector<std::string>{
                "The PDF is too complex to convert: converting it takes more than the 0.2 s a conversion may take."});
  context.setReadBudget(nullptr);
}

// A page that selects one ICC-based space again and again reads its
// profile once: every selection shares one descriptor, and the profile's
// bytes are charged to the budget once.
TEST_F(PDFReaderTest, AnICCSpaceIsReadOncePerProfile)
{
  const std::vector<std::uint8_t> profile = platform::ColorProfile::builtInSRGBData();
  const std::string profileObject =
      streamObject("/N 3", std::string(reinterpret_cast<const char*>(profile.data()), profile.size()));
  PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
  // "cs" selects the space for fills and "CS" for strokes, so one profile is reached through both
  // operators.
  scanInto(context, {"/CS0 cs /CS0 CS", "<< /ColorSpace << /CS0 [/ICCBased 5 0 R] >> >>", {profileObject}});
  ASSERT_EQ(context.currentState().fillColorSpace->type(), PVVRColorSpace::kICCBased);
  // Compares the two pointers and not what they point to: equal contents read twice would fail
  // here.
  EXPECT_EQ(context.currentState().fillColorSpace, context.currentState().strokeColorSpace);

  // A profile of 300 kB selected 100 times, within a budget that holds it
  // twice.
  std::string padded(reinterpret_cast<const char*>(profile.data()), profile.size());
  padded.resize(300000);
  const platform::ReadBudget::Limits before = platform::ReadBudget::defaultLimits();
  // The budget is 2 × 300,000 + 524,288 = 1,124,288 bytes. Charging the profile at each of the 100
  // selections would take 30 million, while one charge leaves ample room for the 100 rectangles.
  platform::ReadBudget::setDefaultLimits({2 * padded.size() + (std::uint64_t{1} << 19), 60});
  PVPDFReader bounded(platform::ColorSpace::genericRGB(), nullptr);
  const auto group = bounded.parsePDFToPellmark(pdfBytes({repeated("/CS0 cs 0.5 0.5 0.5 sc 10 10 5 5 re f\n", 100),
                                                          "<< /ColorSpace << /CS0 [/ICCBased 5 0 R] >> >>",
                                                          {streamObject("/N 3", padded)}}));
  // Put back before the fatal check below, so that a failure here does not leave the small budget
  // to the cases that run later.
  platform::ReadBudget::setDefaultLimits(before);
  ASSERT_TRUE(group) << bounded.unsupportedEntitiesText();
  EXPECT_EQ(group->graphics().size(), 100u);
}

TEST_F(PDFReaderTest, UnknownAndArrayBlendModesStayInRange)
{
  const auto graphics = graphicsOf({"/GS0 gs 0 0 10 10 re f /GS1 gs 20 20 10 10 re f",
                                    "<< /ExtGState << /GS0 << /BM /Compatible >> /GS1 << /BM [/Unknown /Screen] >>"
                                    " >> >>"});
  // The first dictionary's mode is a single unknown name and ends as 0, normal; the second is a
  // list whose first name is unknown, so Screen, which is 2, is taken from its second place.
  ASSERT_EQ(graphics.size(), 2u);
  EXPECT_EQ(graphics[0]->blendMode(), 0);
  EXPECT_EQ(graphics[1]->blendMode(), 2);
}

// --- Round trip -------------------------------------------------------------------------------------

class PDFRoundTripTest : public pellmark::testing::CommandTest {
public:
  // Writes the 200-point square at the origin of the canvas to a PDF and returns its bytes. Each
  // failure, of the folder, the writer or the reading, gives an empty vector, so callers have to
  // check for that before they judge the result.
  std::vector<std::uint8_t> exportArea()
  {
    // The folder stays in scope until the file has been read back, since the file lies inside it.
    std::optional<platform::TemporaryFolder> folder = platform::TemporaryFolder::create("pdf-round-trip");
    if (!folder)
      return {};
    const std::string path = folder->path() + "/drawing.pdf";
    const platform::PlistDictionary args{{"OriginX", 0.0},        {"OriginY", 0.0},      {"Width", 200.0},
                                         {"Height", 200.0},       {"TilePrint", false},  {"TileWidth", 0.0},
                                         {"TileHeight", 0.0},     {"Overlap", 0.0},      {"IgnoreRepeat", false},
                                         {"UsesProgressPanel", false}};
    if (!PVPDFWriter::pdfWriter().writePDFToFile(path, *canvas, args))
      return {};
    platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(path, std::size_t{1} << 26);
    return bytes.ok() ? std::move(*bytes) : std::vector<std::uint8_t>{};
  }
};

// A drawing exported, converted to objects and exported again draws the
// same: paths, a clip, a translucent group, blend modes and an image.
TEST_F(PDFRoundTripTest, ExportedDrawingConvertsBackToTheSameDrawing)
{
  box(0, {10, 10, 80, 60});
  auto clipped = box(0, {60, 40, 100, 100});
  clipped->addClip(platform::BezierPath::withOvalInRect({70, 50, 80, 80}));
  auto group = PVGroupGraphic::make();
  // Two opaque rectangles that overlap from (50, 130) to (80, 160), in a group at half alpha. Were
  // the alpha given to the members in place of the group, the red would show through the green
  // there, so the overlap tells the two apart in the final comparison.
  group->addGraphic(PVPathGraphic::make(filledRect({20, 100, 60, 60}, platform::Color::deviceRGB(1, 0, 0))));
  group->addGraphic(PVPathGraphic::make(filledRect({50, 130, 60, 40}, platform::Color::deviceRGB(0, 0.6, 0))));
  group->setAlpha(0.5);
  layer(0).addGraphic(group);
  // Lies partly over the clipped oval, so that Multiply has something beneath it to act on and a
  // lost blend mode changes pixels.
  box(0, {120, 10, 60, 120})->setBlendMode(1);
  std::optional<platform::Bitmap> pixels =
      platform::Bitmap::create(4, 2, platform::ColorSpace::deviceRGB(), false);
  ASSERT_TRUE(pixels);
  for (int i = 0; i < 8; ++i) {
    // Row i / 4 and column i % 4 of a 4 × 2 bitmap with three bytes a pixel, as it has no alpha.
    // The largest i is 7, so the red ends at 210 and the green at 45, both within a byte.
    std::uint8_t* p = pixels->mutableRow(i / 4) + (i % 4) * 3;
    p[0] = static_cast<std::uint8_t>(i * 30);
    p[1] = static_cast<std::uint8_t>(255 - i * 30);
    p[2] = 128;
  }
  auto image = PVFullColorBitmapGraphic::withImage(platform::Image::withBitmap(std::move(*pixels)));
  ASSERT_TRUE(image);
  // Each pixel becomes 10 points, so the image covers 40 × 20 points from (100, 150).
  image->xformMe(platform::AffineTransform(platform::TransformStruct{10, 0, 0, 10, 100, 150}), 0);
  layer(0).addGraphic(image);

  const std::vector<std::uint8_t> first = exportArea();
  ASSERT_FALSE(first.empty());
  PVPDFReader reader(platform::ColorSpace::genericRGB(), nullptr);
  std::shared_ptr<PVGroupGraphic> converted = reader.parsePDFToPellmark(first);
  ASSERT_TRUE(converted);
  EXPECT_EQ(reader.unsupportedEntitiesText(), "");
  // Every kind came back as itself, not as a picture of it.
  bool bitmap = false, translucentGroup = false, multiplied = false;
  // Walks the tree with a list used as a stack, without recursion. The order of the visits is of
  // no use here, as the flags only record whether a kind was met anywhere.
  std::vector<std::shared_ptr<PVGraphic>> toVisit{converted};
  while (!toVisit.empty()) {
    const std::shared_ptr<PVGraphic> graphic = toVisit.back();
    toVisit.pop_back();
    bitmap = bitmap || std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphic);
    translucentGroup = translucentGroup || (graphic->isGroupGraphic() && std::abs(graphic->alpha() - 0.5) < 1e-3);
    multiplied = multiplied || graphic->blendMode() == 1;
    for (const auto& member : membersOf(graphic))
      toVisit.push_back(member);
  }
  EXPECT_TRUE(bitmap);
  EXPECT_TRUE(translucentGroup);
  EXPECT_TRUE(multiplied);
  // The original is hidden while its converted copy, on the other layer, is exported. With both
  // showing, the original would cover up whatever the conversion had lost.
  layer(0).setVisible(false);
  layer(1).addGraphic(converted);
  const std::vector<std::uint8_t> second = exportArea();
  layer(0).setVisible(true);
  ASSERT_FALSE(second.empty());

  const pixeltest::Pixels before = pdffixtures::toolRendering(first, 72);
  const pixeltest::Pixels after = pdffixtures::toolRendering(second, 72);
  ASSERT_EQ(before.width, after.width);
  ASSERT_EQ(before.rgba.size(), after.rgba.size());
  ASSERT_FALSE(before.rgba.empty());
  // The mean difference of a channel byte, on a scale of 0 to 255. It leaves room for edges that
  // are smoothed a little differently, but it is taken over the whole picture, empty ground
  // included, so a small object that is lost moves it only slightly. The size is checked for zero
  // above because it is the divisor.
  double difference = 0;
  for (std::size_t i = 0; i < before.rgba.size(); ++i)
    difference += std::abs(int(before.rgba[i]) - int(after.rgba[i]));
  EXPECT_LE(difference / static_cast<double>(before.rgba.size()), 3.0);
}

// A gradient this program exports (in its fill's own profile) converts back
// to the same stops and equal-mix fractions.
TEST_F(PDFRoundTripTest, ExportedGradientConvertsBackToItsStops)
{
  const platform::ColorSpacePtr rgb = platform::ColorSpace::genericRGB();
  // Dereferenced without a check, which holds as long as four values are passed for an RGB space:
  // three components and the alpha.
  const auto colorOf = [&](double r, double g, double b) { return *platform::Color::fromComponents(rgb, {r, g, b, 1}); };
  auto gradient = std::make_shared<PVGradientFill>(colorOf(1, 0, 0), colorOf(0, 0, 1), platform::Point{20, 100},
                                                   platform::Point{180, 100}, PVGradientFill::kAxial, rgb, true);
  // The stop lies off the middle, and its mix fraction of 0.3 differs from the 0.8 of the end
  // colour, so swapped or evenly spread values would not pass the comparison.
  gradient->addGradientColor(std::make_shared<PVGradientColor>(colorOf(0, 1, 0), 0.4, 0.3, true));
  gradient->setEqualMixFractionForEndColor(0.8);
  PVPathGraphic::Attributes attributes = filledRect({20, 20, 160, 160}, colorOf(0, 0, 0));
  // filledRect() sets a plain colour, which is taken out so that the gradient is the path's only
  // fill.
  attributes.fillColor.reset();
  attributes.specialFill = gradient;
  layer(0).addGraphic(PVPathGraphic::make(attributes));

  PVPDFReader reader(rgb, nullptr);
  std::shared_ptr<PVGroupGraphic> converted = reader.parsePDFToPellmark(exportArea());
  ASSERT_TRUE(converted);
  EXPECT_EQ(reader.unsupportedEntitiesText(), "");
  std::shared_ptr<PVGradientFill> read;
  std::vector<std::shared_ptr<PVGraphic>> toVisit{converted};
  // Stops at the first gradient found; if the page came back without one, the list runs empty and
  // the check after the loop fails.
  while (!toVisit.empty() && !read) {
    const std::shared_ptr<PVGraphic> graphic = toVisit.back();
    toVisit.pop_back();
    if (auto path = std::dynamic_pointer_cast<PVPathGraphic>(graphic))
      read = std::dynamic_pointer_cast<PVGradientFill>(path->specialFill());
    for (const auto& member : membersOf(graphic))
      toVisit.push_back(member);
  }
  ASSERT_TRUE(read);
  const auto& written = gradient->gradientColors();
  const auto& stops = read->gradientColors();
  // Fatal, because the loop indexes both lists together. It also shows that the middle stop came
  // back as one stop and was not broken up into many.
  ASSERT_EQ(stops.size(), written.size());
  for (std::size_t i = 0; i < stops.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(stops[i]->tValue(), written[i]->tValue(), 1e-3);
    // A mix fraction tells how a stop blends with the one before it, so the first stop has none to
    // compare.
    if (i > 0) {
      EXPECT_NEAR(stops[i]->equalMixFraction(), written[i]->equalMixFraction(), 1e-3);
    }
    // The colours read back may be in another space than those written, so they are converted to
    // the same one before their components are compared. The tolerance of 0.01 takes up that
    // conversion.
    const std::optional<platform::Color> color = stops[i]->nsColor().colorUsingColorSpace(rgb);
    ASSERT_TRUE(color);
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(color->component(c), written[i]->nsColor().component(c), 0.01);
  }
  // From (20, 100) to (180, 100) is 160 points. Only the length of the axis is compared, so a
  // shift or a turn of the whole gradient would not be noticed here.
  EXPECT_NEAR(distanceBetweenPoints(read->startPoint(), read->endPoint()), 160, 1e-3);
}

// Text cairo wrote converts to text groups of the same strings, which
// export to a page that draws as the original does.
TEST_F(PDFRoundTripTest, CairoTextConvertsToTextThatDrawsTheSame)
{
  // Has to come before the conversion, which looks for the document's fonts among those known to
  // the program. The check on substituted fonts below depends on it.
  testfonts::registerTestFonts();
  const std::vector<std::uint8_t> original = pdfFixture("text-dejavu-cairo.pdf");
  PVPDFReader reader(platform::ColorSpace::genericRGB(), nullptr);
  std::shared_ptr<PVGroupGraphic> converted = reader.parsePDFToPellmark(original);
  ASSERT_TRUE(converted);
  EXPECT_FALSE(reader.readContext().hasSubstitutedFonts());
  std::vector<std::string> strings;
  std::vector<std::shared_ptr<PVGraphic>> toVisit{converted};
  while (!toVisit.empty()) {
    const std::shared_ptr<PVGraphic> graphic = toVisit.back();
    toVisit.pop_back();
    if (auto text = std::dynamic_pointer_cast<PVTextGroupGraphic>(graphic)) {
      strings.push_back(text->string().string());
      // A text group counts as one result, so the walk does not go into it.
      continue;
    }
    for (const auto& member : membersOf(graphic))
      toVisit.push_back(member);
  }
  // The stack gives the strings in an order of its own, so both sides are compared sorted. The
  // order is by bytes, in which the capital H comes before the small f.
  std::sort(strings.begin(), strings.end());
  EXPECT_EQ(strings, (std::vector<std::string>{"Hello, PDF", "fine \u201cquotes\u201d"}));

  layer(0).addGraphic(converted);
  const std::vector<std::uint8_t> exported = exportArea();
  ASSERT_FALSE(exported.empty());
  const pixeltest::Pixels before = pdffixtures::toolRendering(original, 72);
  const pixeltest::Pixels after = pdffixtures::toolRendering(exported, 72);
  ASSERT_EQ(before.width, after.width);
  ASSERT_EQ(before.rgba.size(), after.rgba.size());
  ASSERT_FALSE(before.rgba.empty());
  double difference = 0;
  for (std::size_t i = 0; i < before.rgba.size(); ++i)
    difference += std::abs(int(before.rgba[i]) - int(after.rgba[i]));
  EXPECT_LE(difference / static_cast<double>(before.rgba.size()), 4.0);
}

// The ring of a placed page whose content stream's dictionary is damaged:
// its decode parameters name a predictor qpdf cannot undo, while poppler
// reads past them and draws the ring.
std::vector<std::uint8_t> ringWithDamagedStreamDictionary()
{
  // An outer and an inner circle-like outline in one path, filled by "f*", so the middle stays
  // open as a ring.
  const std::string ring = "1 0 0 rg 100 50 m 150 50 150 50 150 100 c 150 150 150 150 100 150 c "
                           "50 150 50 150 50 100 c 50 50 50 50 100 50 c h 100 70 m 70 70 70 70 70 100 c "
                           "70 130 70 130 100 130 c 130 130 130 130 130 100 c 130 70 130 70 100 70 c h f*";
  // The data itself is properly compressed, so the only thing wrong with the stream is what its
  // dictionary says about decoding it.
  const platform::Result<std::vector<std::uint8_t>> packed =
      platform::compressData(std::span(reinterpret_cast<const std::uint8_t*>(ring.data()), ring.size()));
  // Non-fatal because GoogleTest's fatal checks can be used only in functions that return void.
  // The next line therefore has to cope with a failed result and falls back to an empty stream.
  EXPECT_TRUE(packed.ok());
  const std::string data = packed.ok() ? std::string(packed->begin(), packed->end()) : std::string();
  // Objects are numbered from 1 in the order of this list, which is what the references to 2, 3
  // and 4 rely on.
  return pdffixtures::pdfOfObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
       streamObject("/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 0 >>", data)},
      "1.7");
}

// Through the command on a shown canvas, with the reader the program
// installs: a placed page past the conversion's memory or time, or one that
// draws but of which nothing can be converted, stays placed, and the alert
// says why in words. A sound page converts after it.
TEST_F(PDFRoundTripTest, APageThatCannotBeConvertedStaysPlacedAndTheAlertSaysWhy)
{
  const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>";
  struct Case {
    std::string what;
    std::vector<std::uint8_t> bytes;
    platform::ReadBudget::Limits budget;
    std::string reason;
  };
  const Case cases[] = {
      {"past the memory",
       pdfBytes({manyElementPath(2000) + "W n\n" + repeated("20 20 5 5 re f\n", 200)}),
       {std::uint64_t{1} << 20, 60},
       "The PDF is too complex to convert: it would take more than the 1 MB of memory"},
      {"one code shown as 262,144 characters, past the time",
       pdfBytes({"BT /F1 12 Tf 10 10 Td <01> Tj ET", "<< /Font << /F1 5 0 R >> >>",
                 {font, streamObject("", longCodeMap(262144))}}),
       {std::uint64_t{1} << 30, 0.5},
       "The PDF is too complex to convert: converting it takes more than the 0.5 s a conversion may take."},
      {"a ring whose content stream's dictionary is damaged",
       ringWithDamagedStreamDictionary(),
       {std::uint64_t{1} << 30, 60},
       "Nothing on a pdf page that draws could be converted, so it was left placed as it was."},
  };
  const platform::ReadBudget::Limits before = platform::ReadBudget::defaultLimits();
  // Installs the reader for the whole program, where the command finds it. It is taken out again
  // once the last command has been sent.
  PVPDFReader::installAsObjectsReader();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto placed = PVFullColorBitmapGraphic::withImage(
        platform::Image::withDataRep({platform::DataImageRep::Kind::PDF, c.bytes, {200, 200}}));
    ASSERT_TRUE(placed);
    layer(0).addGraphic(placed);
    select({placed});

    // The small budget is in force only around the command and is put back before the first check,
    // so a fatal failure below cannot leave it to other cases.
    platform::ReadBudget::setDefaultLimits(c.budget);
    std::vector<std::vector<std::string>> shown;
    platform::gui::DialogAnswerer::setHandler([&](QDialog& dialog, const std::vector<std::string>& texts) {
      shown.push_back(texts);
      dialog.reject();
    });
    // Goes the way a user would, through the command on the selection. The limits, the decision to
    // leave the page and the alert are thus tried together.
    send("convertPDFToObjects:");
    platform::gui::DialogAnswerer::setHandler({});
    platform::ReadBudget::setDefaultLimits(before);

    ASSERT_EQ(layer(0).graphics().size(), 1u);
    // The same object and not an equal one: the command must leave the placed graphic itself in
    // the layer and also keep it selected.
    EXPECT_EQ(layer(0).graphics().front(), placed);
    EXPECT_EQ(selected(), std::vector<GraphicPtr>{placed});
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_GE(shown[0].size(), 2u);
    EXPECT_EQ(shown[0][0], "PDF Problems");
    EXPECT_NE(shown[0][1].find(c.reason), std::string::npos) << shown[0][1];
    // Makes room for the next case, which counts on its own placed page being the only graphic in
    // the layer.
    layer(0).removeGraphic(*placed);
  }

  // The user goes on: a sound page placed next converts to its objects.
  const auto sound = PVFullColorBitmapGraphic::withImage(platform::Image::withDataRep(
      {platform::DataImageRep::Kind::PDF, pdfBytes({"0 0 1 rg 20 20 50 50 re f"}), {200, 200}}));
  ASSERT_TRUE(sound);
  layer(0).addGraphic(sound);
  select({sound});
  send("convertPDFToObjects:");
  // Taken out before the checks, as these can end the case early and the reader would otherwise
  // stay installed for the next one.
  PVPDFObjectsReader::install(nullptr);
  ASSERT_EQ(layer(0).graphics().size(), 1u);
  const auto objects = std::dynamic_pointer_cast<PVGroupGraphic>(layer(0).graphics().front());
  ASSERT_TRUE(objects);
  EXPECT_EQ(objects->primitiveCount(), 1);
}


// Pattern fills as producers write them, converted through the command on a
// placed page: the pattern space named by the array [/Pattern] (as
// Ghostscript's pdfwrite writes every gradient: "/R7 cs /R10 scn") gives
// the pattern's gradient; a space that is not read paints translucent
// black, and the alert says so.
TEST_F(PDFRoundTripTest, PatternFillsInEachFormConvertToGradientsOrTranslucentBlack)
{
  // Two linear pieces joined at 0.4: red to green up to there, then green to blue. The axis runs
  // from x 20 to x 180, so pure green lies at 20 + 0.4 × 160 = 84.
  const std::string stitched =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 180 0] /Function << /FunctionType 3 /Domain [0 1]"
      " /Bounds [0.4] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >>"
      " << /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1 >>] >> >>";
  const std::string pattern = "<< /PatternType 2 /Shading " + stitched + " >>";
  // Builds one page for a given colour space and fill operator, with the pattern as object 5. The
  // cases made with it differ only in how the space is named and used.
  const auto page = [&](const std::string& space, const std::string& fill) {
    return pdfBytes({"/R7 cs " + fill + " 20 20 160 60 re f",
                     "<< /ColorSpace << /R7 " + space + " >> /Pattern << /R10 5 0 R >> >>", {pattern}});
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> pdf;
    std::size_t gradients;  // paths filled with a gradient alone
    std::size_t translucentBlack;
    bool reported;
  };
  // The numbers are the gradients and the translucent black paths expected, and the flag is
  // whether the alert names colour spaces. The first two cases ask for the same pattern, once
  // through a named space and once by the plain name, and have to give the same result. In the
  // last two the space cannot be read, so the rectangle is kept in the fallback colour and
  // reported.
  const Case cases[] = {
      {"[/Pattern]", page("[/Pattern]", "/R10 scn"), 1, 0, false},
      {"the name /Pattern", pdfBytes({"/Pattern cs /R10 scn 20 20 160 60 re f", "<< /Pattern << /R10 5 0 R >> >>",
                                      {pattern}}),
       1, 0, false},
      {"pdfwrite's shfill and pattern fill", pdfFixture("pdfwrite-pattern-fills.pdf"), 2, 0, false},
      {"an uncoloured pattern's [/Pattern /DeviceRGB]", page("[/Pattern /DeviceRGB]", "1 0 0 /R10 scn"), 0, 1, true},
      {"an indexed space", page("[/Indexed /DeviceRGB 1 <000000FFFFFF>]", "1 sc"), 0, 1, true},
  };
  PVPDFReader::installAsObjectsReader();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.pdf.empty());
    // Clears what the case before left behind, so that the counts below belong to this page alone.
    for (const auto& graphic : layer(0).getGraphics())
      layer(0).removeGraphic(*graphic);
    const auto placed = PVFullColorBitmapGraphic::withImage(
        platform::Image::withDataRep({platform::DataImageRep::Kind::PDF, c.pdf, {200, 200}}));
    ASSERT_TRUE(placed);
    layer(0).addGraphic(placed);
    select({placed});
    std::vector<std::vector<std::string>> shown;
    platform::gui::DialogAnswerer::setHandler([&](QDialog& dialog, const std::vector<std::string>& texts) {
      shown.push_back(texts);
      dialog.reject();
    });
    send("convertPDFToObjects:");
    platform::gui::DialogAnswerer::setHandler({});

    std::size_t gradients = 0, translucentBlack = 0, others = 0;
    // Works on a copy of the layer's list, since the walk takes entries off and adds the members
    // of groups. Graphics that are no paths are passed over; a page that stayed placed as a
    // picture therefore shows up as a count of zero where one was expected.
    std::vector<std::shared_ptr<PVGraphic>> toVisit(layer(0).graphics());
    while (!toVisit.empty()) {
      const std::shared_ptr<PVGraphic> graphic = toVisit.back();
      toVisit.pop_back();
      for (const auto& member : membersOf(graphic))
        toVisit.push_back(member);
      const auto path = std::dynamic_pointer_cast<PVPathGraphic>(graphic);
      if (!path)
        continue;
      const auto gradient = std::dynamic_pointer_cast<PVGradientFill>(path->specialFill());
      const std::optional<platform::Color> fill = path->fillColor();
      // Sorts every path into one of three kinds: a gradient with no plain colour under it, the
      // fallback of near-black at an alpha of 0.25, or anything else. For the fallback only the
      // first component is looked at, after conversion to RGB, or in the colour's own space if it
      // cannot be converted. A gradient that also kept a plain fill counts as something else and
      // fails the case.
      if (gradient && !fill)
        ++gradients;
      else if (!gradient && fill && std::abs(fill->alphaComponent() - 0.25) < 1e-6 &&
               fill->colorUsingColorSpace(platform::ColorSpace::genericRGB()).value_or(*fill).component(0) < 0.01)
        ++translucentBlack;
      else
        ++others;
    }
    EXPECT_EQ(gradients, c.gradients);
    EXPECT_EQ(translucentBlack, c.translucentBlack);
    EXPECT_EQ(others, 0u) << "no opaque box in any colour";
    // The cases that convert fully may show no dialog at all, so the list and the number of texts
    // are checked before the message, the second text, is read.
    const bool reported = !shown.empty() && shown[0].size() >= 2 &&
                          shown[0][1].find("unsupported color spaces") != std::string::npos;
    EXPECT_EQ(reported, c.reported);
  }
  PVPDFObjectsReader::install(nullptr);
}

}  // namespace
