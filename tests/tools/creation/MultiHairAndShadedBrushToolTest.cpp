// The multi-hair (25) and shaded (26) brushes: how many hairs they lay and
// where, their colours, when their hairs become outlines, where the dots of
// a click lie, and the flat end of a multi-hair stroke.

#include "tools/creation/BrushToolFixtures.h"

namespace pellmark::testing {
namespace {

using platform::Point;

class HairLayoutTest : public BrushToolTest {
protected:
  void useMultiHair(std::int64_t hairs)
  {
    brush->setBrushType(PVBrush::kMultiHair);
    brush->setNumHairs(hairs);
    brush->setHairWidth(1);
    useTool(25);
  }
  void useShaded(std::int64_t shades)
  {
    brush->setBrushType(PVBrush::kShaded);
    brush->setNumShades(shades);
    useTool(26);
  }
  // Whether the path has an element ending within 1e-6 of `p`.
  static bool passesThrough(const platform::BezierPath& path, Point p)
  {
    for (const platform::BezierPath::Element& e : path.elements()) {
      const int last = platform::BezierPath::pointCount(e.kind) - 1;
      if (last >= 0 && std::abs(e.points[last].x - p.x) < 1e-6 && std::abs(e.points[last].y - p.y) < 1e-6)
        return true;
    }
    return false;
  }
};

TEST_F(HairLayoutTest, MultiHairLanesDivideTheWidthForOneToTwentyFiveHairs)
{
  const struct {
    std::int64_t asked;
    int made;
  } cases[] = {{0, 1}, {-3, 1}, {4, 4}, {40, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    useMultiHair(c.asked);
    press({{100, 400}});
    const auto& hairs = hairTool().hairs();
    ASSERT_EQ(hairs.size(), std::size_t(c.made));
    const double lane = 20.0 / c.made;
    for (int i = 0; i < c.made; ++i) {
      // Centre lines in equal lanes, hair 0 away from the normal; a hair
      // width of 1 makes neighbours touch at full pressure.
      EXPECT_NEAR(hairs[i].centerOffset(1), (i + 0.5) * lane - 10, 1e-9);
      EXPECT_NEAR(hairs[i].halfWidth(1, 0), lane / 2, 1e-9);
    }
    tool()->endTool();
  }
}

TEST_F(HairLayoutTest, HairsBecomeOutlinesAfterTheirToolsCountOfAcceptedSamples)
{
  const struct {
    std::uint64_t tool;
    int drags;
    bool outlines;
    const char* actionName;
  } cases[] = {
      {25, 3, false, "Multi-Hair Brush"}, {25, 4, true, "Multi-Hair Brush"},
      {26, 2, false, "Shaded Brush"},     {26, 3, true, "Shaded Brush"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tool " << c.tool << ", " << c.drags << " drags");
    if (c.tool == 25)
      useMultiHair(3);
    else
      useShaded(3);
    stroke(straight(c.drags, 30));
    std::shared_ptr<PVMultiPathBrushGraphic> made = lastStroke();
    ASSERT_TRUE(made);
    ASSERT_EQ(made->pathArray().size(), 3u);
    // An outline runs from the press to the release; a dot is at most W wide.
    EXPECT_EQ(made->pathArray()[0].bounds().width() > 50, c.outlines);
    EXPECT_EQ(made->pressureSpline() != nullptr, c.outlines || c.tool == 25);
    EXPECT_EQ(document.undo->undoActionName(), c.actionName);
  }
}

TEST_F(HairLayoutTest, AClickPutsTheDotsWhereEachToolPutsThem)
{
  // Smooth and shaded dots lie on the release's constrained point with the
  // widest dot as spine; multi-hair dots on its raw point, with neither
  // spine nor pressure curve.
  const struct {
    std::uint64_t tool;
    Point centre;
    bool dotIsSpine;
  } cases[] = {{9, {210, 300}, true}, {26, {210, 300}, true}, {25, {200, 300}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    if (c.tool == 25)
      useMultiHair(3);
    else if (c.tool == 26)
      useShaded(3);
    else
      useTool(9);
    press({{200, 300}});
    _ToolEngineEvent release;
    release.point = {200, 300};
    release.dragConstrainedPoint = release.snappedPoint = {210, 300};
    release.pressure = 1;
    tool()->mouseUp(release);
    std::shared_ptr<PVMultiPathBrushGraphic> made = lastStroke();
    ASSERT_TRUE(made);
    for (const platform::BezierPath& dot : made->pathArray()) {
      EXPECT_NEAR(dot.bounds().midX(), c.centre.x, 1e-9);
      EXPECT_NEAR(dot.bounds().midY(), c.centre.y, 1e-9);
    }
    ASSERT_TRUE(made->getPath());
    if (c.dotIsSpine) {
      expectSamePath(*made->getPath(), made->pathArray()[0], 0);
    } else {
      EXPECT_TRUE(made->getPath()->isEmpty());
      EXPECT_EQ(made->pressureSpline(), nullptr);
    }
  }
}

TEST_F(HairLayoutTest, AMultiHairStrokeEndsFlatAcrossAtEachHairsOffset)
{
  useMultiHair(4);
  stroke(straight(4, 30));
  std::shared_ptr<PVMultiPathBrushGraphic> made = lastStroke();
  ASSERT_TRUE(made);
  ASSERT_EQ(made->pathArray().size(), 4u);
  const double offsets[] = {-7.5, -2.5, 2.5, 7.5};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The start at the press and the tip at the release, both off the
    // centre line by the hair's offset along the stroke's normal.
    EXPECT_TRUE(passesThrough(made->pathArray()[i], {100, 400 + offsets[i]}));
    EXPECT_TRUE(passesThrough(made->pathArray()[i], {220, 400 + offsets[i]}));
  }
}

TEST_F(HairLayoutTest, ShadedHairsNarrowToTheCoreAsTheirOpacityGrows)
{
  brush->setBrushColor(platform::Color::deviceRGB(0, 0, 1, 0.8));
  const std::int64_t counts[] = {1, 4};
  for (std::int64_t n : counts) {
    SCOPED_TRACE(n);
    useShaded(n);
    press({{100, 400}});
    const auto& hairs = hairTool().hairs();
    ASSERT_EQ(hairs.size(), std::size_t(n));
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(hairs[i].halfWidth(1, 0), 0.5 * 20.0 / n * (n - i), 1e-9);
      EXPECT_NEAR(hairs[i].fillColor().alphaComponent(), 0.8 * (i + 1) / n, 1e-6);
      EXPECT_EQ(hairs[i].centerOffset(1), 0);
    }
    release({{100, 400}});
    // Concentric dots, widest first, coloured by the same rule.
    std::shared_ptr<PVMultiPathBrushGraphic> made = lastStroke();
    ASSERT_TRUE(made);
    ASSERT_EQ(made->pathArray().size(), std::size_t(n));
    EXPECT_EQ(made->shadingRule(), PVShadingRule::kAlphaRamp);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(made->pathArray()[i].bounds().width(), 20.0 / n * (n - i), 1e-9);
      ASSERT_TRUE(made->colorOfPath(i));
      EXPECT_NEAR(made->colorOfPath(i)->alphaComponent(), 0.8 * (i + 1) / n, 1e-6);
    }
  }
}

TEST_F(HairLayoutTest, ToolsAnswerTheirNamesAndTypes)
{
  const struct {
    std::uint64_t type;
    const char* name;
  } cases[] = {{9, "Smooth Brush Tool"}, {25, "MultiHair Brush Tool"}, {26, "Shaded Brush Tool"}};
  for (const auto& c : cases) {
    useTool(c.type);
    ASSERT_TRUE(tool());
    EXPECT_EQ(tool()->toolType(), c.type);
    EXPECT_EQ(tool()->toolName(), c.name);
    EXPECT_TRUE(tool()->isBrushTool());
    EXPECT_TRUE(tool()->isCreationTool());
  }
  EXPECT_EQ(PVTool::toolForBrushType(PVBrush::kMultiHair), 25u);
  EXPECT_EQ(PVTool::toolForBrushType(PVBrush::kShaded), 26u);
}

}  // namespace
}  // namespace pellmark::testing
