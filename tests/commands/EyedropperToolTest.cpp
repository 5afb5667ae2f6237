// The eyedropper through the tool engine on a shown canvas, with the real
// attribute commands: a click takes the paint of the graphic under it into
// the tool context and onto the selection as one undo step, and the canvas
// then shows what a full redraw shows.

#include "ToolCommandFixtures.h"

#include "canvas/tools/PVEyedropperTool.h"

#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/paint/PVShadow.h"

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

const Color kRed = Color::deviceRGB(1, 0, 0);
const Color kGreen = Color::deviceRGB(0, 1, 0);
const Color kBlue = Color::deviceRGB(0, 0, 1);

// Compares the red, green and blue parts with a tolerance of 0.001, after conversion, so colours
// that went through different spaces can still match. Alpha is not looked at, and a missing colour
// equals nothing.
bool sameRGB(const std::optional<Color>& a, const Color& b)
{
  if (!a)
    return false;
  const platform::RGBA x = a->toRGBA();
  const platform::RGBA y = b.toRGBA();
  return std::abs(x.red - y.red) < 1e-3 && std::abs(x.green - y.green) < 1e-3 && std::abs(x.blue - y.blue) < 1e-3;
}

// No fill colour is set, so a click on the inside misses the graphic. It has to be picked on its
// outline.
PVPathGraphic::Attributes strokedRect(const Rect& r, const Color& stroke, double width)
{
  PVPathGraphic::Attributes a;
  a.path = platform::BezierPath::withRect(r);
  a.strokeColor = stroke;
  a.lineWidth = width;
  a.isClosed = true;
  return a;
}

// The source graphics lie at (40, 40) and the selected target at (160, 40),
// each 40 units square.
class EyedropperToolTest : public ToolCommandTest {
protected:
  // The middle of the source box, which spans 40 to 80 both ways.
  static constexpr Point kOnSource{60, 60};
  const Rect sourceBox{40, 40, 40, 40};
  const Rect targetBox{160, 40, 40, 40};

  void SetUp() override
  {
    ToolCommandTest::SetUp();
    engine->setTool(PVToolRegistry::kEyedropperTool);
    ASSERT_EQ(engine->currentToolType(), PVToolRegistry::kEyedropperTool);
  }

  void selectOnly(const std::shared_ptr<PVGraphic>& graphic)
  {
    // Replaces the selection without going through the tool, then draws, so the click under test
    // starts from a finished canvas.
    selection->clearListAndAddAllGraphicsInArray({graphic});
    canvas->display();
  }

  // One click; after it one PVToolContextChanged without user info and a
  // canvas as a full redraw draws it.
  void pickAt(Point at)
  {
    canvas->display();
    // Cleared right before the click, so changes made while the test set up its graphics and
    // context are not counted.
    contextChangesPosted.clear();
    designChangesPosted = 0;
    click(at);
    // One entry of value 0, not an empty list: a single notification that carries no user info.
    // The many values a pick sets in the context must not each send their own.
    EXPECT_EQ(contextChangesPosted, std::vector<std::size_t>{0});
    // Posting is on again after the pick. Left off, later changes to the context would go
    // unnoticed.
    EXPECT_TRUE(document.context->postsChangeNotifications());
    expectCleanAfterGesture();
  }
};

TEST_F(EyedropperToolTest, AClickOnEmptyCanvasChangesNothingAndOpensNoStep)
{
  add(filledRect(sourceBox, kRed));
  const Color before = document.context->fillColor();
  // Well away from the source, which ends at 80. This uses click() and not pickAt(), which would
  // demand a context change.
  click({250, 180});
  EXPECT_FALSE(document.undo->canUndo());
  EXPECT_TRUE(contextChangesPosted.empty());
  EXPECT_EQ(designChangesPosted, 0);
  EXPECT_EQ(document.context->fillColor(), before);
}

TEST_F(EyedropperToolTest, WithNothingSelectedTheContextIsLoadedAndAnEmptyStepRecorded)
{
  add(filledRect(sourceBox, kRed));
  // Turned on beforehand so that the check for no stroke below shows a value taken from the source
  // and not one that was there already.
  document.context->setIsStroked(true);
  pickAt(kOnSource);
  EXPECT_TRUE(sameRGB(document.context->fillColor(), kRed));
  EXPECT_TRUE(document.context->isFilled());
  EXPECT_EQ(document.context->fillType(), 1u);
  EXPECT_FALSE(document.context->isStroked());
  EXPECT_EQ(designChangesPosted, 0);
  ASSERT_TRUE(document.undo->canUndo());
  // The step is empty, but it still takes one undo to remove it.
  ASSERT_TRUE(document.undo->undo());
  EXPECT_FALSE(document.undo->canUndo());
}

TEST_F(EyedropperToolTest, TheFillIsAppliedBeforeTheStrokeGoesAndTheStrokeBeforeTheFillGoes)
{
  // The source and target have opposite paints, so taking over one paint means adding it and
  // removing the other. `paintAfter` is compared with the fill or the stroke, whichever
  // `filledAfter` says is left.
  struct Case {
    const char* what;
    PVPathGraphic::Attributes source, target;
    Point pickAt;
    bool filledAfter, strokedAfter;
    Color paintAfter;
  };
  const Case cases[] = {
      {"a filled source on a stroked target", filledRect(sourceBox, kRed), strokedRect(targetBox, kBlue, 3), kOnSource,
       true, false, kRed},
      // Picked on its outline: an unfilled inside is not the graphic.
      {"a stroked source on a filled target",
       strokedRect(sourceBox, kGreen, 3),
       filledRect(targetBox, kBlue),
       {40, 60},
       false,
       true,
       kGreen},
  };
  for (const Case& c : cases) {
    // Both cases use the same places, so the graphics of the first must be gone before the second
    // clicks there.
    clearCreationLayer();
    add(c.source);
    const auto target = add(c.target);
    // Kept as optionals because one of the two is absent; the undo has to restore that absence
    // too.
    const std::optional<Color> fillBefore = target->fillColor();
    const std::optional<Color> strokeBefore = target->strokeColor();
    selectOnly(target);
    pickAt(c.pickAt);
    EXPECT_EQ(target->flags().filled(), c.filledAfter) << c.what;
    EXPECT_EQ(target->flags().stroked(), c.strokedAfter) << c.what;
    EXPECT_TRUE(sameRGB(c.filledAfter ? target->fillColor() : target->strokeColor(), c.paintAfter)) << c.what;
    // Several attribute commands run, but the document hears of one change for the whole pick.
    EXPECT_EQ(designChangesPosted, 1) << c.what;
    // Every choice is on: the last command run names the step.
    EXPECT_EQ(document.undo->undoActionName(), "Change Alpha") << c.what;
    // One undo brings back both paints, so fill, stroke and the rest were recorded in the same
    // step.
    ASSERT_TRUE(document.undo->undo());
    EXPECT_EQ(target->fillColor(), fillBefore) << c.what;
    EXPECT_EQ(target->strokeColor(), strokeBefore) << c.what;
    expectCanvasMatchesRedraw();
  }
}

TEST_F(EyedropperToolTest, AGradientIsTakenAsThePlainColouredCopyEachTargetFitsToItself)
{
  auto source = filledRect(sourceBox, kRed);
  // Without its plain colour the source has the gradient as its only fill.
  source.fillColor.reset();
  const auto gradient = std::make_shared<PVGradientFill>(
      kRed, kGreen, Point{40, 60}, Point{80, 60}, PVGradientFill::kAxial, platform::ColorSpace::genericRGB(), false);
  source.specialFill = gradient;
  add(source);
  const auto target = add(strokedRect(targetBox, kBlue, 3));
  // The fill comes first, so it is fitted to the box with the stroke.
  const Rect fittedTo = target->bbox();
  // The target's box was read before the pick on purpose: afterwards the stroke is gone and the
  // box no longer includes it.
  selectOnly(target);
  pickAt(kOnSource);
  EXPECT_EQ(document.context->fillType(), 2u);
  EXPECT_TRUE(document.context->gradientFill()->hasSameValuesAs(*gradient));
  EXPECT_EQ(target->fillType(), 2u);
  const auto own = std::dynamic_pointer_cast<PVGradientFill>(target->specialFill());
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->hasSameValuesAs(*gradient));
  // The source's axis ran from 40 to 80. On the target it runs from edge to edge of the box it had
  // while still stroked, while the gradient's values stay the same.
  EXPECT_NEAR(own->startPoint().x, fittedTo.minX(), 1e-9);
  EXPECT_NEAR(own->endPoint().x, fittedTo.maxX(), 1e-9);
  EXPECT_FALSE(target->flags().stroked());
}

TEST_F(EyedropperToolTest, AGroupSpeaksForItsMembersShadowAndForItsBlendModeUnlessNormal)
{
  struct Case {
    const char* what;
    std::optional<platform::Shadow> groupShadow;
    std::int32_t groupMode, memberMode;
    bool shadowAfter;
    std::int32_t modeAfter;
  };
  // Offset and blur differ from zero, so the checks further down can tell this shadow from one
  // left at zero.
  const platform::Shadow shadow{{4, -4}, 2, Color::black()};
  const Case cases[] = {
      {"a shadowed group over a plain member", shadow, 0, 0, true, 0},
      {"a normal group lets the member's mode through", std::nullopt, 0, 2, false, 2},
      {"a group's own mode wins", std::nullopt, 5, 2, false, 5},
  };
  for (const Case& c : cases) {
    clearCreationLayer();
    auto memberAttributes = filledRect(sourceBox, kRed);
    memberAttributes.blendMode = c.memberMode;
    auto group = PVGroupGraphic::make();
    group->addGraphic(PVPathGraphic::make(memberAttributes));
    group->setShadow(c.groupShadow);
    group->setBlendMode(c.groupMode);
    // The group goes onto the layer directly and under the source box, so the click at its middle
    // hits the member through the group.
    design.creationLayer()->addGraphic(group);
    const auto target = add(filledRect(targetBox, kBlue));
    selectOnly(target);
    pickAt(kOnSource);
    EXPECT_EQ(target->hasShadow(), c.shadowAfter) << c.what;
    EXPECT_EQ(document.context->hasShadow(), c.shadowAfter) << c.what;
    // The second condition just keeps the pointer from being used when null; a missing shadow has
    // already been reported above.
    if (c.shadowAfter && target->shadow()) {
      EXPECT_EQ(target->shadow()->unscaledOffset(), shadow.offset) << c.what;
      EXPECT_EQ(target->shadow()->unscaledBlurRadius(), shadow.blurRadius) << c.what;
    }
    EXPECT_EQ(target->blendMode(), c.modeAfter) << c.what;
    EXPECT_EQ(document.context->blendMode(), c.modeAfter) << c.what;
  }
}

TEST_F(EyedropperToolTest, WithEveryChoiceOffOnlyAnEmptyStepAndOneNotificationRemain)
{
  add(filledRect(sourceBox, kRed));
  const auto target = add(strokedRect(targetBox, kBlue, 3));
  selectOnly(target);
  // Clears all the choices at once through the word that holds them.
  document.context->eyedropperPick()->word = 0;
  const Color contextFill = document.context->fillColor();
  const double contextWidth = document.context->maxLineWidth();
  // pickAt() itself checks for the one notification, which is sent even though no value was taken.
  pickAt(kOnSource);
  EXPECT_FALSE(target->flags().filled());
  EXPECT_TRUE(sameRGB(target->strokeColor(), kBlue));
  EXPECT_EQ(target->maxLineWidth(), 3);
  EXPECT_EQ(document.context->fillColor(), contextFill);
  EXPECT_EQ(document.context->maxLineWidth(), contextWidth);
  // The step is opened whether or not a choice is on. What decides is that the click hit a
  // graphic, as the test on empty canvas shows.
  EXPECT_TRUE(document.undo->canUndo());
}

}  // namespace
}  // namespace pellmark::testing
