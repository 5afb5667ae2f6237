/*
 * Checks which graphics a tool context lets through when picking is filtered by colour. A
 * gradient-filled rectangle joins the flat-filled one from the fixtures, and a table pairs a
 * filter type, a filter value and a graphic with the expected verdict. One context serves the
 * whole table, so each pass sets the type and value again before asking. Every row is asked twice,
 * first with filtering off and then with it on.
 */
#include "ToolContextFixtures.h"

#include "graphics/fixtures/GraphicFixtures.h"

#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVGradientFill.h"

#include <gtest/gtest.h>

#include <memory>

using platform::Color;

namespace {

// A rectangle filled with a gradient, as path graphics report one.
class GradientRectGraphic : public TestRectGraphic {
public:
  static std::shared_ptr<GradientRectGraphic> make(std::shared_ptr<PVGradientFill> fill)
  {
    auto graphic = create<GradientRectGraphic>();
    // The graphic shares this gradient with whoever else holds it, so a later change to the
    // gradient shows here too.
    graphic->fill_ = std::move(fill);
    return graphic;
  }
  std::uint64_t fillType() const override { return 2; }
  std::shared_ptr<PVSpecialFill> specialFill() const override { return fill_; }

protected:
  friend class PVGraphic;
  GradientRectGraphic() = default;

private:
  std::shared_ptr<PVGradientFill> fill_;
};

std::shared_ptr<PVGradientFill> gradient(std::uint64_t type)
{
  auto fill = PVGradientFill::blackAndWhiteGradientWithColorSpace(platform::ColorSpace::genericRGB());
  fill->setGradientType(type);
  return fill;
}

}  // namespace

TEST_F(ToolContextTest, PickFilterComparesPlainColoursAndGradientValues)
{
  const Color red = Color::deviceRGB(1, 0, 0);
  const Color blue = Color::deviceRGB(0, 0, 1);
  auto redFillBlueStroke = TestRectGraphic::make({0, 0, 10, 10});
  redFillBlueStroke->setFill(std::optional<Color>(red));
  redFillBlueStroke->setStrokeColor(blue);
  auto unfilled = TestRectGraphic::make({0, 0, 10, 10});
  // An empty optional leaves no fill colour at all, so even the red filter finds nothing to match.
  unfilled->setFill(std::optional<Color>());
  unfilled->setStrokeColor(blue);
  auto axial = GradientRectGraphic::make(gradient(PVGradientFill::kAxial));
  auto radial = GradientRectGraphic::make(gradient(PVGradientFill::kRadial));
  // Equal values in another object and another place count as the same gradient.
  auto axialFilter = gradient(PVGradientFill::kAxial);
  // The shift gives the filter a transform that the axial graphic's gradient lacks, so the
  // matching rows would fail if placement entered the comparison.
  axialFilter->xformMe(platform::AffineTransform::translation(40, 40));
  // Built from the same red that passes as a plain colour, so its row shows that the kind of value
  // decides, not the shade.
  auto colorwayRed = PVColor::create(red, nullptr);

  // Filter type 0 looks at the fill, 1 at the stroke and 2 at either; 5 is none of these and
  // passes nothing.
  struct Case {
    const char* name;
    std::uint64_t filterType;
    PVToolContext::FilterPickValue filter;
    std::shared_ptr<PVGraphic> graphic;
    bool passes;
  };
  const Case cases[] = {
      {"fill equal", 0, red, redFillBlueStroke, true},
      {"fill differs", 0, blue, redFillBlueStroke, false},
      {"no fill colour", 0, red, unfilled, false},
      {"stroke equal", 1, blue, redFillBlueStroke, true},
      {"stroke: the fill does not count", 1, red, redFillBlueStroke, false},
      {"stroke: a gradient never passes", 1, axialFilter, axial, false},
      {"fill or stroke: stroke", 2, blue, redFillBlueStroke, true},
      {"fill or stroke: fill", 2, red, redFillBlueStroke, true},
      {"fill or stroke: neither", 2, Color::deviceRGB(0, 1, 0), redFillBlueStroke, false},
      {"fill: same gradient values", 0, axialFilter, axial, true},
      {"fill: other gradient type", 0, axialFilter, radial, false},
      {"fill: gradient against a flat fill", 0, axialFilter, redFillBlueStroke, false},
      {"fill or stroke: same gradient values", 2, axialFilter, axial, true},
      {"a colorway colour is no plain colour", 0, colorwayRed, redFillBlueStroke, false},
      {"unknown filter type", 5, red, redFillBlueStroke, false},
  };
  auto context = makeContext();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context->setPickFilteringOn(false);
    context->setFilterByColorType(c.filterType);
    context->setFilterPickColor(c.filter);
    EXPECT_TRUE(context->filterGraphicByColor(*c.graphic)) << "filtering off lets everything through";
    context->setPickFilteringOn(true);
    EXPECT_EQ(context->filterGraphicByColor(*c.graphic), c.passes);
  }
}
