/*
 * Lays short attributed strings out without a view and compares the glyphs, lines, carets and
 * selections with font metrics or with a second layout. Text goes into the storage, and the layout
 * manager added to it fills the container and answers the queries. Positions run with y down,
 * outlines with y up. Edits to the storage reach the layout unasked, whereas a resized container
 * is followed here by an explicit invalidation. Fonts are registered before each test, and looking
 * one up by name relies on that.
 */
#include "support/TestFonts.h"

#include "platform/text/Font.h"
#include "platform/text/FontCatalog.h"
#include "platform/text/FontManager.h"
#include "platform/text/LayoutManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::AttributedString;
using platform::BezierPath;
using platform::Font;
using platform::LayoutManager;
using platform::LineFragment;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::TextAttributes;
using platform::TextContainer;
using platform::TextRange;
using platform::TextStorage;

namespace {

// Qt places glyphs in 1/64 of a point.
constexpr double kQtUnit = 1.0 / 64;

// A text stack without a view, as documents are read with.
struct Stack {
  // The storage takes over the layout manager, which in turn takes over the container, so each
  // must be added after the one that holds it. The default of 1e7 by 1e7 points is so wide that
  // these short texts break only at their own line ends; tests about wrapping pass a narrower
  // size.
  explicit Stack(AttributedString text, Size size = {1e7, 1e7}) : storage(std::move(text))
  {
    layout = &storage.addLayoutManager(std::make_unique<LayoutManager>());
    container = &layout->addTextContainer(std::make_unique<TextContainer>(size));
  }
  // The glyph's origin in the text system's coordinates (y down).
  Point origin(std::size_t g) const
  {
    // A glyph's location counts from its line fragment, so the fragment's origin is added. Without
    // it a glyph on the second line would seem to stand at the height of the first.
    const Point location = layout->locationForGlyphAtIndex(g);
    const Rect fragment = layout->lineFragmentRectForGlyphAtIndex(g);
    return {location.x + fragment.origin.x, location.y + fragment.origin.y};
  }
  // Counts the glyphs that are not null. A space counts too, since it has a glyph, only without an
  // outline; a control character or the second letter of a ligature does not.
  std::size_t visibleGlyphs() const
  {
    std::size_t count = 0;
    for (std::size_t g = 0; g < layout->numberOfGlyphs(); ++g)
      count += layout->isNullGlyph(g) ? 0 : 1;
    return count;
  }

  // Holds the layout manager and, through it, the container. The two pointers below only refer to
  // them and are good as long as this storage lives.
  TextStorage storage;
  LayoutManager* layout = nullptr;
  TextContainer* container = nullptr;
};

class LayoutManagerTest : public ::testing::Test {
protected:
  // Runs before each test, so the font names used below can be found whichever test runs alone or
  // first.
  void SetUp() override { testfonts::registerTestFonts(); }

  // Needs SetUp to have run: the result of the lookup is dereferenced at once.
  static Font sans(double size = 36) { return *Font::named("DejaVuSans", size); }
  // Sets the font alone and leaves the other fields as a new TextAttributes has them.
  static TextAttributes attributes(const Font& font)
  {
    TextAttributes a;
    a.font = font;
    return a;
  }
  static AttributedString text(std::string_view s, double size = 36)
  {
    return AttributedString(s, attributes(sans(size)));
  }
};

TEST_F(LayoutManagerTest, OneGlyphPerVisibleCharacterOnOneBaseline)
{
  Stack stack(text("Ab c"));
  LayoutManager& layout = *stack.layout;
  // Four characters, four glyphs: the space has one too, so glyph and character indexes are the
  // same in this text.
  ASSERT_EQ(layout.numberOfGlyphs(), 4u);
  const char32_t characters[] = {U'A', U'b', U' ', U'c'};
  for (std::size_t g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(layout.glyphAtIndex(g), sans().glyphForCharacter(characters[g]));
    EXPECT_EQ(layout.characterRangeForGlyphRange({g, 1}), (TextRange{g, 1}));
    EXPECT_EQ(layout.fontForGlyphAtIndex(g), sans());
    EXPECT_EQ(stack.origin(g).y, stack.origin(0).y);
    if (g > 0) {
      // Each glyph starts one advance to the right of its neighbour. The difference may be off by
      // 1/64, about 0.016 points, because positions are rounded to that step.
      EXPECT_NEAR(stack.origin(g).x - stack.origin(g - 1).x, sans().advancementForGlyph(layout.glyphAtIndex(g - 1)).x,
                  kQtUnit);
    }
  }
  // The line starts after the padding; its baseline lies one ascent down.
  EXPECT_EQ(stack.origin(0).x, TextContainer::kDefaultLineFragmentPadding);
  // Nothing wraps in a container 1e7 points wide, so the whole text is one line whose rectangle
  // spans the full width, not just the text.
  ASSERT_EQ(layout.lineFragments().size(), 1u);
  const LineFragment& line = layout.lineFragments()[0];
  EXPECT_EQ(line.rect.origin, (Point{0, 0}));
  EXPECT_EQ(line.rect.width(), 1e7);
  // The location is relative to the fragment, so its y is the baseline offset itself.
  EXPECT_NEAR(layout.locationForGlyphAtIndex(0).y, line.baselineOffset, 1e-9);
  EXPECT_GT(line.baselineOffset, 25);
  EXPECT_EQ(line.glyphRange, (TextRange{0, 4}));
  // A TextRange is a start and a length: characters 1 and 2, "b" and the space, are glyphs 1 and
  // 2.
  EXPECT_EQ(layout.glyphRangeForCharacterRange({1, 2}), (TextRange{1, 2}));

  // The space is a glyph without an outline; letters have outlines.
  EXPECT_FALSE(layout.isNullGlyph(2));
  EXPECT_TRUE(layout.glyphOutlineAtIndex(2).isEmpty());
  EXPECT_FALSE(layout.glyphOutlineAtIndex(0).isEmpty());
}

// The string is written in pieces because a hex escape swallows every hex digit that follows: \xB8
// directly before "b", or \x07 directly before "c", would be read as one longer escape.
TEST_F(LayoutManagerTest, CharactersWithoutAGlyphGiveNullGlyphs)
{
  // An unassigned character, a control character, a tab and a ligature's
  // second letter ("ff" is one glyph in DejaVu Sans).
  Stack stack(text("a\xCD\xB8" "b\x07" "c\td" "ff"));
  LayoutManager& layout = *stack.layout;
  // Ten bytes but nine characters, since \xCD\xB8 is the UTF-8 form of a single one. A character
  // without a glyph of its own still takes an index, which keeps glyph and character indexes in
  // step.
  ASSERT_EQ(layout.numberOfGlyphs(), 9u);
  const bool null[] = {false, true, false, true, false, true, false, false, true};
  for (std::size_t g = 0; g < 9; ++g)
    EXPECT_EQ(layout.isNullGlyph(g), null[g]) << g;
  // The five are a, b, c, d and the ligature, which counts once at its first letter.
  EXPECT_EQ(stack.visibleGlyphs(), 5u);
  // A null glyph has no font, so callers must check the optional before they dereference it.
  EXPECT_FALSE(layout.fontForGlyphAtIndex(1));
  EXPECT_TRUE(layout.glyphOutlineAtIndex(1).isEmpty());
  // The control character takes no room.
  EXPECT_NEAR(stack.origin(4).x - stack.origin(2).x, sans().advancementForGlyph(layout.glyphAtIndex(2)).x, kQtUnit);
  // Every character has its glyph.
  EXPECT_EQ(layout.glyphRangeForCharacterRange({0, 9}), (TextRange{0, 9}));
}

TEST_F(LayoutManagerTest, OutlinesArePlacedAtTheGlyphWithYUp)
{
  Stack stack(text("xl", 100));
  LayoutManager& layout = *stack.layout;
  // Layout positions run downwards and outlines upwards, so a baseline at y in the layout is at -y
  // in the outline.
  const Point origin = stack.origin(1);
  const Rect bounds = layout.glyphOutlineAtIndex(1).bounds();
  // The "l" rises from its baseline at -y.
  EXPECT_NEAR(bounds.minY(), -origin.y, 0.5);
  // At 100 points the "l" is taller than 70. An outline left upside down would reach down from the
  // baseline instead and miss this bound.
  EXPECT_GT(bounds.maxY(), -origin.y + 70);
  // The outline begins at the glyph's origin or a little to its right, by less than 20 points.
  EXPECT_GE(bounds.minX(), origin.x);
  EXPECT_LT(bounds.minX(), origin.x + 20);

  // The same as placing the glyph by hand, as text objects do.
  platform::BezierPath byHand;
  // The glyph is appended from the path's current point, so the move must come first.
  byHand.moveTo({origin.x, -origin.y});
  platform::appendBezierPathWithGlyph(byHand, layout.glyphAtIndex(1), *layout.fontForGlyphAtIndex(1));
  platform::BezierPath placed = layout.glyphOutlineAtIndex(1);
  // The path made by hand has two elements more: the move above in front, and one behind the
  // glyph. The loop therefore compares element i + 1 with element i and leaves the last one out.
  ASSERT_EQ(byHand.elementCount(), placed.elementCount() + 2);
  for (int i = 0; i < placed.elementCount(); ++i)
    EXPECT_EQ(byHand.element(i + 1), placed.element(i)) << i;
}

// Qt has no faces below half a pixel and rounds small sizes: tiny text is
// laid out magnified and keeps the proportions of large text; text too small
// to lay out at all keeps its characters, without glyphs.
TEST_F(LayoutManagerTest, TinyTextKeepsItsProportions)
{
  Stack large(text("Hi", 36));
  // The padding stays the same at every font size, so it is taken off before an advance is divided
  // by the size. What remains is the advance of "H" as a share of the point size.
  const double padding = large.origin(0).x;
  const double advance = (large.origin(1).x - padding) / 36;
  // The sizes run from an ordinary small one, past the half pixel limit with 0.49, down to a
  // thousandth of a point.
  for (double size : {4.0, 0.49, 0.1, 0.001}) {
    SCOPED_TRACE(size);
    Stack tiny(text("Hi", size));
    ASSERT_EQ(tiny.visibleGlyphs(), 2u);
    EXPECT_NEAR((tiny.origin(1).x - padding) / size, advance, 0.01);
    // The font reported is the one asked for; the magnified size used for the layout must not
    // show.
    EXPECT_EQ(tiny.layout->fontForGlyphAtIndex(1), sans(size));
    // The line height must be scaled back as well. For a size of 0.1 it has to lie between 0.1 and
    // 0.15.
    EXPECT_GT(tiny.layout->lineFragmentRectForGlyphAtIndex(0).height(), size);
    EXPECT_LT(tiny.layout->lineFragmentRectForGlyphAtIndex(0).height(), 1.5 * size);
  }
  // 1e-312 is below the smallest normal double, about 2.2e-308, so it also tries a size that has
  // lost precision.
  for (double size : {1e-10, 1e-312}) {
    Stack unusable(text("Hi", size));
    // The characters keep their indexes although none of them can be drawn.
    EXPECT_EQ(unusable.layout->numberOfGlyphs(), 2u);
    EXPECT_EQ(unusable.visibleGlyphs(), 0u);
  }
  // Tiny and large text together: the large text is not magnified beyond
  // the largest size there are glyphs for, which leaves the tiny text too
  // small to lay out.
  AttributedString mixed("Hi", attributes(sans(0.1)));
  // Only the "i" becomes large, a hundred thousand times the size of the "H". No single
  // magnification suits both, and the large letter wins.
  mixed.addAttributes(attributes(sans(10000)), {1, 1});
  Stack both(mixed);
  ASSERT_EQ(both.layout->numberOfGlyphs(), 2u);
  EXPECT_TRUE(both.layout->isNullGlyph(0));
  EXPECT_EQ(both.layout->fontForGlyphAtIndex(1), sans(10000));
}

// Every face offered to the user draws: typed letters get glyphs with
// outlines, Type 1 faces (no font tables) included.
TEST_F(LayoutManagerTest, EveryListedFaceAndType1FacesDrawTheirLetters)
{
  std::vector<Font> faces;
  // Each listed member is looked up again by its PostScript name, so a name that is listed must
  // also resolve.
  for (const std::string& family : platform::FontManager::availableFontFamilies())
    for (const platform::FontFamilyMember& member : platform::FontManager::availableMembersOfFontFamily(family))
      faces.push_back(*Font::named(member.postScriptName, 24));
  // The URW fonts come as Type 1 besides OpenType (with the PostScript
  // interpreter the program uses); the Type 1 twins are not listed.
  const platform::FontRecordPtr type1 = platform::FontCatalog::shared().resolvedFace("Nimbus Roman [urw]", "Italic");
  // Stops the test here, because the record is used to make a font on the next line.
  ASSERT_TRUE(type1) << "the URW Type 1 fonts are missing (run scripts/setup)";
  // Added last on purpose: the check after the loop reaches the Type 1 face through faces.back().
  faces.push_back(Font::fromRecord(type1, 24));
  for (const Font& face : faces) {
    SCOPED_TRACE(face.fontName());
    Stack stack(AttributedString("abc", attributes(face)));
    ASSERT_EQ(stack.layout->numberOfGlyphs(), 3u);
    for (std::size_t g = 0; g < 3; ++g) {
      // An ASSERT, since a null glyph has no font and the optional is dereferenced just below.
      ASSERT_FALSE(stack.layout->isNullGlyph(g)) << g;
      BezierPath outline;
      platform::appendBezierPathWithGlyph(outline, stack.layout->glyphAtIndex(g), *stack.layout->fontForGlyphAtIndex(g));
      EXPECT_FALSE(outline.isEmpty()) << g;
    }
  }
  // The layout must name the very font it was given, also for the Type 1 face. The temporary Stack
  // lives until the whole comparison is done, so its layout pointer is still good here.
  EXPECT_EQ(faces.back(), *Stack(AttributedString("a", attributes(faces.back()))).layout->fontForGlyphAtIndex(0));
}

TEST_F(LayoutManagerTest, TwoFontsInOneStringLayOutWithBoth)
{
  AttributedString s("AB", attributes(sans(36)));
  const Font serif = *Font::named("DejaVuSerif", 20);
  // The range {1, 1} is the "B" alone, so the "A" keeps the first font.
  s.addAttributes(attributes(serif), {1, 1});
  Stack stack(s);
  ASSERT_EQ(stack.layout->numberOfGlyphs(), 2u);
  EXPECT_EQ(stack.layout->fontForGlyphAtIndex(0), sans(36));
  EXPECT_EQ(stack.layout->fontForGlyphAtIndex(1), serif);
  EXPECT_EQ(stack.layout->glyphAtIndex(1), serif.glyphForCharacter(U'B'));
  // Moving an outline does not change its height, so the placed glyph can be compared with the
  // font's own outline without knowing where it stands.
  const double height = stack.layout->glyphOutlineAtIndex(1).bounds().height();
  EXPECT_NEAR(height, serif.glyphOutline(serif.glyphForCharacter(U'B')).bounds().height(), 1e-9);
}

// Looked up at once, a glyph's facts are what the separate queries answer:
// in two fonts, for null glyphs, on wrapped lines and past the end.
TEST_F(LayoutManagerTest, AGlyphsFactsAreWhatTheSeparateQueriesAnswer)
{
  // The literal is split because \x07 followed by "b" would be read as one longer escape.
  AttributedString s("AB a\x07" "b one two three four", attributes(sans(36)));
  s.addAttributes(attributes(*Font::named("DejaVuSerif", 20)), {1, 3});
  // A width of 150 points forces wrapping, so glyphs on later lines, with other fragment origins,
  // are covered too.
  Stack stack(s, {150, 1000});
  const LayoutManager& layout = *stack.layout;
  ASSERT_GT(layout.lineFragments().size(), 2u);
  // The bound is inclusive on purpose: the last round asks for the glyph past the end, where both
  // ways must give the same empty answers.
  for (std::size_t g = 0; g <= layout.numberOfGlyphs(); ++g) {
    SCOPED_TRACE(g);
    const LayoutManager::GlyphFacts facts = layout.factsOfGlyphAtIndex(g);
    EXPECT_EQ(facts.glyph, layout.glyphAtIndex(g));
    EXPECT_EQ(facts.location, layout.locationForGlyphAtIndex(g));
    EXPECT_EQ(facts.lineFragment, layout.lineFragmentRectForGlyphAtIndex(g));
    const std::optional<Font> font = layout.fontForGlyphAtIndex(g);
    // Faces are compared by address. The font here is a separate copy, so this holds only while
    // copies of a font share one face object.
    EXPECT_EQ(facts.face, font ? &font->face() : nullptr);
    // Without a font there is no point size to compare with, so the size of a null glyph is left
    // unchecked.
    if (font) {
      EXPECT_EQ(facts.size, font->pointSize());
    }
  }
  // Index 4 is the control character after "AB a", which proves that the loop met a null glyph
  // inside the text.
  EXPECT_TRUE(layout.isNullGlyph(4));
}

TEST_F(LayoutManagerTest, ParagraphsStackDownwardsWithTheirLineSpacing)
{
  // Lays out two paragraphs with the given line spacing and returns the distance between their
  // baselines, after checking how the line ends are counted.
  auto secondLineTop = [&](double spacing) {
    AttributedString s = text("ab\ncd\n");
    TextAttributes style;
    style.paragraphStyle = platform::ParagraphStyle{platform::TextAlignment::Natural, spacing};
    s.addAttributes(style, {0, s.length()});
    Stack stack(s);
    LayoutManager& layout = *stack.layout;
    // EXPECT rather than ASSERT: an ASSERT returns without a value, which a lambda that returns a
    // double cannot do.
    EXPECT_EQ(layout.numberOfGlyphs(), 6u);
    EXPECT_TRUE(layout.isNullGlyph(2));
    EXPECT_TRUE(layout.isNullGlyph(5));
    // A final separator opens no further line.
    EXPECT_EQ(layout.lineFragments().size(), 2u);
    // The line end belongs to the line it closes: the first line holds characters 0 to 2, the
    // second 3 to 5.
    EXPECT_EQ(layout.lineFragments()[0].characterRange, (TextRange{0, 3}));
    EXPECT_EQ(layout.lineFragments()[1].glyphRange, (TextRange{3, 3}));
    EXPECT_EQ(stack.origin(3).x, stack.origin(0).x);
    return stack.origin(3).y - stack.origin(0).y;
  };
  const double plain = secondLineTop(0);
  EXPECT_GT(plain, 30);
  // Line spacing is added once between the two lines, so 12 points of it move the second baseline
  // down by 12.
  EXPECT_NEAR(secondLineTop(12) - plain, 12, 1e-9);
}

TEST_F(LayoutManagerTest, NarrowContainersWrapAndAlign)
{
  Stack stack(text("one two three four five six"), {200, 1000});
  const std::vector<LineFragment>& lines = stack.layout->lineFragments();
  ASSERT_GT(lines.size(), 2u);
  std::size_t glyphs = 0;
  for (const LineFragment& line : lines) {
    EXPECT_LE(line.usedRect.maxX(), 200 + 1e-9);
    EXPECT_TRUE(line.inContainer);
    // The glyph ranges must add up to the whole text: a glyph dropped or counted twice at a line
    // break would change the sum.
    glyphs += line.glyphRange.length;
  }
  EXPECT_EQ(glyphs, stack.layout->numberOfGlyphs());

  // Lines that do not fit the container's height are outside it.
  stack.container->setContainerSize({200, 60});
  stack.layout->invalidateLayout();
  EXPECT_TRUE(stack.layout->lineFragments().front().inContainer);
  EXPECT_FALSE(stack.layout->lineFragments().back().inContainer);
  EXPECT_EQ(stack.layout->textContainerForGlyphAtIndex(0), stack.container);
  EXPECT_EQ(stack.layout->textContainerForGlyphAtIndex(stack.layout->numberOfGlyphs() - 1), nullptr);

  // In a 400 point container with 5 points of padding each side.
  using platform::TextAlignment;
  for (TextAlignment alignment : {TextAlignment::Left, TextAlignment::Right, TextAlignment::Center}) {
    AttributedString s = text("ab");
    TextAttributes style;
    style.paragraphStyle = platform::ParagraphStyle{alignment, 0};
    s.addAttributes(style, {0, 2});
    Stack aligned(s, {400, 400});
    // The used rectangle includes the 5 points of padding on both sides, so 10 are taken off to
    // get the width of the text.
    const double width = aligned.layout->lineFragments()[0].usedRect.width() - 10;
    EXPECT_GT(width, 40);
    // The text may use the 390 points from 5 to 395. A text 50 wide would start at 5 on the left,
    // at 345 on the right and at 5 + 340 / 2 = 175 in the centre.
    const double left = alignment == TextAlignment::Left    ? 5
                        : alignment == TextAlignment::Right ? 395 - width
                                                            : 5 + (390 - width) / 2;
    EXPECT_NEAR(aligned.origin(0).x, left, kQtUnit) << static_cast<int>(alignment);
  }
}

TEST_F(LayoutManagerTest, LayoutFollowsTheStorage)
{
  Stack stack(text("abc"));
  // Asking once before the edit makes sure that there is a finished layout, which the edit must
  // then make out of date.
  EXPECT_EQ(stack.layout->numberOfGlyphs(), 3u);
  // One character goes and three come: 3 - 1 + 3 = 5.
  stack.storage.replaceCharacters({1, 1}, "XYZ");
  EXPECT_EQ(stack.layout->numberOfGlyphs(), 5u);
  stack.storage.setAttributedString(AttributedString());
  EXPECT_EQ(stack.layout->numberOfGlyphs(), 0u);
  EXPECT_TRUE(stack.layout->lineFragments().empty());
  // With no text left, queries beyond the end give the null glyph and an empty range.
  EXPECT_EQ(stack.layout->glyphAtIndex(3), LayoutManager::kNullGlyph);
  EXPECT_EQ(stack.layout->glyphRangeForCharacterRange({0, 4}), (TextRange{0, 0}));

  // Kerning adds its points after every character.
  AttributedString kerned = text("abc");
  TextAttributes kern;
  kern.kern = 10;
  kerned.addAttributes(kern, {0, 3});
  Stack plain(text("abc"));
  Stack wide(kerned);
  // Two characters stand before the "c", each followed by 10 points of kerning, so it moves by 20.
  EXPECT_NEAR(wide.origin(2).x - plain.origin(2).x, 20, kQtUnit);
}

// After an edit the unchanged paragraphs keep their lay-out, moved to
// where they now begin: everything the layout answers is what laying the
// edited text out afresh answers.
TEST_F(LayoutManagerTest, AnEditedTextLaysOutAsTheSameTextLaidOutAfresh)
{
  // Compares an edited stack with a new one made from the same text. Positions may differ by 1e-9,
  // since moving a kept paragraph can round differently from laying it out.
  const auto expectLaidOutAfresh = [](const Stack& edited) {
    Stack fresh(edited.storage.attributedString());
    const LayoutManager& a = *edited.layout;
    const LayoutManager& b = *fresh.layout;
    // The counts must agree before the loops index both sides. An ASSERT leaves only this lambda,
    // so the remaining edits are still tried.
    ASSERT_EQ(a.numberOfGlyphs(), b.numberOfGlyphs());
    for (std::size_t g = 0; g < a.numberOfGlyphs(); ++g) {
      EXPECT_EQ(a.glyphAtIndex(g), b.glyphAtIndex(g)) << g;
      EXPECT_EQ(a.characterRangeForGlyphRange({g, 1}), b.characterRangeForGlyphRange({g, 1})) << g;
      EXPECT_NEAR(edited.origin(g).x, fresh.origin(g).x, 1e-9) << g;
      EXPECT_NEAR(edited.origin(g).y, fresh.origin(g).y, 1e-9) << g;
    }
    ASSERT_EQ(a.lineFragments().size(), b.lineFragments().size());
    for (std::size_t l = 0; l < a.lineFragments().size(); ++l) {
      const LineFragment& x = a.lineFragments()[l];
      const LineFragment& y = b.lineFragments()[l];
      EXPECT_EQ(x.glyphRange, y.glyphRange) << l;
      EXPECT_EQ(x.characterRange, y.characterRange) << l;
      EXPECT_NEAR(x.rect.origin.y, y.rect.origin.y, 1e-9) << l;
      EXPECT_NEAR(x.usedRect.width(), y.usedRect.width(), 1e-9) << l;
    }
    const std::size_t length = edited.storage.attributedString().length();
    // The end of the text is included, as a caret may stand there; the range asked for is then
    // empty, because no character follows.
    for (std::size_t c = 0; c <= length; ++c) {
      EXPECT_EQ(a.glyphRangeForCharacterRange({c, length > c ? 1u : 0u}),
                b.glyphRangeForCharacterRange({c, length > c ? 1u : 0u}))
          << c;
      EXPECT_EQ(a.nextInsertionIndex(c), b.nextInsertionIndex(c)) << c;
      const std::vector<Rect> caretA = a.rectArrayForCharacterRange({c, 0});
      const std::vector<Rect> caretB = b.rectArrayForCharacterRange({c, 0});
      ASSERT_EQ(caretA.size(), caretB.size()) << c;
      // Some places may have no caret at all. The sizes were found equal above, so then both
      // layouts have none.
      if (!caretA.empty()) {
        EXPECT_NEAR(caretA[0].origin.x, caretB[0].origin.x, 1e-9) << c;
        EXPECT_NEAR(caretA[0].origin.y, caretB[0].origin.y, 1e-9) << c;
      }
    }
  };
  AttributedString start = text("first\nsecond line\n\nfourth\tand tab\nlast", 20);
  TextAttributes spaced;
  spaced.paragraphStyle = platform::ParagraphStyle{platform::TextAlignment::Natural, 7};
  // The range {6, 12} is "second line" with its line end, so one paragraph has a spacing its
  // neighbours lack.
  start.addAttributes(spaced, {6, 12});
  TextAttributes bigger;
  bigger.font = sans(30);
  const struct {
    const char* name;
    std::function<void(TextStorage&)> edit;
  } edits[] = {
      {"a typed character", [](TextStorage& s) { s.replaceCharacters({9, 0}, "x"); }},
      {"a line end", [](TextStorage& s) { s.replaceCharacters({3, 0}, "\n"); }},
      {"a line end taken out", [](TextStorage& s) { s.replaceCharacters({5, 1}, ""); }},
      {"the empty paragraph filled", [](TextStorage& s) { s.replaceCharacters({19, 0}, "new"); }},
      {"a taller font in one paragraph", [&](TextStorage& s) { s.addAttributes(bigger, {0, 3}); }},
      {"the first paragraph taken out", [](TextStorage& s) { s.replaceCharacters({0, 6}, ""); }},
      {"the last paragraph ended", [](TextStorage& s) { s.replaceCharacters({s.attributedString().length(), 0}, "\n"); }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    // Each edit starts from a new stack, so no edit builds on the one before.
    Stack edited(start);
    // The text must be laid out before the edit. Otherwise the first query afterwards would lay
    // out everything anew, and nothing kept from before would be tested.
    edited.layout->ensureLayout();
    e.edit(edited.storage);
    expectLaidOutAfresh(edited);
  }
}

TEST_F(LayoutManagerTest, BaselineOffsetsAndScriptsLiftGlyphs)
{
  struct Case {
    const char* what;
    std::optional<double> baselineOffset;
    std::optional<int> superscript;
    double rise;  // points above the baseline, for a font of 36
    double size;
  };
  // At 36 points each script step moves the glyph by 12 points, a third of the size, and a script
  // is drawn at 24, two thirds of it. A baseline offset is added on top: 2 + 12 = 14. The second
  // subscript goes down 24 but is no smaller than 24 points.
  const Case cases[] = {
      {"raised", 5, std::nullopt, 5, 36},
      {"lowered", -3, std::nullopt, -3, 36},
      {"superscript", std::nullopt, 1, 12, 24},
      {"second subscript", std::nullopt, -2, -24, 24},
      {"raised superscript", 2, 1, 14, 24},
  };
  Stack plain(text("ab"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AttributedString lifted = text("ab");
    TextAttributes lift;
    lift.baselineOffset = c.baselineOffset;
    lift.superscript = c.superscript;
    lifted.addAttributes(lift, {1, 1});
    Stack stack(lifted);
    // Lifting the "b" must leave the "a" on the baseline it has in plain text.
    EXPECT_NEAR(stack.origin(0).y, plain.origin(0).y, kQtUnit);
    // y runs downwards, so a raised glyph has the smaller y and the plain position comes first in
    // the difference.
    EXPECT_NEAR(plain.origin(1).y - stack.origin(1).y, c.rise, kQtUnit);
    EXPECT_NEAR(stack.layout->fontForGlyphAtIndex(1)->pointSize(), c.size, 1e-6);
  }
}

TEST_F(LayoutManagerTest, CaretsStandOnlyBetweenGraphemes)
{
  // a, e + combining acute, an emoji (a surrogate pair), CR LF, b.
  Stack stack(AttributedString("ae\xCC\x81\xF0\x9F\x98\x80\r\nb", attributes(sans())));
  LayoutManager& layout = *stack.layout;
  // Lengths count UTF-16 units: a at 0, e at 1, the accent at 2, the emoji at 3 and 4, CR at 5, LF
  // at 6 and b at 7.
  ASSERT_EQ(stack.storage.attributedString().length(), 8u);
  struct Step {
    std::size_t from, next, previous;
  };
  // Every index is tried, those inside a grapheme too. From 4, within the emoji, the next stop is
  // 5 and the previous one 3. At either end the caret stays: 0 has no earlier stop, 8 no later
  // one.
  const Step steps[] = {
      {0, 1, 0}, {1, 3, 0}, {2, 3, 1}, {3, 5, 1}, {4, 5, 3}, {5, 7, 3}, {6, 7, 5}, {7, 8, 5}, {8, 8, 7},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.from);
    EXPECT_EQ(layout.nextInsertionIndex(step.from), step.next);
    EXPECT_EQ(layout.previousInsertionIndex(step.from), step.previous);
  }
  // A caret asked for inside the pair stands before it, never in it.
  const std::vector<Rect> inside = layout.rectArrayForCharacterRange({4, 0});
  const std::vector<Rect> before = layout.rectArrayForCharacterRange({3, 0});
  ASSERT_EQ(inside.size(), 1u);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(inside[0], before[0]);
  EXPECT_EQ(inside[0].width(), 0);
  // Clicks land on the nearest caret of the nearest line.
  const double middleOfE = (layout.rectArrayForCharacterRange({1, 0})[0].origin.x + before[0].origin.x) / 2;
  // The accented e lies between the carets at 1 and 3. A point right of its middle goes to 3, one
  // left of it to 1, never to 2.
  EXPECT_EQ(layout.characterIndexForInsertionAtPoint({middleOfE + 1, 10}), 3u);
  EXPECT_EQ(layout.characterIndexForInsertionAtPoint({middleOfE - 1, -50}), 1u);
  // Far to the right of the first line the caret stands at 5, before CR LF, not at 7 on the next
  // line.
  EXPECT_EQ(layout.characterIndexForInsertionAtPoint({1e6, 10}), 5u);
  // Below the last line the click counts for that line, so far to the right it lands at the end of
  // the text.
  EXPECT_EQ(layout.characterIndexForInsertionAtPoint({1e6, 1e6}), 8u);
}

TEST_F(LayoutManagerTest, SelectionsCoverEachLineWithoutItsLineEnd)
{
  Stack stack(text("ab\ncd"));
  LayoutManager& layout = *stack.layout;
  const auto caretX = [&](std::size_t i) { return layout.rectArrayForCharacterRange({i, 0})[0].origin.x; };
  const std::vector<LineFragment>& lines = layout.lineFragments();
  ASSERT_EQ(lines.size(), 2u);
  // The range {1, 3} holds "b", the line end and "c", hence one rectangle on each line.
  const std::vector<Rect> rects = layout.rectArrayForCharacterRange({1, 3});
  ASSERT_EQ(rects.size(), 2u);
  // The first rectangle ends at the caret before the line end, which adds no width of its own.
  EXPECT_EQ(rects[0], Rect(caretX(1), 0, caretX(2) - caretX(1), lines[0].usedRect.height()));
  EXPECT_EQ(rects[1], Rect(caretX(3), lines[1].rect.origin.y, caretX(4) - caretX(3), lines[1].usedRect.height()));
  EXPECT_EQ(layout.boundingRectForGlyphRange({0, 2}), Rect(5, 0, caretX(2) - 5, lines[0].usedRect.height()));
  // The baseline lies a descent above the line's bottom.
  EXPECT_NEAR(layout.typesetterBaselineOffsetForGlyphAtIndex(0), lines[0].usedRect.height() - lines[0].baselineOffset,
              1e-9);
  EXPECT_GT(layout.typesetterBaselineOffsetForGlyphAtIndex(0), 5);
  // The text ends in a letter and no attributes were set for an extra line, so there is none.
  EXPECT_FALSE(layout.extraLineFragment());
}

TEST_F(LayoutManagerTest, TheExtraLineTakesTheDefaultMetricsOfItsFont)
{
  // A line of the font alone is as tall as a laid-out line of it.
  Stack one(text("x", 24));
  const LineFragment& line = one.layout->lineFragments()[0];
  const platform::LineMetrics metrics = one.layout->defaultLineMetricsForFont(sans(24));
  EXPECT_NEAR(metrics.height, line.usedRect.height(), 1e-9);
  EXPECT_NEAR(metrics.baselineOffset, line.baselineOffset, 1e-9);
  // The descender is measured upwards from the baseline and is therefore negative.
  EXPECT_LT(metrics.descender(), 0);

  using platform::TextAlignment;
  for (TextAlignment alignment : {TextAlignment::Left, TextAlignment::Right, TextAlignment::Center}) {
    SCOPED_TRACE(static_cast<int>(alignment));
    // These are the two texts that end on a line without characters: the empty one, and one closed
    // by a line end.
    for (const char* s : {"", "x\n"}) {
      Stack stack(text(s, 24), {400, 400});
      TextAttributes typing = attributes(sans(24));
      typing.paragraphStyle = platform::ParagraphStyle{alignment, 0};
      stack.layout->setExtraLineAttributes(typing);
      const std::optional<LineFragment> extra = stack.layout->extraLineFragment();
      ASSERT_TRUE(extra);
      // The extra line lies below the laid-out text: at 0 for the empty string, otherwise one line
      // height down.
      const double top = *s ? line.rect.height() : 0;
      EXPECT_NEAR(extra->rect.origin.y, top, 1e-9);
      EXPECT_NEAR(extra->rect.height(), metrics.height, 1e-9);
      const std::size_t end = stack.storage.attributedString().length();
      const Rect caret = stack.layout->rectArrayForCharacterRange({end, 0})[0];
      // An empty line has no width to align, so the caret itself is placed: at the padding on the
      // left, at 400 - 5 = 395 on the right, at 200 in the centre.
      const double x = alignment == TextAlignment::Left ? 5 : alignment == TextAlignment::Right ? 395 : 200;
      EXPECT_EQ(caret, Rect(x, top, 0, metrics.height));
      EXPECT_EQ(stack.layout->characterIndexForInsertionAtPoint({0, top + 1}), end);
    }
  }
}

}  // namespace
