/*
 * Checks that a text group graphic keeps one painted path per drawable glyph and can be saved
 * without those paths. The helpers lay a string out, build the outlines the text tool would give
 * it, and wrap them as members of a text object. Tests then write that object to a property list,
 * load it through the class loader and compare the rebuilt outlines and paints with a fresh
 * layout. Others cover what the editor's text storage receives, import of PDF text, selection, and
 * hit testing of lines. Layouts go through one shared text system, which the fixture sets up anew
 * before each test.
 */
#include "graphics/text/PVFileReadTextSystem.h"
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"

#include "platform/text/LayoutManager.h"
#include "support/TestFonts.h"

#include "graphics/fixtures/PathGraphicFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using platform::AffineTransform;
using platform::AttributedString;
using platform::BezierPath;
using platform::Color;
using platform::Font;
using platform::Point;
using platform::Rect;
using platform::TextAttributes;

namespace {

// One font and size cover the whole string. The stroke width test relies on the default of 36
// points when it works out its expected percentage.
AttributedString textIn(std::string_view text, const char* fontName = "DejaVuSans", double size = 36)
{
  TextAttributes attributes;
  attributes.font = Font::named(fontName, size);
  return AttributedString(text, attributes);
}

// The outlines the text tool would give the glyphs that are not null: each
// glyph from its point in the font the layout took it from, moved by the
// text point and placed by `xform`. Also answers how many glyphs there are.
std::vector<BezierPath> toolOutlines(const AttributedString& string, const AffineTransform& xform,
                                     Point initialTextPoint, std::size_t* glyphCount = nullptr)
{
  // This is a reference to the shared system, so each call replaces the string laid out by the
  // previous one. The outlines are returned by value and outlive that.
  PVFileReadTextSystem& system = PVTextGroupGraphic::fileReadTextSystem();
  system.textStorage().setAttributedString(string);
  const platform::LayoutManager& layout = system.layoutManager();
  // The order matters: the text point is applied first, in the text's own space, and `xform` then
  // places the result on the page. With a rotation in `xform`, the offset (5, 7) is rotated along
  // with the glyphs.
  AffineTransform toPage = AffineTransform::translation(initialTextPoint.x, initialTextPoint.y);
  toPage.appendTransform(xform);
  std::vector<BezierPath> outlines;
  for (std::size_t g = 0; g < layout.numberOfGlyphs(); ++g) {
    // A tab yields a null glyph, which gets no outline, so the result can be shorter than the
    // glyph count: "A\tB" has three glyphs and two outlines.
    if (layout.isNullGlyph(g))
      continue;
    const Point location = layout.locationForGlyphAtIndex(g);
    const Rect fragment = layout.lineFragmentRectForGlyphAtIndex(g);
    BezierPath path;
    // The glyph location is relative to its line fragment, so the two are added. Layout y grows
    // downwards and page y upwards, hence the negation: a fragment at y 10 with a location at y 30
    // starts the glyph at -40.
    path.moveTo({location.x + fragment.origin.x, -location.y - fragment.origin.y});
    platform::appendBezierPathWithGlyph(path, layout.glyphAtIndex(g), *layout.fontForGlyphAtIndex(g));
    path.transformUsing(toPage);
    outlines.push_back(path);
  }
  // This count includes the null glyphs skipped above.
  if (glyphCount)
    *glyphCount = layout.numberOfGlyphs();
  return outlines;
}

// The line width is set even when there is no stroke colour. Colours are marked as non-colorway
// here; the test about the document's colour table switches that off to get colours owned by a
// table.
PVPathGraphic::Attributes glyphPaint(std::optional<Color> fill, std::optional<Color> stroke, double width = 1)
{
  PVPathGraphic::Attributes a;
  a.fillColor = fill;
  a.strokeColor = stroke;
  a.lineWidth = width;
  a.isClosed = true;
  a.isNonColorway = true;
  return a;
}

// A text object as the text tool leaves it: one member per outline, painted
// with `paints` in turn (the last repeating).
std::shared_ptr<PVTextGroupGraphic> toolText(const AttributedString& string, const AffineTransform& xform,
                                             Point initialTextPoint,
                                             const std::vector<PVPathGraphic::Attributes>& paints,
                                             std::size_t memberCount = SIZE_MAX)
{
  // The outlines come from the same string, transform and text point that the object is given, so
  // a reader that lays the string out again should arrive at the same paths.
  const std::vector<BezierPath> outlines = toolOutlines(string, xform, initialTextPoint);
  // The mouse-down point (3, 4), the alignment 2 and the single line rectangle play no part in the
  // outlines. They are distinctive values that the first test looks for after reading.
  auto text = PVTextGroupGraphic::make(string, xform, {3, 4}, initialTextPoint, 2, {Rect{{0, -10}, {100, 40}}});
  // The default SIZE_MAX leaves the number of outlines as the limit, while 0 makes a text object
  // without members.
  const std::size_t count = std::min(memberCount, outlines.size());
  for (std::size_t k = 0; k < count; ++k) {
    // `paints` needs at least one entry once a member is made. With two paints and four outlines,
    // the indices run 0, 1, 1, 1.
    PVPathGraphic::Attributes paint = paints[std::min(k, paints.size() - 1)];
    paint.path = outlines[k];
    text->addGraphic(PVPathGraphic::make(paint));
  }
  return text;
}

// `writing` is a reference so that the caller can inspect the font names gathered in it. `reading`
// is a copy, so problems met while loading must be checked here. The result is null if the loader
// made a different kind of graphic.
std::shared_ptr<PVTextGroupGraphic> writtenAndRead(const PVTextGroupGraphic& text, PVContextInfo& writing,
                                                   PVContextInfo reading)
{
  const platform::PlistDictionary dict = text.propertyListRepresentation(writing);
  std::shared_ptr<PVGraphic> read = PVGraphicClassLoader::loadGraphic(platform::PlistValue(dict), reading);
  EXPECT_TRUE(reading.problems.empty());
  return std::dynamic_pointer_cast<PVTextGroupGraphic>(read);
}

// A failed ASSERT leaves this helper but not the calling test, which goes on to its next
// comparison.
void expectSameOutline(const BezierPath& actual, const BezierPath& expected)
{
  ASSERT_EQ(actual.elementCount(), expected.elementCount());
  for (int i = 0; i < actual.elementCount(); ++i) {
    Point a[3];
    Point e[3];
    ASSERT_EQ(actual.elementAtIndex(i, a), expected.elementAtIndex(i, e));
    // Three slots suffice for the largest element, a cubic curve. Comparing just the points this
    // element type has leaves the unfilled slots out.
    for (int p = 0; p < BezierPath::pointCount(actual.elementAtIndex(i)); ++p) {
      EXPECT_NEAR(a[p].x, e[p].x, 1e-6) << "element " << i;
      EXPECT_NEAR(a[p].y, e[p].y, 1e-6) << "element " << i;
    }
  }
}

// Throws rather than returning null: `at` when there is no member `k`, and the reference cast when
// the member is not a path.
const PVPathGraphic& member(const PVTextGroupGraphic& text, std::size_t k)
{
  return dynamic_cast<const PVPathGraphic&>(*text.graphics().at(k));
}

// Answers a canvas scale of the test's choosing.
class ScaledHub : public FakeHub {
public:
  ScaledHub(platform::UserDefaults& defaults, double pixelWidth) : FakeHub(defaults, 100), pixel_(pixelWidth) {}
  double currentMainViewPixelWidth() const override { return pixel_; }

private:
  // Page units per screen pixel: at 0.5, ten pixels span five units.
  double pixel_;
};

// Gives each test its own hub, text system and registered fonts, so no laid-out string carries
// over from one test to the next.
class PVTextGroupGraphicTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Fonts are registered before the test body runs, because the helpers look them up by name.
    testfonts::registerTestFonts();
    hub.hub().setFileReadTextSystem(std::make_shared<PVFileReadTextSystem>());
  }

  PathHub hub;
  const Color red = Color::deviceRGB(1, 0, 0);
  const Color blue = Color::deviceRGB(0, 0, 1);
};

}  // namespace

TEST_F(PVTextGroupGraphicTest, AMovedTextIsWrittenWithoutOutlinesAndReadBackAtItsNewPlace)
{
  const AttributedString string = textIn("Ab c");
  AffineTransform xform = AffineTransform::rotationByDegrees(30);
  xform.appendTransform(AffineTransform::translation(100, 50));
  auto text = toolText(string, xform, {5, 7}, {glyphPaint(red, std::nullopt)});
  const AffineTransform move = AffineTransform::translation(30, -12);
  // The move has to reach both the members' paths and the stored transform. The file holds no
  // outlines, so a transform left behind would put the text back at its old place on reading.
  text->xformMe(move, kXformMove);

  PVContextInfo writing;
  const platform::PlistDictionary dict = text->propertyListRepresentation(writing);
  EXPECT_EQ(writing.fontNamesSet, (std::set<std::string, std::less<>>{"DejaVuSans"}));
  // The entries under this key are the members; none may carry an outline array, since the reader
  // rebuilds the outlines from the string.
  for (const platform::PlistValue& entry : *dict.array("k026"))
    EXPECT_EQ(entry.asDictionary()->array("k022"), nullptr);
  EXPECT_EQ(*dict.string("k012"), "PVTextGroupGraphic");

  auto read = writtenAndRead(*text, writing, hub.readingContext());
  ASSERT_TRUE(read);
  // The move is appended after the original transform, the same order in which the text object
  // must have combined them.
  AffineTransform moved = xform;
  moved.appendTransform(move);
  EXPECT_EQ(read->xform(), moved);
  EXPECT_EQ(read->mouseDownPoint(), (Point{3, 4}));
  EXPECT_EQ(read->textAlignment(), 2u);
  EXPECT_EQ(read->lineRects(), text->lineRects());
  const std::vector<BezierPath> expected = toolOutlines(string, moved, {5, 7});
  ASSERT_EQ(read->graphics().size(), text->graphics().size());
  ASSERT_EQ(read->graphics().size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(read->graphics()[k]->ownerIsTextGroup());
    // Two separate checks: the rebuilt path must match a fresh layout at the moved transform, and
    // also the original member, whose path was moved directly instead of being laid out again.
    expectSameOutline(*read->graphics()[k]->getPath(), expected[k]);
    expectSameOutline(*read->graphics()[k]->getPath(), *text->graphics()[k]->getPath());
  }
}

TEST_F(PVTextGroupGraphicTest, MembersPairWithTheGlyphsThatAreNotNullSpacesIncluded)
{
  struct Case {
    const char* text;
    std::size_t glyphs;
    std::size_t members;
    std::size_t emptyMember;  // SIZE_MAX: none
  };
  // A tab takes up a glyph but no member, while a space keeps a member with an empty outline at
  // index 1. SIZE_MAX equals no index, so in the other two cases each member must draw something.
  for (const Case& c : {Case{"AB", 2, 2, SIZE_MAX}, Case{"A\tB", 3, 2, SIZE_MAX}, Case{"A B", 3, 3, 1}}) {
    SCOPED_TRACE(c.text);
    std::size_t glyphs = 0;
    toolOutlines(textIn(c.text), {}, {}, &glyphs);
    EXPECT_EQ(glyphs, c.glyphs);
    auto text = toolText(textIn(c.text), {}, {}, {glyphPaint(red, std::nullopt)});
    PVContextInfo writing;
    auto read = writtenAndRead(*text, writing, hub.readingContext());
    ASSERT_EQ(read->graphics().size(), c.members);
    for (std::size_t k = 0; k < c.members; ++k) {
      const BezierPath& path = *read->graphics()[k]->getPath();
      // A moveTo to the glyph's point and nothing drawn: an empty outline.
      EXPECT_EQ(path.elementCount() <= 2, k == c.emptyMember) << k;
      expectSameOutline(path, *text->graphics()[k]->getPath());
    }
  }
}

// The three glyphs are painted with fill and stroke, stroke alone, and fill alone. The sign of the
// stroke width tells these apart in the text storage: negative, positive and zero.
TEST_F(PVTextGroupGraphicTest, TheEditorGetsEachGlyphsPaintWithAStrokeWidthTheToolTurnsBackIntoTheLineWidth)
{
  const double lineWidth = 2.5;
  auto text = toolText(textIn("ABC"), {}, {},
                       {glyphPaint(red, blue, lineWidth), glyphPaint(std::nullopt, blue, lineWidth),
                        glyphPaint(red, std::nullopt, lineWidth)});
  // Set on the first member alone, to show that a shadow reaches its own glyph and not the next
  // one.
  text->graphics()[0]->setShadow(platform::Shadow{{2, -2}, 3, blue});

  platform::TextStorage storage;
  storage.addLayoutManager(std::make_unique<platform::LayoutManager>());
  text->loadTextStorage(storage);
  const AttributedString& loaded = storage.attributedString();
  EXPECT_EQ(loaded.string(), "ABC");

  // Text attributes give stroke width as a percentage of the point size: 2.5 × 100 / 36 is about
  // 6.94, and 6.94 × 36 / 100 gives 2.5 again.
  const double expectedWidth = lineWidth * 100 / 36;  // screen resolution 100, 36 points
  struct Expect {
    double strokeWidth;
    bool foreground;
    bool stroke;
  };
  const Expect expects[] = {{-expectedWidth, true, true}, {expectedWidth, false, true}, {0, true, false}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TextAttributes& a = loaded.attributesAt(i);
    // The width must be present even for the glyph without a stroke, where it is an explicit 0.
    // Asserting it also guards the dereference below.
    ASSERT_TRUE(a.strokeWidth);
    EXPECT_NEAR(*a.strokeWidth, expects[i].strokeWidth, 1e-9);
    EXPECT_EQ(a.foregroundColor.has_value(), expects[i].foreground);
    EXPECT_EQ(a.strokeColor.has_value(), expects[i].stroke);
    if (expects[i].stroke) {  // the text tool's reading: |w| × point size / resolution
      EXPECT_NEAR(std::abs(*a.strokeWidth) * a.font->pointSize() / 100, lineWidth, 1e-9);
    }
  }
  ASSERT_TRUE(loaded.attributesAt(0).shadow);
  EXPECT_EQ(loaded.attributesAt(0).shadow->offset, (platform::Size{2, -2}));
  EXPECT_FALSE(loaded.attributesAt(1).shadow);
  // The text object's own string keeps no paint.
  EXPECT_FALSE(text->string().attributesAt(0).strokeWidth);
}

TEST_F(PVTextGroupGraphicTest, PDFTextFollowsItsRenderingModeAndRebuildsToTheSameOutlines)
{
  const AttributedString string = textIn("Hi");
  AffineTransform xform = AffineTransform::scaling(0.5, 0.5);
  xform.appendTransform(AffineTransform::translation(200, 300));
  struct Case {
    std::int64_t mode;
    bool fill, stroke, clip, members;
  };
  // Modes 0 to 3 are fill, stroke, both and neither; 4 to 7 repeat them and add the glyphs to the
  // clip. Modes 3 and 7 paint nothing and so make no members. The out-of-range 12 is expected to
  // behave as plain fill.
  const Case cases[] = {{0, true, false, false, true},  {1, false, true, false, true}, {2, true, true, false, true},
                        {3, false, false, false, false}, {4, true, false, true, true},  {5, false, true, true, true},
                        {6, true, true, true, true},    {7, false, false, true, false}, {12, true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PVTextGroupGraphic::PDFTextState state;
    state.fillColor = red;
    state.fillAlpha = 0.5;
    state.strokeColor = blue;
    state.lineWidth = 3;
    state.blendMode = 2;
    state.textRenderingMode = c.mode;
    // `advance` and `clip` are results filled in by the call. They are declared inside the loop so
    // that a clip from one mode can't make the next mode look as if it clipped.
    Point advance;
    BezierPath clip;
    auto text = PVTextGroupGraphic::makeFromPDFText(string, xform, advance, clip, true, state);
    EXPECT_EQ(text->graphics().size(), c.members ? 2u : 0u);
    EXPECT_EQ(clip.isEmpty(), !c.clip);
    EXPECT_GT(advance.x, 0);
    EXPECT_NEAR(advance.y, 0, 1e-9);
    EXPECT_EQ(text->mouseDownPoint(), Point());
    ASSERT_EQ(text->lineRects().size(), 1u);
    // Modes 3 and 7 stop here, since `member` would throw for a text without members.
    if (!c.members)
      continue;
    const PVPathGraphic& first = member(*text, 0);
    EXPECT_EQ(first.fillColor().has_value(), c.fill);
    EXPECT_EQ(first.strokeColor().has_value(), c.stroke);
    if (c.fill) {
      // The state's separate alpha ends up in the colour itself: opaque red with alpha 0.5 becomes
      // half-transparent red.
      EXPECT_DOUBLE_EQ(first.fillColor()->alphaComponent(), 0.5);
    }
    EXPECT_EQ(first.blendMode(), 2);
    EXPECT_TRUE(first.isNonColorway());
    // The line width stays 3 although the transform halves the outlines.
    EXPECT_DOUBLE_EQ(first.maxLineWidth(), 3);

    // The first glyph starts at the transform's image of the origin.
    EXPECT_NEAR(first.getPath()->element(0).points[0].x, 200, 1e-9);
    EXPECT_NEAR(first.getPath()->element(0).points[0].y, 300, 1e-9);
    PVContextInfo writing;
    auto read = writtenAndRead(*text, writing, hub.readingContext());
    ASSERT_EQ(read->graphics().size(), 2u);
    for (std::size_t k = 0; k < 2; ++k)
      expectSameOutline(*read->graphics()[k]->getPath(), *text->graphics()[k]->getPath());
  }
}

TEST_F(PVTextGroupGraphicTest, AMissingChosenFontStaysSubstitutedUntilItIsInstalled)
{
  // The string is set in DejaVuSans throughout, with the chosen name recorded beside it. Adding an
  // attribute set that holds just that name leaves the font in place.
  auto chosenAs = [&](const char* chosen) {
    AttributedString string = textIn("Ab");
    TextAttributes name;
    name.unsubstitutedFontName = chosen;
    string.addAttributes(name, {0, string.length()});
    return string;
  };
  // A document from a machine with a font this one lacks, set in the substitute.
  auto missing = toolText(chosenAs("NoSuchFont-Regular"), {}, {}, {glyphPaint(red, std::nullopt)});
  PVContextInfo writing;
  auto read = writtenAndRead(*missing, writing, hub.readingContext());
  EXPECT_EQ(read->string().attributesAt(0).font->fontName(), "DejaVuSans");
  EXPECT_EQ(read->string().attributesAt(0).unsubstitutedFontName, "NoSuchFont-Regular");
  EXPECT_EQ(read->graphics().size(), 2u);
  // The fonts listed for the file include the one the user chose, not merely the substitute it is
  // shown in.
  EXPECT_TRUE(writing.fontNamesSet.contains("NoSuchFont-Regular"));
  // Written again, the chosen name is kept for the next machine.
  PVContextInfo again;
  EXPECT_EQ(writtenAndRead(*read, again, hub.readingContext())->string().attributesAt(1).unsubstitutedFontName, "NoSuchFont-Regular");

  // The chosen font is here: it comes back at its size, outlines and all.
  auto present = toolText(chosenAs("DejaVuSerif"), {}, {}, {glyphPaint(red, std::nullopt)});
  auto restored = writtenAndRead(*present, writing, hub.readingContext());
  EXPECT_EQ(restored->string().attributesAt(0).font->fontName(), "DejaVuSerif");
  EXPECT_DOUBLE_EQ(restored->string().attributesAt(0).font->pointSize(), 36);
  // The expected outlines come from a string set directly in the serif font, so a match shows that
  // the glyphs were laid out again in the restored font and not in the substitute.
  const std::vector<BezierPath> serif = toolOutlines(textIn("Ab", "DejaVuSerif"), {}, {});
  ASSERT_EQ(restored->graphics().size(), serif.size());
  expectSameOutline(*restored->graphics()[0]->getPath(), serif[0]);
}

TEST_F(PVTextGroupGraphicTest, AMemberCountThatDoesNotMatchTheGlyphsKeepsEveryMembersPaint)
{
  // Four different colours, so that a lost or swapped paint shows up at its index.
  const std::vector<Color> paints = {red, blue, Color::deviceRGB(0, 1, 0), Color::deviceRGB(1, 1, 0)};
  std::vector<PVPathGraphic::Attributes> attributes;
  for (const Color& paint : paints)
    attributes.push_back(glyphPaint(paint, std::nullopt));
  // Written where the text laid out in four glyphs; read where it gives two.
  auto four = toolText(textIn("ABCD"), {}, {}, attributes);
  PVContextInfo writing;
  platform::PlistDictionary dict = four->propertyListRepresentation(writing);
  // This key holds the archived string. Replacing it after writing leaves four members beside a
  // two-glyph text, as if the layout had changed between machines.
  dict["k064"] = textIn("AB").archiveData();
  PVContextInfo reading = hub.readingContext();
  auto two = std::dynamic_pointer_cast<PVTextGroupGraphic>(
      PVGraphicClassLoader::loadGraphic(platform::PlistValue(dict), reading));
  ASSERT_EQ(two->graphics().size(), 4u);
  // Surplus members stay in the list to preserve their paint, but have no path. The bounding box
  // and drawing must cope with that: the box spans the first two, and two fills are logged.
  EXPECT_FALSE(two->graphics()[2]->getPath());
  EXPECT_FALSE(two->graphics()[3]->getPath());
  const Rect outlined = platform::unionRect(two->graphics()[0]->bbox(), two->graphics()[1]->bbox());
  EXPECT_EQ(two->bbox(), outlined);
  PaintLog log;
  two->drawMe(log, PVDrawOptions{}, Rect{{-1000, -1000}, {2000, 2000}});
  EXPECT_EQ(log.of(PaintLog::Kind::Fill).size(), 2u);

  // Saved there and read back where the glyphs are four again: every paint returns.
  PVContextInfo saving;
  // Saving must include the members without paths. If they were dropped here, the third and fourth
  // colours could not return when the string has four glyphs again.
  dict = two->propertyListRepresentation(saving);
  dict["k064"] = textIn("ABCD").archiveData();
  auto back = std::dynamic_pointer_cast<PVTextGroupGraphic>(
      PVGraphicClassLoader::loadGraphic(platform::PlistValue(dict), reading));
  ASSERT_EQ(back->graphics().size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(back->graphics()[k]->fillColor(), paints[k]) << k;
    EXPECT_TRUE(back->graphics()[k]->getPath());
  }

  // More glyphs than members: the extra ones take the last member's paint.
  dict["k064"] = textIn("ABCDEF").archiveData();
  auto six = std::dynamic_pointer_cast<PVTextGroupGraphic>(
      PVGraphicClassLoader::loadGraphic(platform::PlistValue(dict), reading));
  ASSERT_EQ(six->graphics().size(), 6u);
  EXPECT_EQ(six->graphics()[5]->fillColor(), paints[3]);
  EXPECT_TRUE(six->graphics()[5]->ownerIsTextGroup());
  // The same reading context served all three loads, so this one check covers them together.
  EXPECT_TRUE(reading.problems.empty());
}

TEST_F(PVTextGroupGraphicTest, MembersAddedForExtraGlyphsBelongToTheDocumentBeingRead)
{
  PVPathGraphic::Attributes paint = glyphPaint(red, std::nullopt);
  // Makes the colours go through a colorway table, so that the owner of each colour can be checked
  // below.
  paint.isNonColorway = false;
  auto two = toolText(textIn("AB"), {}, {}, {paint});
  PVContextInfo writing;
  platform::PlistDictionary dict = two->propertyListRepresentation(writing);
  // Two members were written and four glyphs are read, so the loader has to add two.
  dict["k064"] = textIn("ABCD").archiveData();

  // The document read has a registry and table of its own; another
  // document's table is current meanwhile.
  PVContextInfo reading = hub.readingContext();
  reading.serialNumRegistry = std::make_shared<PVObjectSerialNumRegistry>();
  auto otherTable = std::make_shared<PVColorwayManager>();
  // The reader must use the table of its own context. Anything that fell back on the current one
  // would add a colour to `otherTable`, which has to remain empty.
  hub.hub().setCurrentColorwayManager(otherTable);
  auto four = std::dynamic_pointer_cast<PVTextGroupGraphic>(
      PVGraphicClassLoader::loadGraphic(platform::PlistValue(dict), reading));
  ASSERT_TRUE(four);
  ASSERT_EQ(four->graphics().size(), 4u);
  // Covers both the two members read from the file and the two added for the extra glyphs.
  for (const std::shared_ptr<PVGraphic>& member : four->graphics()) {
    EXPECT_EQ(member->serialNumRegistry(), reading.serialNumRegistry);
    ASSERT_TRUE(member->pvFillColor() && member->pvFillColor()->pvColor());
    EXPECT_EQ(member->pvFillColor()->pvColor()->owner(), hub.table.get());
  }
  EXPECT_EQ(otherTable->numColorsInColorway(), 0);
  EXPECT_TRUE(reading.problems.empty());
}

TEST_F(PVTextGroupGraphicTest, ATextWithoutMembersAnswersSafelyAndGetsDefaultPaintWhenRead)
{
  // A member limit of 0 leaves a string with two glyphs and nothing painted.
  auto empty = toolText(textIn("AB"), {}, {}, {glyphPaint(red, std::nullopt)}, 0);
  EXPECT_FALSE(empty->hasClips());
  EXPECT_EQ(empty->clips(), nullptr);
  EXPECT_EQ(empty->getFirstGraphic(), nullptr);
  EXPECT_EQ(empty->bbox(), Rect());
  platform::TextStorage storage;
  storage.addLayoutManager(std::make_unique<platform::LayoutManager>());
  empty->loadTextStorage(storage);
  // With no member to take paint from, the storage still gets an explicit stroke width of 0, the
  // value used for fill without stroke.
  EXPECT_EQ(storage.attributedString().attributesAt(0).strokeWidth, 0.0);

  PVContextInfo writing;
  auto read = writtenAndRead(*empty, writing, hub.readingContext());
  ASSERT_EQ(read->graphics().size(), 2u);
  EXPECT_EQ(read->graphics()[0]->fillColor(), Color::black());
}

TEST_F(PVTextGroupGraphicTest, MembersCarryShadowAndMarkWhileTheTextKeepsItsOwnSelection)
{
  auto text = toolText(textIn("AB"), {}, {}, {glyphPaint(red, std::nullopt)});
  text->setShadow(platform::Shadow{{3, -3}, 2, blue});
  // The shadow is handed to the members, and the group itself reports none.
  EXPECT_FALSE(text->hasShadow());
  for (const std::shared_ptr<PVGraphic>& m : text->graphics())
    EXPECT_TRUE(m->hasShadow());
  text->setAlpha(0.5);
  EXPECT_DOUBLE_EQ(text->graphics()[1]->alpha(), 0.5);

  text->setSelected(true);
  // Selecting the text does not select its members. The selection passes to a member when it is
  // taken out, which also ends its ownership by the text.
  EXPECT_FALSE(text->graphics()[0]->isSelected());
  std::shared_ptr<PVGraphic> last = text->removeLastGraphic();
  EXPECT_TRUE(last->isSelected());
  EXPECT_FALSE(last->ownerIsTextGroup());
  EXPECT_EQ(text->graphics().size(), 1u);

  std::vector<std::shared_ptr<PVGraphic>> flat;
  // Both calls append to the same list: the first adds the text itself, the second its members.
  // One member is left after the removal, hence two entries.
  text->addSelfToFlatListArray(flat, false);
  text->addSelfToFlatListArray(flat, true);
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[0], text);
  EXPECT_EQ(flat[1], text->graphics()[0]);

  auto copy = std::dynamic_pointer_cast<PVTextGroupGraphic>(text->copyMe());
  ASSERT_EQ(copy->graphics().size(), 1u);
  EXPECT_TRUE(copy->graphics()[0]->ownerIsTextGroup());
  EXPECT_EQ(copy->xform(), text->xform());
  // The source is still selected at this point, so this shows that a copy does not inherit the
  // selection.
  EXPECT_FALSE(copy->isSelected());
}

TEST_F(PVTextGroupGraphicTest, LinesArePickedUpToTenScreenPixelsOutside)
{
  platform::UserDefaults defaults{""};
  ScaledHub scaled(defaults, 0.5);  // 10 screen pixels are 5 units
  PVSettingsHub::install(&scaled);
  // No members are added, so picking depends on the line rectangles alone. Moved by (50, 50), they
  // cover x 50 to 150 with y 50 to 70, and x 50 to 80 with y 10 to 30.
  auto text = PVTextGroupGraphic::make(textIn("A"), AffineTransform::translation(50, 50), {}, {}, 0,
                                       {Rect{{0, 0}, {100, 20}}, Rect{{0, -40}, {30, 20}}});
  struct Case {
    Point point;
    bool picked;
  };
  // With five units of slack the first line reaches left to 45 and up to 75, so 45.1 and 74.9 hit
  // while 44.9 and 75.1 miss. The last two points test the shorter second line, which ends at 85:
  // 70 hits, 90 misses.
  for (const Case& c : {Case{{45.1, 60}, true}, Case{{44.9, 60}, false}, Case{{100, 74.9}, true},
                        Case{{100, 75.1}, false}, Case{{70, 25}, true}, Case{{90, 25}, false}}) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
    EXPECT_EQ(text->isPointInTextRectangle(c.point), c.picked);
  }
  // `scaled` is local to this test, so the fixture's hub is put back before it goes out of scope.
  // The loop uses EXPECT, so a failed case still gets here.
  PVSettingsHub::install(&hub.hub());
}
