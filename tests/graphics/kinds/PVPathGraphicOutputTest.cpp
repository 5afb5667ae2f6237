/*
 * Checks what a path graphic writes, as PostScript and as a property list, and that the list reads
 * back to an equal graphic. The PostScript tests send a graphic through a string stream and look
 * for exact fragments, because definitions, graphics state and painting operators have to come in
 * a fixed order. Names such as PATH0 or CLIP5 take their numbers from indices in the context,
 * which advance as objects are written. The storage tests mostly compare whole dictionaries, or
 * edit single keys to imitate damaged or foreign files. A PathHub is created before the graphics
 * and supplies the tables and reading contexts they use.
 */
#include "graphics/kinds/PVPathGraphic.h"

#include "graphics/display/PVDrawOptions.h"
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/services/PVPSContext.h"

#include "geometry/KeyedArchiving.h"
#include "geometry/PVPSStream.h"
#include "geometry/VectorFunctions.h"

#include "graphics/fixtures/PathGraphicFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>

namespace {

using platform::BezierPath;
using platform::Color;
using platform::ColorSpace;

// Closed explicitly, which is why the expected PostScript has only two L lines and then z.
BezierPath triangle()
{
  BezierPath path;
  path.appendPolygon({{0, 0}, {10, 0}, {10, 10}});
  path.closePath();
  return path;
}

// Writes the graphic into slot 0 of "displayArray0" and answers the text.
std::string postScriptOf(const PVGraphic& graphic, PVPSContext& context)
{
  // The stream lives only for this call, so the context's pointer to it is cleared before
  // returning. The context itself belongs to the caller, who can preset its indices and read them
  // afterwards.
  PVPSStream stream;
  context.fp = &stream;
  context.currentObjectArray = "displayArray0";
  graphic.psDrawMe(context);
  context.fp = nullptr;
  return stream.text();
}

std::string postScriptOf(const PVGraphic& graphic)
{
  // A fresh context for each call, so numbering starts at 0 and the texts of separate calls can be
  // compared with the same names.
  PVPSContext context;
  context.documentColorSpace = ColorSpace::genericRGB();
  return postScriptOf(graphic, context);
}

bool contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

// The whole line just before the first `marker` line.
std::string lineBefore(const std::string& text, const std::string& marker)
{
  // The newline in the search makes the marker match only at the start of a line, and its position
  // is also the end of the line wanted.
  const std::size_t at = text.find("\n" + marker);
  if (at == std::string::npos)
    return {};
  // Looks backwards for the end of the line before. Without one, the wanted line is the first and
  // starts at 0.
  const std::size_t start = text.rfind('\n', at - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, at - (start == std::string::npos ? 0 : start + 1));
}

// How many numbers a colour line sets, and whether it is one.
int colourValues(const std::string& line)
{
  // Splitting on whitespace absorbs the double space that CMYK lines have before sc. "1.000 0.000
  // 0.000 sc" gives 3.
  std::istringstream words(line);
  std::string word;
  int numbers = 0;
  while (words >> word) {
    if (word == "sc")
      return numbers;
    ++numbers;
  }
  // Reached when no sc is found, which includes the empty line that lineBefore answers for a
  // missing marker. -1 cannot be mistaken for a count of components.
  return -1;
}

// --- PostScript ------------------------------------------------------------------------------

TEST(PVPathGraphicPostScript, AFilledPathWritesOneProcedureIntoTheDisplayArray)
{
  PathHub hub;
  PVPathGraphic::Attributes a;
  a.path = triangle();
  a.fillColor = rgb(1, 0, 0);
  a.isClosed = true;
  auto graphic = PVPathGraphic::make(a);

  PVPSContext context;
  context.documentColorSpace = ColorSpace::genericRGB();
  // Compares the entire text, since the order matters: the path is defined in pathDict, that
  // dictionary is closed with end, and only then does the procedure set the colour and paint.
  EXPECT_EQ(postScriptOf(*graphic, context),
            "objDict begin\n"
            "/PROC0 {\n"
            "pathDict begin\n"
            "/PATH0 {\n"
            "np\n0.000 0.000 M\n10.000 0.000 L\n10.000 10.000 L\nz\n"
            "} def\n"
            "end\n"
            "1.000 0.000 0.000 sc\n"
            "PATH0 f\n"
            "} bind def\n"
            "end\n"
            "displayArray0 0 /PROC0 put\n");
  // Each index moves on by one, so that the next object written with this context gets names and a
  // slot of its own.
  EXPECT_EQ(context.currentObjectCounter, 1);
  EXPECT_EQ(context.objectIndex, 1);
  EXPECT_EQ(context.pathIndex, 1);

  // An invisible graphic writes nothing at all, not even an empty procedure.
  graphic->setVisible(false);
  EXPECT_EQ(postScriptOf(*graphic), "");
}

TEST(PVPathGraphicPostScript, StrokesWriteJoinCapColourDashAndWidth)
{
  PathHub hub;
  PVPathGraphic::Attributes closed;
  closed.path = triangle();
  closed.isClosed = true;
  closed.strokeColor = rgb(0, 0, 1);
  closed.lineWidth = 2.5;
  closed.lineJoinStyle = 1;
  // The first number of a dash name counts the lengths after it, so "2 6 6" becomes the array [6
  // 6] and the 2 is not written.
  closed.lineDashName = "2 6 6";
  const std::string closedText = postScriptOf(*PVPathGraphic::make(closed));
  EXPECT_TRUE(contains(closedText, "} def\nend\n1 lj\n0 lc\n0.000 0.000 1.000 sc\n[6.000 6.000 ] 0 d\n2.500 lw\n"
                                   "PATH0 s\n} bind def\n"))
      << closedText;

  PVPathGraphic::Attributes open = strokedLine({{0, 0}, {20, 0}}, rgb(0, 0, 0), 1);
  open.lineCapStyle = 2;
  const std::string openText = postScriptOf(*PVPathGraphic::make(open));
  // Without a dash name an empty array is still written, which in PostScript means a solid line.
  EXPECT_TRUE(contains(openText, "0 lj\n2 lc\n0.000 0.000 0.000 sc\n[] 0 d\n1.000 lw\nPATH0 s\n")) << openText;
}

TEST(PVPathGraphicPostScript, ArrowheadsAreWrittenForOpenPathsOnly)
{
  PathHub hub;
  PVPathGraphic::Attributes open = strokedLine({{0, 0}, {20, 0}}, rgb(0, 0, 0), 2);
  open.startArrowName = "Bar";
  open.endArrowName = "Triangle";
  const std::string openText = postScriptOf(*PVPathGraphic::make(open));
  EXPECT_TRUE(contains(openText, "} def\n/PATH0-SA {\nnp\n")) << openText;
  // The line ends at x = 20 with width 2. The tip lies 3 points beyond that end and the base 6
  // points before it, so the head is 9 long and 9 wide.
  EXPECT_TRUE(contains(openText, "/PATH0-EA {\nnp\n23.000 0.000 M\n14.000 4.500 L\n14.000 -4.500 L\n} def\nend\n"))
      << openText;
  // The heads are filled after the line is stroked. They are outlines of their own, defined beside
  // PATH0 in the same dictionary.
  EXPECT_TRUE(contains(openText, "PATH0 s\nPATH0-SA f\nPATH0-EA f\n"));

  // A closed path may carry names (a file can say so); they never show.
  PVPathGraphic::Attributes closed = open;
  closed.path = triangle();
  closed.isClosed = true;
  const std::string closedText = postScriptOf(*PVPathGraphic::make(closed));
  EXPECT_FALSE(contains(closedText, "-SA"));
  EXPECT_FALSE(contains(closedText, "-EA"));

  // A name the arrowhead table does not know writes nothing.
  open.endArrowName = "Unknown";
  // Only the unknown end name is looked at here; the graphic still has its valid start arrow.
  EXPECT_FALSE(contains(postScriptOf(*PVPathGraphic::make(open)), "-EA"));
}

TEST(PVPathGraphicPostScript, ClipsAreNumberedFromTheContextsClipIndex)
{
  PathHub hub;
  PVPathGraphic::Attributes a;
  a.path = triangle();
  a.fillColor = rgb(1, 0, 0);
  a.isClosed = true;
  auto graphic = PVPathGraphic::make(a);
  graphic->addClip(BezierPath::withRect({0, 0, 5, 5}));
  graphic->addClip(BezierPath::withRect({1, 1, 5, 5}));

  PVPSContext context;
  // Starting at 5 shows that the number comes from the context and not from the graphic's own
  // list. Two clips use 5 and 6 and leave 7.
  context.clipIndex = 5;
  const std::string text = postScriptOf(*graphic, context);
  // gsave comes before the first clip because a PostScript clip can only shrink. The matching
  // grestore after the painting frees the next object from it.
  EXPECT_TRUE(contains(text, "end\ngsave\nclipDict begin\n/CLIP5 {\nnp\n")) << text;
  EXPECT_TRUE(contains(text, "} def\nCLIP5 clip\n/CLIP6 {\n"));
  EXPECT_TRUE(contains(text, "} def\nCLIP6 clip\nend\n"));
  EXPECT_TRUE(contains(text, "PATH0 f\ngrestore\n} bind def\n"));
  EXPECT_EQ(context.clipIndex, 7);

  ElementCount count;
  // The counts agree with the text above: two clip definitions, one path and one object.
  graphic->countElements(count);
  EXPECT_EQ(count.numClips, 2);
  EXPECT_EQ(count.numPaths, 1);
  EXPECT_EQ(count.numObjects, 1);
}

// Holes by the even-odd rule (a PDF's "f*" and "W*") survive export.
TEST(PVPathGraphicPostScript, EvenOddPathsAndClipsKeepTheirRule)
{
  PathHub hub;
  PVPathGraphic::Attributes a;
  a.path = BezierPath::withRect({0, 0, 10, 10});
  // The inner rectangle is a hole because a point in it is enclosed twice, which is even. A plain
  // fill could paint it over, depending on the directions of the two outlines.
  a.path.appendRect({2, 2, 6, 6});
  a.path.setWindingRule(platform::WindingRule::EvenOdd);
  a.fillColor = rgb(1, 0, 0);
  a.isClosed = true;
  auto graphic = PVPathGraphic::make(a);
  BezierPath ring = BezierPath::withRect({0, 0, 5, 5});
  ring.appendRect({1, 1, 2, 2});
  ring.setWindingRule(platform::WindingRule::EvenOdd);
  graphic->addClip(ring);
  // A plain clip after the even-odd one shows that each path brings its own rule and that the rule
  // does not carry over.
  graphic->addClip(BezierPath::withRect({1, 1, 5, 5}));

  PVPSContext context;
  const std::string text = postScriptOf(*graphic, context);
  EXPECT_TRUE(contains(text, "CLIP0 eoclip\n")) << text;
  EXPECT_TRUE(contains(text, "CLIP1 clip\n"));
  EXPECT_TRUE(contains(text, "PATH0 eofill\n"));
}

TEST(PVPathGraphicPostScript, GradientsPaintTheirShadingInsideThePath)
{
  PathHub hub;
  PVPathGraphic::Attributes a;
  a.path = triangle();
  a.isClosed = true;
  a.specialFill = gradientWithStops({{0, 0.5, rgb(0, 0, 0)}, {1, 0.5, rgb(1, 1, 1)}});
  // Moves the gradient but not the path, so that the fill's own matrix, ending in 3 and 4, can be
  // recognised in the output.
  a.specialFill->xformMe(platform::AffineTransform::translation(3, 4));
  auto graphic = PVPathGraphic::make(a);

  PVPSContext context;
  context.shadingIndex = 2;
  const std::string text = postScriptOf(*graphic, context);
  EXPECT_TRUE(contains(text, "end\nshadingDict begin\n/SHADING2 {\n<<\n")) << text;
  // The path is clipped before the matrix is applied. In the other order the translation would
  // shift the outline together with the shading.
  EXPECT_TRUE(contains(text, "} def\nend\ngsave\nPATH0 clip\n[1.000 0.000 0.000 1.000 3.000 4.000] concat\n"
                             "SHADING2 shfill\ngrestore\n} bind def\n"))
      << text;
  EXPECT_EQ(context.shadingIndex, 3);
  ElementCount count;
  graphic->countElements(count);
  EXPECT_EQ(count.numShadings, 1);

  // A guideline paints a flat fill in the guideline colour instead.
  graphic->setIsGuideline(true);
  const std::string guideText = postScriptOf(*graphic);
  EXPECT_FALSE(contains(guideText, "shfill"));
  EXPECT_FALSE(contains(guideText, "SHADING"));
  EXPECT_TRUE(contains(guideText, " sc\nPATH0 f\n"));
}

TEST(PVPathGraphicPostScript, ColoursOfAnotherModelAreConvertedIntoTheDocumentsModel)
{
  PathHub hub;
  PVPathGraphic::Attributes a;
  a.path = triangle();
  a.isClosed = true;
  // A grey fill fits neither document model, so both exports have to convert it: to four
  // components for CMYK and to three for RGB.
  a.fillColor = Color::calibratedWhite(0.5);
  a.strokeColor = rgb(1, 0, 0);
  a.isNonColorway = true;
  auto graphic = PVPathGraphic::make(a);

  PVPSContext cmyk;
  cmyk.documentColorSpace = ColorSpace::genericCMYK();
  const std::string cmykText = postScriptOf(*graphic, cmyk);
  EXPECT_EQ(colourValues(lineBefore(cmykText, "PATH0 f")), 4) << cmykText;
  EXPECT_TRUE(contains(lineBefore(cmykText, "PATH0 f"), "  sc"));
  // The RGB stroke too: the page's colour space is CMYK.
  EXPECT_EQ(colourValues(lineBefore(cmykText, "[] 0 d")), 4) << cmykText;

  PVPSContext rgbDocument;
  rgbDocument.documentColorSpace = ColorSpace::genericRGB();
  const std::string rgbText = postScriptOf(*graphic, rgbDocument);
  EXPECT_EQ(colourValues(lineBefore(rgbText, "PATH0 f")), 3) << rgbText;
  // The colour is written just before the dash, so the line before the dash is the stroke's
  // colour. It is already RGB and must come out exactly.
  EXPECT_EQ(lineBefore(rgbText, "[] 0 d"), "1.000 0.000 0.000 sc");
}

// --- Property lists --------------------------------------------------------------------------

platform::PlistDictionary writtenDict(const PVGraphic& graphic, PVContextInfo* context = nullptr)
{
  // Stands in when the caller does not need what writing collects, such as the arrow names.
  PVContextInfo own;
  return graphic.propertyListRepresentation(context ? *context : own);
}

TEST(PVPathGraphicPropertyList, EveryAttributeReadsBackTheSame)
{
  PathHub hub;
  PVPathGraphic::Attributes a = strokedLine({{0, 0}, {30, 5}, {40, 20}}, rgb(0, 0, 1), 2.5);
  a.startArrowName = "Bar";
  a.endArrowName = "Triangle";
  a.lineDashName = "2 6 6";
  a.lineCapStyle = 1;
  a.shadow = platform::Shadow{{2, -2}, 3, rgb(0, 0, 0, 0.5)};
  a.blendMode = 2;
  a.alpha = 0.75;
  a.softEdges = true;
  auto open = PVPathGraphic::make(a);
  open->addClip(BezierPath::withRect({0, 0, 20, 20}));

  // A second graphic for what the open line lacks: a special fill and a closed outline.
  PVPathGraphic::Attributes f;
  f.path = triangle();
  f.isClosed = true;
  f.specialFill = gradientWithStops({{0, 0.5, rgb(0, 0, 0)}, {0.3, 0.2, rgb(1, 0, 0)}, {1, 0.5, rgb(1, 1, 1)}});
  f.strokeColor = rgb(0, 1, 0);
  auto gradient = PVPathGraphic::make(f);

  for (const std::shared_ptr<PVPathGraphic>& graphic : {open, gradient}) {
    PVContextInfo writing;
    const platform::PlistDictionary dict = writtenDict(*graphic, &writing);
    PVContextInfo reading = hub.readingContext();
    reading.documentColorSpace = ColorSpace::genericRGB();
    std::shared_ptr<PVGraphic> read = PVGraphicClassLoader::loadGraphic(dict, reading);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_EQ(read->className(), PVPathGraphic::kClassName);
    // Writing the loaded graphic again and comparing dictionaries covers every stored key at once,
    // including those without a check of their own.
    EXPECT_EQ(writtenDict(*read), dict);
    EXPECT_EQ(read->bbox(), graphic->bbox());
  }
  PVContextInfo writing;
  const platform::PlistDictionary dict = writtenDict(*open, &writing);
  // Writing also collects the arrowheads used into the context. This context has seen only the
  // open line, so the set holds exactly its two names.
  EXPECT_EQ(writing.arrowNamesSet, (std::set<std::string, std::less<>>{"Bar", "Triangle"}));
  EXPECT_EQ(*dict.string("k113"), "2 6 6");
  const platform::PlistDictionary filled = writtenDict(*gradient);
  ASSERT_NE(filled.string("k098"), nullptr);
  EXPECT_EQ(*filled.string("k098"), "PVGradientFill");
  EXPECT_NE(filled.dictionary("k099"), nullptr);
}

// Drawing lends the stored path each stroke's width; a save must not see it,
// or one design would save differently before and after it was shown.
TEST(PVPathGraphicPropertyList, DrawingLeavesWhatIsSavedAsItWas)
{
  PathHub hub;
  for (bool softEdges : {false, true}) {
    PVPathGraphic::Attributes a = strokedLine({{0, 0}, {30, 5}, {40, 20}}, rgb(0, 0, 1), 2.5);
    a.softEdges = softEdges;
    auto graphic = PVPathGraphic::make(a);
    const platform::PlistDictionary before = writtenDict(*graphic);
    PaintLog log;
    graphic->drawMe(log, PVDrawOptions{}, hugeRect());
    graphic->objectIDDrawMe(log, PVDrawOptions{}, hugeRect());
    // Shows that strokes really were painted; otherwise the comparison below would hold without
    // testing anything.
    EXPECT_FALSE(log.strokeWidths().empty());
    EXPECT_EQ(writtenDict(*graphic), before) << "soft edges " << softEdges;
  }
}

TEST(PVPathGraphicPropertyList, TextOutlinesAreStoredWithoutTheirPaths)
{
  PathHub hub;
  PVPathGraphic::Attributes a;
  a.path = triangle();
  a.isClosed = true;
  a.fillColor = rgb(0, 0, 0);
  auto outline = PVPathGraphic::make(a);
  outline->setOwnerIsTextGroup(true);
  EXPECT_FALSE(outline->hasEditableSpline());
  const platform::PlistDictionary member = writtenDict(*outline);
  // k021 is the number of paths and k022 the array of them. Both are left out, so a reader sees no
  // count without paths.
  EXPECT_FALSE(member.contains("k021"));
  EXPECT_FALSE(member.contains("k022"));

  PVContextInfo context = hub.readingContext();
  std::shared_ptr<PVGraphic> read = PVGraphicClassLoader::loadGraphic(member, context);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->getPath(), nullptr);  // its text group gives it one

  // A graphic outside a text group whose flags claim one keeps its path.
  platform::PlistDictionary claimed = writtenDict(*PVPathGraphic::make(a));
  // Adds the flag bit to the stored flags and leaves the others alone. The paths are still in the
  // dictionary, and the flag by itself must not make the reader drop them.
  claimed["k018"] = *claimed.integer("k018") | flagStruct::kOwnerIsTextGroup;
  read = PVGraphicClassLoader::loadGraphic(claimed, context);
  ASSERT_NE(read->getPath(), nullptr);
  EXPECT_EQ(*read->getPath(), triangle());
}

TEST(PVPathGraphicPropertyList, StoredCountsAreBoundedByThePathsPresent)
{
  PathHub hub;
  PVPathGraphic::Attributes a;
  a.path = triangle();
  a.isClosed = true;
  a.fillColor = rgb(0, 0, 0);
  auto original = PVPathGraphic::make(a);  // keeps its colour in the table
  const platform::PlistDictionary written = writtenDict(*original);

  platform::PlistDictionary tooMany = written;
  // One path is stored but a million are announced. The reader takes the one that is there and
  // reports the mismatch once.
  tooMany["k021"] = std::int64_t{1000000};
  PVContextInfo context = hub.readingContext();
  auto read = std::static_pointer_cast<PVPathGraphic>(PVGraphicClassLoader::loadGraphic(tooMany, context));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->pathArray().size(), 1u);
  EXPECT_EQ(context.problems.size(), 1u);

  platform::PlistDictionary damaged = written;
  // The count still says one, but these three bytes are no archived path. The graphic loads
  // without a path and reports one problem.
  damaged["k022"] = platform::PlistArray{platform::PlistValue(platform::PlistData{1, 2, 3})};
  PVContextInfo damagedContext = hub.readingContext();
  read = std::static_pointer_cast<PVPathGraphic>(PVGraphicClassLoader::loadGraphic(damaged, damagedContext));
  EXPECT_TRUE(read->pathArray().empty());
  EXPECT_EQ(damagedContext.problems.size(), 1u);

  platform::PlistDictionary uncounted = written;
  // Without a count the stored path is not read, although k022 still holds it.
  uncounted.erase("k021");
  read = std::static_pointer_cast<PVPathGraphic>(PVGraphicClassLoader::loadGraphic(uncounted, context));
  EXPECT_EQ(read->getPath(), nullptr);
}

// A path graphic keeps its first path apart from any others a file stored:
// every one must still read back, write out and survive drawing in order.
TEST(PVPathGraphicPropertyList, EveryStoredPathReadsBackInOrder)
{
  PathHub hub;
  PVPathGraphic::Attributes a;
  a.path = triangle();
  a.isClosed = true;
  a.fillColor = rgb(0, 0, 0);
  const std::vector<BezierPath> stored{triangle(), BezierPath::withRect({5, 5, 20, 30}),
                                       BezierPath::withOvalInRect({-4, 2, 8, 6})};
  auto original = PVPathGraphic::make(a);  // keeps its colour in the table
  platform::PlistDictionary dict = writtenDict(*original);
  platform::PlistArray paths;
  for (const BezierPath& path : stored)
    paths.emplace_back(archivePath(path));
  // The count has to be raised with the array, since the reader takes no more paths than k021
  // announces.
  dict["k021"] = static_cast<std::int64_t>(stored.size());
  dict["k022"] = std::move(paths);

  PVContextInfo context = hub.readingContext();
  auto read = std::static_pointer_cast<PVPathGraphic>(PVGraphicClassLoader::loadGraphic(dict, context));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(context.problems.empty());
  // Copies the range into a vector, so the comparison covers both number and order however the
  // graphic keeps its paths.
  const auto holds = [](const PVPathGraphic& graphic) {
    return std::vector<BezierPath>(graphic.pathArray().begin(), graphic.pathArray().end());
  };
  EXPECT_EQ(holds(*read), stored);
  ASSERT_NE(read->getPath(), nullptr);
  EXPECT_EQ(*read->getPath(), stored.front());

  PaintLog log;
  // The alternate path is for this drawing only. Afterwards the stored first path must be back in
  // place, both in memory and in what is saved.
  read->drawMeWithAlternatePath(log, PVDrawOptions{}, hugeRect(), BezierPath::withRect({0, 0, 1, 1}));
  EXPECT_EQ(holds(*read), stored);
  EXPECT_EQ(writtenDict(*read), dict);

  read->setPath(BezierPath::withRect({1, 2, 3, 4}));
  std::vector<BezierPath> replaced = stored;
  // setPath replaces the first path only; the second and third keep their places.
  replaced.front() = BezierPath::withRect({1, 2, 3, 4});
  EXPECT_EQ(holds(*read), replaced);
}

TEST(PVPathGraphicPropertyList, DashesOfOtherDocumentsJoinTheDashTable)
{
  PathHub hub;
  PVPathGraphic::Attributes a = strokedLine({{0, 0}, {10, 0}}, rgb(0, 0, 0), 1);
  a.lineDashName = "4 3 1 1 1";
  platform::PlistDictionary dict = writtenDict(*PVPathGraphic::make(a));
  // Making and writing the graphic did not register the dash, so finding it in the table later can
  // only be due to the load.
  ASSERT_EQ(hub.dashes->lineDashNamed("4 3 1 1 1"), nullptr);
  PVContextInfo context = hub.readingContext();
  std::shared_ptr<PVGraphic> read = PVGraphicClassLoader::loadGraphic(dict, context);
  EXPECT_EQ(read->lineDashName(), std::optional<std::string>("4 3 1 1 1"));
  EXPECT_NE(hub.dashes->lineDashNamed("4 3 1 1 1"), nullptr);
  // Counts only problems that mention a dash, so other reports from a load do not affect the
  // result.
  const auto aboutDashes = [](const PVContextInfo& reading) {
    return std::ranges::count_if(reading.problems,
                                 [](const platform::Problem& p) { return p.what.find("dash") != std::string::npos; });
  };
  EXPECT_EQ(aboutDashes(context), 0);

  // A name that is no pattern leaves the line solid, and the reader says so.
  dict["k113"] = "99999999 1 1";
  PVContextInfo damaged;
  read = PVGraphicClassLoader::loadGraphic(dict, damaged);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->lineDashName(), std::nullopt);
  EXPECT_EQ(aboutDashes(damaged), 1);
}

}  // namespace
