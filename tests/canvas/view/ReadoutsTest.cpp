// The readouts: the texts in each unit and locale, the fade timer on a
// manual clock, and the sprite inside the document window.

#include "canvas/CanvasWindowFixtures.h"

#include "canvas/view/PVOverlayWindow.h"
#include "canvas/view/PVReadoutFormatter.h"
#include "canvas/view/PVReadoutSprite.h"
#include "canvas/view/PVReadoutSpriteView.h"

#include "graphics/services/PVSettingsHub.h"
#include "platform/system/UserDefaults.h"
#include "support/DecimalCommaLocale.h"

#include <numbers>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

// The formatter is fetched once, while the setting changes between calls, so each call has to look
// the unit up anew. 72 points are one inch, 2.54 cm or 25.4 mm; centimetres keep one decimal,
// hence "2.5 cm".
TEST(ReadoutFormatterTest, LengthsInEachUnitAndAnglesAsTheirSizeInDegreesWhateverTheLocale)
{
  platform::UserDefaults defaults("");
  PVSettingsHub hub(defaults);
  // The hub is a local installed by address, so it must be taken out again before the test
  // returns. The checks in between are all EXPECTs, which do not leave the function early.
  PVSettingsHub::install(&hub);
  DecimalCommaLocale german;
  const PVReadoutFormatter& formatter = PVReadoutFormatter::sharedReadoutFormatter();
  // The index is the value of the "Units" setting. The last one, 4, has no text to give, which is
  // an empty optional and not an empty string.
  const std::vector<std::optional<std::string>> expected{"1.00 in", "2.5 cm", "72.0 pt", "25.4 mm", std::nullopt};
  for (std::int64_t unit = 0; unit < 5; ++unit) {
    defaults.setInteger("Units", unit);
    EXPECT_EQ(formatter.formattedDimensionFor(72), expected[unit]) << "unit " << unit;
  }
  // The sign is dropped: minus a quarter of pi is -45 degrees and reads 45.00.
  EXPECT_EQ(formatter.formattedAbsoluteValueAngleFor(-std::numbers::pi / 4), "45.00\u00B0");
  EXPECT_EQ(formatter.formattedAbsoluteValueAngleFor(std::numbers::pi / 2), "90.00\u00B0");
  PVSettingsHub::install(nullptr);
}

// Keeps the fractions in order of arrival, so that a test can check both how many ticks came and
// that they never run backwards.
class CountingEffect : public PVOneShotEffectDelegate {
public:
  void oneShotWillBegin() override { ++begun; }
  void oneShotHasReached(double fraction) override { fractions.push_back(fraction); }
  void oneShotComplete() override { ++completed; }
  int begun = 0;
  int completed = 0;
  std::vector<double> fractions;
};

TEST(OneShotEffectTimerTest, AStandardFadeReportsSevenTicksThenCompletesAndLeavesNothingScheduled)
{
  platform::RunLoop loop;
  loop.useManualClock();
  CountingEffect effect;
  {
    // The delegate hears of the beginning during this call, before the clock has moved at all. The
    // handle goes at the end of the block, with the fade still to run.
    auto timer = PVOneShotEffectTimer::oneShotWithStandardFadeTimeForDelegate(&effect, loop);
    EXPECT_EQ(effect.begun, 1);
    EXPECT_TRUE(timer->isRunning());
  }
  // Nobody holds the timer but its own tick.
  loop.advanceBy(0.5);
  EXPECT_EQ(effect.fractions.size(), 7u);
  EXPECT_TRUE(std::is_sorted(effect.fractions.begin(), effect.fractions.end()));
  EXPECT_GT(effect.fractions.front(), 0);
  EXPECT_LE(effect.fractions.back(), 1);
  EXPECT_EQ(effect.completed, 1);
  // A tick left scheduled here would keep the finished timer alive.
  EXPECT_EQ(loop.scheduledCount(), 0u);
}

TEST(OneShotEffectTimerTest, AnInvalidatedTimerReportsNothingMore)
{
  platform::RunLoop loop;
  loop.useManualClock();
  CountingEffect effect;
  auto timer = PVOneShotEffectTimer::oneShotWithTime(1, &effect, loop);
  // The count so far is only a baseline. What matters is that the two seconds after invalidating,
  // well past the timer's one second, add nothing to it, and that being invalidated does not count
  // as completing.
  loop.advanceBy(0.05);
  const std::size_t ticks = effect.fractions.size();
  timer->invalidate();
  loop.advanceBy(2);
  EXPECT_EQ(effect.fractions.size(), ticks);
  EXPECT_EQ(effect.completed, 0);
  EXPECT_FALSE(timer->isRunning());
}

// Runs the sprite on a loop of its own with a manual clock, so that a fade moves only when a test
// calls `advanceBy`.
class ReadoutSpriteTest : public DocumentWindowTest {
protected:
  void SetUp() override
  {
    // The base comes first, since it makes the window and canvas that are dereferenced below.
    DocumentWindowTest::SetUp();
    loop.useManualClock();
    overlay = std::make_unique<PVOverlayWindow>(*canvas);
    sprite = std::make_unique<PVReadoutSprite>(*window, loop);
  }
  void TearDown() override
  {
    // Sprite and overlay go before the window they were made for. Tests may have reset either
    // already; a second reset does nothing.
    sprite.reset();
    overlay.reset();
    DocumentWindowTest::TearDown();
  }

  // Declared before the sprite, so that the loop is destroyed after it.
  platform::RunLoop loop;
  std::unique_ptr<PVOverlayWindow> overlay;
  std::unique_ptr<PVReadoutSprite> sprite;
};

TEST_F(ReadoutSpriteTest, TheLowerLeftCornerLiesEightPointsUpAndRightOfThePointerAndStaysThereAsTheTextGrows)
{
  canvas->setBounds(Rect(-50, -20, 200, 140));  // zoomed in and scrolled
  const Point pointer{30, 40};
  const Point inWindow = canvas->convertPointToView(pointer, nullptr);
  sprite->setLocationBeforeOffset(pointer, *canvas);
  sprite->setSpriteText("Distance: 1.00 in");
  sprite->show();
  const Rect frame = sprite->frameInWindow();
  // The eight points are added after conversion to window coordinates, so the distance from the
  // pointer does not grow with the zoom.
  EXPECT_EQ(frame.origin, (Point{inWindow.x + 8, inWindow.y + 8}));
  EXPECT_GT(frame.width(), 40);
  // The surface shows it there: its top-left in the window's widget is
  // the frame's upper-left corner.
  const QRect geometry = sprite->surface()->geometry();
  EXPECT_EQ(geometry.left(), std::lround(inWindow.x + 8));
  // Widget rows run down from the top, and `bottom()` is the last row inside the rectangle, hence
  // the extra 1. With a content height of 300, a top of 100 and a height of 20, `bottom()` is 119
  // and the lower edge lies at 300 - 119 - 1 = 180.
  EXPECT_EQ(window->contentHeight() - geometry.bottom() - 1, std::lround(inWindow.y + 8));

  sprite->setSpriteText("Distance: 10.00 in and more");
  EXPECT_EQ(sprite->frameInWindow().origin, frame.origin);
  EXPECT_GT(sprite->frameInWindow().width(), frame.width());
}

TEST_F(ReadoutSpriteTest, ItLiesAboveTheOverlayAndLetsClicksThroughToTheCanvas)
{
  sprite->setLocationBeforeOffset(Point{100, 100}, *canvas);
  sprite->setSpriteText("Angle: 45.00\u00B0");
  sprite->show();
  // Qt keeps sibling widgets in stacking order, the topmost last, so a higher index means nearer
  // the eye.
  const QObjectList& children = window->surface()->children();
  EXPECT_GT(children.indexOf(sprite->surface()), children.indexOf(overlay->surface()));
  const Rect frame = sprite->frameInWindow();
  const Point onSprite{frame.midX(), frame.midY()};
  canvas->events.clear();
  driver->click(onSprite);
  EXPECT_EQ(canvas->types(),
            (std::vector{platform::gui::EventType::LeftMouseDown, platform::gui::EventType::LeftMouseUp}));
}

TEST_F(ReadoutSpriteTest, DrawsARoundedLabelWithTextInTheContrastingColour)
{
  sprite->setSpriteBackgroundColor(platform::Color::deviceRGB(0, 0, 0.4, 1));
  sprite->setSpriteText("Distance: 88.88 mm");
  sprite->show();
  const QImage image = sprite->retainedImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // outside the rounded corner
  // Beside the text, where no glyph of any face reaches.
  EXPECT_EQ(image.pixelColor(1, image.height() / 2), QColor(0, 0, 102));
  // One pixel of pure white is enough. The edges of glyphs may be blended with the background, so
  // the scan looks for a fully covered pixel anywhere in the label.
  bool whiteText = false;
  for (int x = 0; x < image.width() && !whiteText; ++x)
    for (int y = 0; y < image.height() && !whiteText; ++y)
      whiteText = image.pixelColor(x, y) == QColor(Qt::white);
  EXPECT_TRUE(whiteText);
}

TEST_F(ReadoutSpriteTest, HidingFadesOutOnTheClockAndShowingDuringTheFadeStopsIt)
{
  sprite->hide();  // not shown: nothing to fade
  EXPECT_FALSE(sprite->isFading());
  EXPECT_EQ(loop.scheduledCount(), 0u);

  sprite->setSpriteText("Distance: 1.00 in");
  sprite->show();
  EXPECT_EQ(sprite->alphaValue(), PVReadoutSprite::kShownAlpha);
  EXPECT_TRUE(sprite->surface()->isVisible());

  sprite->hide();
  EXPECT_TRUE(sprite->isFading());
  // Part of the way through the fade: the sprite is fainter but still counts as shown until the
  // fade completes.
  loop.advanceBy(0.1);
  EXPECT_LT(sprite->alphaValue(), PVReadoutSprite::kShownAlpha);
  EXPECT_TRUE(sprite->isShown());
  sprite->show();
  EXPECT_FALSE(sprite->isFading());
  // Long enough for a whole fade. Had the earlier one still been scheduled, it would have hidden
  // the sprite by now.
  loop.advanceBy(1);
  EXPECT_TRUE(sprite->isShown());
  EXPECT_TRUE(sprite->surface()->isVisible());
  EXPECT_EQ(sprite->alphaValue(), PVReadoutSprite::kShownAlpha);

  sprite->hide();
  loop.advanceBy(1);
  EXPECT_FALSE(sprite->isShown());
  EXPECT_FALSE(sprite->surface()->isVisible());
  EXPECT_EQ(loop.scheduledCount(), 0u);
}

TEST_F(ReadoutSpriteTest, ASpriteThatOutlivesItsDocumentWindowDoesNothing)
{
  sprite->show();
  // Starts a fade that is still pending when the window goes, so both the later calls and the
  // clock meet a sprite without a window.
  sprite->hide();
  overlay.reset();
  driver.reset();
  window.reset();
  sprite->setSpriteBackgroundColor(platform::Color::white());
  sprite->setSpriteText("Distance: 1.00 in");
  sprite->show();
  sprite->hide();
  loop.advanceBy(1);
  EXPECT_FALSE(sprite->isShown());
}

TEST_F(ReadoutSpriteTest, ASpriteThatGoesDuringItsFadeIsNeverCalledBack)
{
  sprite->show();
  sprite->hide();
  // The fade has begun but no tick has run yet. Destroying the sprite must also withdraw what is
  // scheduled, or advancing the clock would call into a destroyed object.
  sprite.reset();
  loop.advanceBy(1);
  EXPECT_EQ(loop.scheduledCount(), 0u);
}

}  // namespace
}  // namespace pellmark::testing
