/*
 * Checks the text systems for reading files and for editing in place: how their storage, layout
 * manager and container are linked, how text is laid out in them, and who owns the view. A hub
 * with a given dpi has to exist before a system is made, because the container's side is 1e7
 * divided by dpi/72. The in-place system also asks an installed maker for its view, and the tests
 * swap that maker through a guard. The font a new text starts with is checked last.
 */
#include "graphics/text/FontAdditions.h"
#include "graphics/text/PVFileReadTextSystem.h"
#include "graphics/text/PVTextObjectTextSystem.h"

#include "support/TestFonts.h"

#include "graphics/fixtures/HubFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using platform::AttributedString;
using platform::Font;
using platform::LayoutManager;
using platform::Rect;
using platform::Size;
using platform::TextAttributes;

// Stands in for the text tool's editor: remembers what it was made on.
class PVTextObjectTextView : public PVTextStackView {
public:
  PVTextObjectTextView(platform::TextContainer* c, Rect f, double s) : container(c), frame(f), scale(s) {}
  platform::TextContainer* container = nullptr;
  Rect frame;
  double scale = 0;
};

namespace {

// Installs a text-view maker for one test.
class InstalledMaker {
public:
  explicit InstalledMaker(PVTextObjectTextSystem::TextViewMaker maker)
  {
    PVTextObjectTextSystem::installTextViewMaker(std::move(maker));
  }
  // The maker is installed through a static function, so it would outlast the test; an empty one
  // takes its place here.
  ~InstalledMaker() { PVTextObjectTextSystem::installTextViewMaker({}); }
  // A copy would remove the maker on its own destruction, while the original still relied on it.
  InstalledMaker(const InstalledMaker&) = delete;
  InstalledMaker& operator=(const InstalledMaker&) = delete;
};

// The parts of either system, as the text group and the editor reach them.
template <typename System>
void expectOneStack(System& system, double side)
{
  const auto& managers = system.textStorage().layoutManagers();
  // ASSERT leaves this helper on failure, so front() is never called on an empty list.
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers.front().get(), &system.layoutManager());
  EXPECT_EQ(system.layoutManager().textStorage(), &system.textStorage());
  EXPECT_EQ(system.layoutManager().textContainer(), &system.textContainer());
  EXPECT_DOUBLE_EQ(system.textContainer().containerSize().width, side);
  EXPECT_DOUBLE_EQ(system.textContainer().containerSize().height, side);
}

AttributedString sansText(std::string_view text)
{
  TextAttributes attributes;
  attributes.font = Font::named("DejaVuSans", 36);
  return AttributedString(text, attributes);
}

class TextSystemsTest : public ::testing::Test {
protected:
  void SetUp() override { testfonts::registerTestFonts(); }
};

TEST_F(TextSystemsTest, StacksAreOneSquareContainerOfTenMillionOverTheScreenScale)
{
  // At 100 dpi the scale is 100/72, so the side is 1e7 × 72/100 = 7.2e6; at 144 dpi the scale is 2
  // and the side 5e6.
  const struct {
    double dpi;
    double side;
  } cases[] = {{100, 7.2e6}, {72, 1e7}, {144, 5e6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    // Declared before the systems, so it is there while they are built and is destroyed after
    // them.
    InstalledHub hub(c.dpi);
    PVFileReadTextSystem fileRead;
    expectOneStack(fileRead, c.side);
    // No maker is installed in this test, and create() must still return a system.
    const std::unique_ptr<PVTextObjectTextSystem> inPlace = PVTextObjectTextSystem::create();
    ASSERT_NE(inPlace, nullptr);
    expectOneStack(*inPlace, c.side);
  }
}

TEST_F(TextSystemsTest, SettingTheStringLaysItOutAgainWithoutMarksForSpacesTabsOrLineEnds)
{
  InstalledHub hub;
  PVFileReadTextSystem system;
  PVTextObjectLayoutManager& layout = system.layoutManager();

  system.textStorage().setAttributedString(sansText("AB"));
  EXPECT_EQ(layout.numberOfGlyphs(), 2u);

  // A long line stays one line; the space, tab and line end draw nothing.
  std::string text = "A B\tC";
  // Adds 400 × 5 = 2,000 characters to the first five, which puts the line end at index 2005.
  for (int i = 0; i < 400; ++i)
    text += " word";
  text += "\nD";
  system.textStorage().setAttributedString(sansText(text));
  EXPECT_EQ(layout.lineFragments().size(), 2u);
  const std::size_t lineEnd = text.find('\n');
  for (std::size_t character : {std::size_t{1}, std::size_t{3}, lineEnd}) {
    SCOPED_TRACE(character);
    // Outlines are looked up by glyph, so the character index is translated first.
    const std::size_t glyph = layout.glyphRangeForCharacterRange({character, 1}).location;
    EXPECT_TRUE(layout.glyphOutlineAtIndex(glyph).isEmpty());
  }
  // The letter "A" does have an outline, so the empty ones above are not the result of a layout
  // that draws nothing.
  EXPECT_FALSE(layout.glyphOutlineAtIndex(0).isEmpty());
  EXPECT_TRUE(layout.isNullGlyph(layout.glyphRangeForCharacterRange({lineEnd, 1}).location));

  // Whatever a view asks for, the stacks' layout manager shows no marks.
  LayoutManager plain;
  // An ordinary layout manager obeys the same call, which shows that the refusal belongs to the
  // stack's own manager.
  plain.setShowsInvisibleCharacters(true);
  layout.setShowsInvisibleCharacters(true);
  EXPECT_TRUE(plain.showsInvisibleCharacters());
  EXPECT_FALSE(layout.showsInvisibleCharacters());
}

TEST_F(TextSystemsTest, TheInstalledMakerGivesTheInPlaceSystemItsView)
{
  InstalledHub hub(100);
  // Held weakly so that the test does not keep the view alive; the last check relies on that.
  std::weak_ptr<PVTextObjectTextView> made;
  InstalledMaker maker([&made](platform::TextContainer& container, const Rect& frame, double scale) {
    auto view = std::make_shared<PVTextObjectTextView>(PVTextObjectTextView{&container, frame, scale});
    made = view;
    return view;
  });

  std::unique_ptr<PVTextObjectTextSystem> system = PVTextObjectTextSystem::create();
  ASSERT_NE(system, nullptr);
  auto* view = dynamic_cast<PVTextObjectTextView*>(system->textView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, made.lock().get());
  EXPECT_EQ(view->container, &system->textContainer());
  // The container's side times the scale: 7.2e6 × 100/72 = 1e7.
  EXPECT_EQ(view->frame, Rect(0, 0, 1e7, 1e7));
  EXPECT_DOUBLE_EQ(view->scale, 100.0 / 72);
  // The view's frame scaled back by s is the container.
  EXPECT_DOUBLE_EQ(view->frame.size.width / view->scale, system->textContainer().containerSize().width);

  // Destroying the system must release the last owner of the view.
  system.reset();
  EXPECT_TRUE(made.expired());
}

TEST_F(TextSystemsTest, AnInPlaceSystemWhoseViewCannotBeMadeIsNotMade)
{
  InstalledHub hub;
  // This maker runs but returns null, and create() must then return null too, not a system without
  // a view.
  InstalledMaker maker([](platform::TextContainer&, const Rect&, double) { return nullptr; });
  EXPECT_EQ(PVTextObjectTextSystem::create(), nullptr);
}

TEST_F(TextSystemsTest, InitialFontIsTimesOrElseTheSystemFontAt36Points)
{
  // Whether a Times face is installed depends on the machine, so the expected font is chosen at
  // run time.
  const Font font = initialFont();
  EXPECT_DOUBLE_EQ(font.pointSize(), 36);
  // Only a face of that very name counts; fontconfig's look-alike does not.
  if (const std::optional<Font> times = Font::named("Times", 36))
    EXPECT_EQ(font, *times);
  else
    EXPECT_EQ(font, Font::systemFont(36));
}

}  // namespace
