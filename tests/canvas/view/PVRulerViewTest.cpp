// Ruler ticks and labels: spacing by each unit's step cycles, positions
// that measure the client view, numbers written the same in every locale.

#include "canvas/CanvasWindowFixtures.h"

#include "canvas/view/PVRulerView.h"
#include "platform/gui/controls/common/RulerUnits.h"

#include <algorithm>
#include <charconv>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

class RulerViewTest : public DocumentWindowTest {
protected:
  void SetUp() override
  {
    DocumentWindowTest::SetUp();
    // A horizontal ruler along the top of the image area, over the canvas.
    canvas->setFrame(Rect(0, 0, 400, 260));
    ruler = new PVRulerView(PVRulerView::Orientation::Horizontal, Rect(0, 260, 400, 20));
    imageArea->addSubview(ruler);
    ruler->setClientView(canvas);
  }

  // Zooms the canvas so that one model point is `magnification` window points.
  void zoom(double magnification, Point origin = Point{})
  {
    canvas->setBounds(Rect(origin, platform::Size{400 / magnification, 260 / magnification}));
  }

  static double valueOf(const std::string& label)
  {
    double value = 0;
    const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), value);
    EXPECT_TRUE(error == std::errc() && end == label.data() + label.size()) << label;
    return value;
  }

  PVRulerView* ruler = nullptr;
};

TEST_F(RulerViewTest, LabelsStandFarEnoughApartAndMeasureTheClientInTheUnit)
{
  struct Case {
    const char* unit;
    double pointsPerUnit;
    double magnification;
  };
  const Case cases[] = {
      {"Inches", 72, 1},           {"Inches", 72, 0.05}, {"Inches", 72, 4},   {"Centimeters", 28.35, 1},
      {"Centimeters", 28.35, 0.3}, {"Points", 1, 1},     {"Points", 1, 0.02}, {"Points", 1, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " at " + std::to_string(c.magnification));
    ASSERT_TRUE(ruler->setMeasurementUnits(c.unit));
    zoom(c.magnification, Point{-37 / c.magnification, 0});
    ruler->setOriginOffset(-canvas->bounds().origin.x);  // zero at the model origin
    const std::vector<PVRulerView::Tick> ticks = ruler->ticks();
    std::vector<PVRulerView::Tick> labelled;
    std::copy_if(ticks.begin(), ticks.end(), std::back_inserter(labelled),
                 [](const auto& t) { return !t.label.empty(); });
    ASSERT_GE(labelled.size(), 2u);
    const double pixelsPerUnit = c.pointsPerUnit * c.magnification;
    for (std::size_t i = 0; i < labelled.size(); ++i) {
      // Each label names the model length from the origin to where it stands.
      const double modelX = canvas->convertPointFromView(Point{labelled[i].location, 0}, ruler).x;
      EXPECT_NEAR(valueOf(labelled[i].label) * c.pointsPerUnit, modelX, 1e-6 * std::max(1.0, std::abs(modelX)));
      if (i > 0) {
        const double apart = labelled[i].location - labelled[i - 1].location;
        EXPECT_GE(apart, PVRulerView::kMinimumLabelSpacing - 1e-9);
        // No wider than one more step of the cycle needs (steps grow at most tenfold).
        EXPECT_LT(apart, 10 * std::max(PVRulerView::kMinimumLabelSpacing, pixelsPerUnit) + 1e-9);
      }
    }
    // Finer ticks lie between, never closer than a few pixels.
    for (std::size_t i = 1; i < ticks.size(); ++i)
      EXPECT_GE(ticks[i].location - ticks[i - 1].location, PVRulerView::kMinimumTickSpacing - 1e-9);
  }
}

TEST_F(RulerViewTest, LargeNumbersAndNegativeOnesAreWrittenPlainly)
{
  ASSERT_TRUE(ruler->setMeasurementUnits("Points"));
  struct Case {
    double magnification;
    double originX;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0.05, -6000, {"-5000", "-1000", "0", "1000"}},
      {0.02, -2000, {"0", "10000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magnification);
    zoom(c.magnification, Point{c.originX, 0});
    ruler->setOriginOffset(-c.originX);
    std::vector<std::string> labels;
    for (const auto& tick : ruler->ticks())
      if (!tick.label.empty())
        labels.push_back(tick.label);
    for (const std::string& label : c.expected)
      EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  }
  // So far out that one step no longer changes the number: the ticks still end.
  zoom(1, Point{1e18, 0});
  ruler->setOriginOffset(-1e18);
  EXPECT_LE(ruler->ticks().size(), 1000u);
}

// The vertical ruler is as narrow as the horizontal one is high: a label
// wider than that ("150" millimetres) stands one character above the other
// rather than run off the ruler.
TEST_F(RulerViewTest, VerticalLabelsStayOnTheRulerAndApart)
{
  // As the application registers it at launch.
  platform::gui::RulerUnits::registerUnit({"Millimeters", "mm", 2.835, {5.0}, {0.2}});
  auto* vertical = new PVRulerView(PVRulerView::Orientation::Vertical, Rect(0, 0, 16, 260));
  imageArea->addSubview(vertical);
  vertical->setClientView(canvas);
  for (const char* unit : {"Millimeters", "Points", "Inches"}) {
    for (const double magnification : {0.5, 1.0, 2.0}) {
      SCOPED_TRACE(std::string(unit) + " at " + std::to_string(magnification));
      ASSERT_TRUE(vertical->setMeasurementUnits(unit));
      zoom(magnification, Point{0, -20 / magnification});
      vertical->setOriginOffset(-canvas->bounds().origin.y);
      std::vector<Rect> inks;
      for (const PVRulerView::Tick& tick : vertical->ticks()) {
        if (tick.label.empty())
          continue;
        const Rect ink = vertical->labelOutline(tick).bounds();
        EXPECT_GE(ink.minX(), vertical->bounds().minX()) << tick.label;
        EXPECT_LE(ink.maxX(), vertical->bounds().maxX()) << tick.label;
        inks.push_back(ink);
      }
      ASSERT_GE(inks.size(), 2u);
      std::sort(inks.begin(), inks.end(), [](const Rect& a, const Rect& b) { return a.minY() < b.minY(); });
      for (std::size_t i = 1; i < inks.size(); ++i)
        EXPECT_GT(inks[i].minY(), inks[i - 1].maxY()) << "labels overlap";
    }
  }
}

TEST_F(RulerViewTest, UnknownUnitsAndTheRulerLine)
{
  ASSERT_TRUE(ruler->setMeasurementUnits("Centimeters"));
  EXPECT_FALSE(ruler->setMeasurementUnits("Furlongs"));
  EXPECT_EQ(ruler->measurementUnits(), "Centimeters");

  EXPECT_FALSE(ruler->rulerlineLocation());
  // Where the line goes, half way up the ruler: darker once it is there.
  const int x = static_cast<int>(55 * scale);
  const int y = static_cast<int>(10 * scale);
  auto darkest = [&] {
    window->display();
    return std::min(driver->pixel(x - 1, y).lightness(), driver->pixel(x, y).lightness());
  };
  const int without = darkest();
  ruler->moveRulerlineFromLocation(-1, 30);
  EXPECT_EQ(ruler->rulerlineLocation(), 30);
  ruler->moveRulerlineFromLocation(30, 55);
  EXPECT_EQ(ruler->rulerlineLocation(), 55);
  EXPECT_LT(darkest(), without - 40);
  ruler->moveRulerlineFromLocation(55, -1);
  EXPECT_FALSE(ruler->rulerlineLocation());

  // Without a client the ruler measures its own coordinates.
  ruler->setClientView(nullptr);
  ruler->setMeasurementUnits("Points");
  const auto ticks = ruler->ticks();
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front().label, "0");
  EXPECT_EQ(ticks.front().location, 0);
}

}  // namespace
}  // namespace pellmark::testing
