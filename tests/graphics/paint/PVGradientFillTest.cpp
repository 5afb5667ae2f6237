/*
 * Checks a gradient fill from its colour function through editing and copying to the pixels it
 * draws. Expected colours come from formulas worked out in the tests or from a second fill built
 * with the same stops. Evaluation is exercised both directly and through the shading that drawing
 * uses, since that shading remembers a band between samples and must still follow later edits. The
 * colorway tests create a CurrentTable before the fill, then change table entries and expect the
 * fill's next evaluation to show it. Drawing tests read back rows of RGBA bytes, stored from the
 * top down.
 */
#include "graphics/paint/PVGradientFill.h"

#include "graphics/paint/PVColorwayManager.h"

#include "platform/drawing/ImageContext.h"
#include "platform/runtime/NotificationCenter.h"

#include "graphics/fixtures/GradientFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using platform::Color;
using platform::ColorSpace;
using platform::Point;
using platform::Rect;

namespace {

const Color black = rgb(0, 0, 0), white = rgb(1, 1, 1), red = rgb(1, 0, 0), green = rgb(0, 1, 0),
            blue = rgb(0, 0, 1);

// Room for three colour components and alpha last, so this suits RGB fills. A CMYK fill needs five
// values and its test brings its own array.
std::array<double, 4> evaluate(const PVGradientFill& fill, double t)
{
  std::array<double, 4> out{};
  fill.evaluateGradientFunction(t, out);
  return out;
}

// About 2.409, the power that turns 0.75 into 0.5. Fraction 0.25 shares it because its band is
// measured from the far end, where a quarter in is 0.75 away.
const double kLn = std::log(0.5) / std::log(0.75);  // the exponent of fractions 0.25 and 0.75

// --- Evaluation -----------------------------------------------------------------------

struct EvaluationCase {
  std::string name;
  std::vector<StopSpec> stops;
  std::vector<double> samples;   // evaluated in this order; the last is checked
  std::array<double, 4> expected;
};

TEST(PVGradientFillEvaluation, MatchesTheBandsAndTheirExponents)
{
  // One billionth past the stop moves the upper band by 2e-9, far below the tolerance of 1e-6. The
  // expected colour is therefore still red, although another band computes it.
  const double justAbove = 0.5 + 1e-9;
  // Worked values: with fraction 0.25, halfway in gives 1 - 0.5 to the power 2.409, about 0.81.
  // With stops at 0.6 and 1, t 0.9 is 0.75 of the way from green to white, hence (0.75, 1, 0.75).
  // At a zero-width step, t on the step shows the colour below it and the slightest increase shows
  // the one above. Cases with several samples make the remembered band wrong for the next sample,
  // forwards and backwards.
  const std::vector<EvaluationCase> cases = {
      {"linear two-stop blend", {{0, 0.5, black}, {1, 0.5, white}}, {0.25}, {0.25, 0.25, 0.25, 1}},
      {"fraction 0.25: equal mix a quarter in",
       {{0, 0.5, black}, {1, 0.25, white}},
       {0.25},
       {0.5, 0.5, 0.5, 1}},
      {"fraction 0.75: equal mix three quarters in",
       {{0, 0.5, black}, {1, 0.75, white}},
       {0.75},
       {0.5, 0.5, 0.5, 1}},
      {"fraction 0.25 elsewhere in the band",
       {{0, 0.5, black}, {1, 0.25, white}},
       {0.5},
       {1 - std::pow(0.5, kLn), 1 - std::pow(0.5, kLn), 1 - std::pow(0.5, kLn), 1}},
      {"t on an inner stop belongs to the band below it",
       {{0, 0.5, black}, {0.5, 0.5, red}, {1, 0.5, white}},
       {0.5},
       {1, 0, 0, 1}},
      {"just above an inner stop: the band above it",
       {{0, 0.5, black}, {0.5, 0.5, red}, {1, 0.5, white}},
       {justAbove},
       {1, 0, 0, 1}},
      {"second band", {{0, 0.5, black}, {0.5, 0.5, red}, {1, 0.5, white}}, {0.75}, {1, 0.5, 0.5, 1}},
      {"a jump over a band finds the band of the last stop",
       {{0, 0.5, black}, {0.4, 0.5, red}, {0.6, 0.5, green}, {1, 0.5, white}},
       {0.0, 0.1, 0.9},
       {0.75, 1, 0.75, 1}},
      {"going back finds the earlier band",
       {{0, 0.5, black}, {0.4, 0.5, red}, {0.6, 0.5, green}, {1, 0.5, white}},
       {0.9, 0.2},
       {0.5, 0, 0, 1}},
      {"alpha is interpolated last", {{0, 0.5, rgb(0, 0, 0, 0)}, {1, 0.5, black}}, {0.5}, {0, 0, 0, 0.5}},
      // Degenerate gradients.
      {"zero-width band: the upper colour at the step",
       {{0, 0.5, black}, {0.5, 0.5, red}, {0.5, 0.5, green}, {1, 0.5, white}},
       {0.5},
       {1, 0, 0, 1}},
      {"zero-width band: the colour after the step",
       {{0, 0.5, black}, {0.5, 0.5, red}, {0.5, 0.5, green}, {1, 0.5, white}},
       {0.5 + 1e-12},
       {0, 1, 0, 1}},
      {"zero-width first band", {{0, 0.5, black}, {0, 0.5, red}, {1, 0.5, white}}, {0}, {1, 0, 0, 1}},
      {"before the first stop the first colour extends",
       {{0.2, 0.5, red}, {0.8, 0.5, blue}},
       {0.1},
       {1, 0, 0, 1}},
      {"after the last stop the last colour extends", {{0.2, 0.5, red}, {0.8, 0.5, blue}}, {0.9}, {0, 0, 1, 1}},
      {"one stop is flat", {{0.5, 0.5, red}}, {0.9}, {1, 0, 0, 1}},
      {"no stop is opaque black", {}, {0.3}, {0, 0, 0, 1}},
      {"t outside 0 to 1 is clipped", {{0, 0.5, black}, {1, 0.5, white}}, {7}, {1, 1, 1, 1}},
      {"a NaN t reads as 0", {{0, 0.5, red}, {1, 0.5, white}}, {std::nan("")}, {1, 0, 0, 1}},
      {"fraction 0 is clamped, not divided by", {{0, 0.5, black}, {1, 0, white}}, {0.5}, {1, 1, 1, 1}},
      {"fraction 1 is clamped, not divided by", {{0, 0.5, black}, {1, 1, white}}, {0.5}, {0, 0, 0, 1}},
      {"stops read out of order are sorted",
       {{1, 0.5, white}, {0, 0.5, black}, {0.5, 0.5, red}},
       {0.25},
       {0.5, 0, 0, 1}},
  };
  for (const EvaluationCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<PVGradientFill> fill = gradientWithStops(c.stops);
    // One shading samples them all, as drawing does: it keeps the band it
    // found from one sample to the next.
    const platform::Shading shading = fill->shading();
    std::array<double, 4> out{};
    for (double t : c.samples)
      shading.function(t, out);
    // The result after the whole sequence must equal a direct evaluation bit for bit, so the
    // remembered band can save work but not change a value.
    EXPECT_EQ(out, evaluate(*fill, c.samples.back()));
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_FALSE(std::isnan(out[i]));
      EXPECT_NEAR(out[i], c.expected[i], 1e-6) << "component " << i;
    }
  }
}

TEST(PVGradientFillEvaluation, AKeptShadingFollowsItsFillsChanges)
{
  // A shading kept by a recording samples the fill as it is now, even in
  // the band it used before the change.
  std::shared_ptr<PVGradientFill> fill = gradientWithStops({{0, 0.5, black}, {0.5, 0.5, red}, {1, 0.5, white}});
  const platform::Shading shading = fill->shading();
  std::array<double, 4> out{};
  // This first sample settles the shading in the band from 0.5 to 1, so the edits below meet a
  // band already remembered.
  shading.function(0.75, out);
  fill->setEqualMixFractionForEndColor(0.25);
  shading.function(0.75, out);
  EXPECT_EQ(out, evaluate(*fill, 0.75));
  // Moving the inner stop to 0.9 puts t 0.75 into the lower band, at 0.75 / 0.9 = 0.83 of the way
  // from black to red. A shading still using the upper band would give the wrong colour.
  fill->setTValue(0.9, *fill->gradientColors()[1]);
  shading.function(0.75, out);
  EXPECT_EQ(out, evaluate(*fill, 0.75));
}

TEST(PVGradientFillEvaluation, ExponentFollowsTheEqualMixFraction)
{
  // Fractions below one half use 1 - fraction in the logarithm, so the exponent stays at 1 or
  // above. Thus 0.25 and 0.75 agree, and 0.13 uses ln 0.87, which gives about 4.98.
  const std::vector<std::pair<double, double>> cases = {
      {0.5, 1}, {0.25, kLn}, {0.75, kLn}, {0.13, std::log(0.5) / std::log(0.87)}};
  for (const auto& [fraction, exponent] : cases) {
    PVGradientColor stop(black, 1, fraction, true);
    EXPECT_NEAR(stop.interpolationExponent(), exponent, 1e-12) << fraction;
  }
  EXPECT_NEAR(kLn, 2.409, 1e-3);
  // A fraction of exactly 0 would divide by ln 1, which is 0. The stop stores a slightly larger
  // fraction instead, which keeps the exponent finite.
  PVGradientColor clamped(black, 1, 0, true);
  EXPECT_GT(clamped.equalMixFraction(), 0);
  EXPECT_TRUE(std::isfinite(clamped.interpolationExponent()));
}

// --- Points, fitting and comparison --------------------------------------------------------

TEST(PVGradientFillGeometry, FittingAndTransforms)
{
  PVGradientFill radial(black, white, {0, 0}, {0, 72}, PVGradientFill::kRadial, ColorSpace::genericRGB(), true);
  // The circle is centred in the rect and reaches its corner: centre (50, 25), end (100, 50),
  // radius hypot(50, 25), about 55.9. The rect is covered completely.
  radial.setStartAndEndPointsFromRect(Rect(0, 0, 100, 50));
  EXPECT_EQ(radial.rawStartPoint(), (Point{50, 25}));
  EXPECT_EQ(radial.rawEndPoint(), (Point{100, 50}));
  EXPECT_EQ(radial.shading().kind, platform::Shading::Kind::Radial);
  EXPECT_DOUBLE_EQ(radial.shading().startRadius, 0);
  EXPECT_DOUBLE_EQ(radial.shading().endRadius, std::hypot(50, 25));

  // A rect this narrow is ignored, and the points from the previous fit stay.
  radial.setStartAndEndPointsFromRect(Rect(0, 0, 0.0005, 50), 1.0);
  EXPECT_EQ(radial.rawStartPoint(), (Point{50, 25}));

  // Axial fitting keeps the direction of the stored points.
  PVGradientFill axial(black, white, {0, 0}, {0, 72}, PVGradientFill::kAxial, ColorSpace::genericRGB(), true);
  // The rect's centre is (30, 20) and the stored direction is straight up, so the line runs from y
  // 10 to y 30. The old length of 72 does not matter.
  axial.setStartAndEndPointsFromRect(Rect(10, 10, 40, 20));
  EXPECT_NEAR(axial.rawStartPoint().x, 30, 1e-9);
  EXPECT_NEAR(axial.rawStartPoint().y, 10, 1e-9);
  EXPECT_NEAR(axial.rawEndPoint().y, 30, 1e-9);

  // A transform is kept beside the stored points. They stay as they are, and startPoint applies
  // the shift when asked.
  axial.xformMe(platform::AffineTransform::translation(10, 0));
  EXPECT_NEAR(axial.startPoint().x, axial.rawStartPoint().x + 10, 1e-12);
  EXPECT_EQ(axial.rawStartPoint().x, 30);
  // Points set in the graphic's coordinates are stored in the fill's own.
  axial.setEndPoint({50, 50});
  // Setting goes through the inverse of the transform, 50 - 10 = 40, and reading applies it again
  // to give back 50.
  EXPECT_EQ(axial.rawEndPoint(), (Point{40, 50}));
  EXPECT_EQ(axial.endPoint(), (Point{50, 50}));
}

TEST(PVGradientFillGeometry, SameValues)
{
  auto make = [](std::uint64_t type, Point end, double innerT, double fraction) {
    auto fill = gradientWithStops({{0, 0.5, black}, {innerT, fraction, red}, {1, 0.5, white}}, type);
    fill->setStartPoint({0, 0});
    fill->setEndPoint(end);
    return fill;
  };
  // The end point lies just above the negative x axis, where the angle is close to plus pi. With y
  // at -1e-12 it is close to minus pi, so the plain difference of the two angles is almost a full
  // turn although the directions agree.
  const auto base = make(PVGradientFill::kAxial, {-1, 1e-12}, 0.5, 0.5);
  struct Case {
    std::string name;
    std::shared_ptr<PVGradientFill> other;
    bool same;
  };
  // A shift of t by 0.005 still counts as equal and one of 0.02 does not. Each unequal case
  // changes one property, so a failure points at that comparison.
  const std::vector<Case> cases = {
      {"equal", make(PVGradientFill::kAxial, {-1, 1e-12}, 0.5, 0.5), true},
      {"a direction a full turn around", make(PVGradientFill::kAxial, {-1, -1e-12}, 0.5, 0.5), true},
      {"t within 0.01", make(PVGradientFill::kAxial, {-1, 0}, 0.505, 0.5), true},
      {"t differs by 0.02", make(PVGradientFill::kAxial, {-1, 0}, 0.52, 0.5), false},
      {"fraction differs by 0.02", make(PVGradientFill::kAxial, {-1, 0}, 0.5, 0.52), false},
      {"another direction", make(PVGradientFill::kAxial, {0, 1}, 0.5, 0.5), false},
      {"another type", make(PVGradientFill::kRadial, {-1, 0}, 0.5, 0.5), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(base->hasSameValuesAs(*c.other), c.same) << c.name;

  // Radial gradients compare no geometry.
  const auto radial = make(PVGradientFill::kRadial, {5, 7}, 0.5, 0.5);
  // Centre-to-end distance and direction both differ here, yet the fills count as equal. The next
  // check shows that the stops are still compared.
  EXPECT_TRUE(radial->hasSameValuesAs(*make(PVGradientFill::kRadial, {-30, 2}, 0.5, 0.5)));
  EXPECT_FALSE(radial->hasSameValuesAs(*make(PVGradientFill::kRadial, {-30, 2}, 0.52, 0.5)));
}

TEST(PVGradientFillStops, EditingKeepsTheStopsSortedAndTheShadingCurrent)
{
  auto fill = PVGradientFill::blackAndWhiteGradientWithColorSpace(ColorSpace::genericRGB());
  EXPECT_EQ(fill->gradientType(), PVGradientFill::kAxial);
  EXPECT_TRUE(fill->isNonColorway());
  EXPECT_EQ(fill->rawEndPoint(), (Point{0, 72}));
  EXPECT_EQ(evaluate(*fill, 0.5), (std::array<double, 4>{0.5, 0.5, 0.5, 1}));

  // Made in the calibrated space on purpose, so that adding it to a generic RGB fill has something
  // to convert.
  auto first = std::make_shared<PVGradientColor>(Color::calibratedRGB(1, 0, 0), 0.25, 0.5, true);
  auto second = std::make_shared<PVGradientColor>(green, 0.75, 0.5, true);
  // The stop at 0.75 goes in before the one at 0.25, so the right order can come only from
  // sorting.
  fill->addGradientColor(second);
  fill->addGradientColor(first);
  ASSERT_EQ(fill->gradientColors().size(), 4u);
  // The fill keeps the caller's own object. The conversion is therefore visible through first as
  // well.
  EXPECT_EQ(fill->gradientColors()[1], first);
  // Added colours are converted into the fill's space.
  EXPECT_TRUE(platform::sameColorSpace(first->nsColor().colorSpace(), ColorSpace::genericRGB()));
  EXPECT_NEAR(evaluate(*fill, 0.25)[0], 1, 1e-6);

  // From 0.25 to 0.9 the stop passes its neighbour at 0.75, and the two swap indexes. Index 2 in
  // the calls below means this stop in its new place.
  fill->setTValue(0.9, *first);
  EXPECT_EQ(fill->gradientColors()[1], second);
  EXPECT_EQ(fill->gradientColors()[2], first);
  fill->setColor(blue, 2);
  EXPECT_NEAR(evaluate(*fill, 0.9)[2], 1, 1e-6);
  EXPECT_EQ(fill->colorForIndex(2), blue);
  // Four stops have indexes 0 to 3; an index past the end gives no value.
  EXPECT_FALSE(fill->colorForIndex(4).has_value());
  fill->setEqualMixFractionForEndColor(0.25);
  EXPECT_DOUBLE_EQ(fill->equalMixFractionForEndColor(), 0.25);

  fill->removeGradientColor(*first);
  fill->removeGradientColor(*second);
  ASSERT_EQ(fill->gradientColors().size(), 2u);
  // Black and white are left, and the end still has fraction 0.25. At t 0.25 the formula gives 1 -
  // 0.5 = 0.5, where a linear blend would give 0.25.
  EXPECT_NEAR(evaluate(*fill, 0.25)[2], 1 - std::pow(0.75, kLn), 1e-6);
  EXPECT_FALSE(fill->hasTransparency());
  fill->setStartColor(rgb(0, 0, 0, 0.5));
  EXPECT_TRUE(fill->hasTransparency());
}

TEST(PVGradientFillStops, MatchingToAnotherSpaceConvertsEveryStop)
{
  PVGradientFill fill(red, blue, {0, 0}, {0, 72}, PVGradientFill::kAxial, ColorSpace::genericRGB(), true);
  std::shared_ptr<PVSpecialFill> copy = fill.copyMeWithColorSpace(ColorSpace::genericCMYK());
  // A cast to a reference throws if the copy is of another class, so the test cannot go on with a
  // null pointer.
  auto& cmyk = dynamic_cast<PVGradientFill&>(*copy);
  // Four inks and alpha, against three colours and alpha in the original, which must keep its own
  // space.
  EXPECT_EQ(cmyk.numComponents(), 5);
  for (const auto& stop : cmyk.gradientColors())
    EXPECT_EQ(stop->nsColor().colorSpaceModel(), platform::ColorSpaceModel::CMYK);
  EXPECT_EQ(fill.numComponents(), 4);
  std::array<double, 5> out{};
  cmyk.evaluateGradientFunction(0, out);
  EXPECT_EQ(out[4], 1);
}

TEST(PVGradientFillStops, ACopyEvaluatesItsOwnStopsAndEditsApart)
{
  auto fill = gradientWithStops({{0, 0.5, black}, {0.4, 0.25, red}, {1, 0.5, white}}, PVGradientFill::kAxial);
  ASSERT_TRUE(fill->isNonColorway());
  const PVGradientFill copy(*fill);
  // The samples cover both ends, the inner stop itself and a point inside each band, one of them
  // bent by fraction 0.25.
  for (double t : {0.0, 0.2, 0.4, 0.7, 1.0})
    EXPECT_EQ(evaluate(copy, t), evaluate(*fill, t)) << t;

  // A batch of colour changes leaves the components behind until its end:
  // a copy made meanwhile shows the stops as they are.
  fill->setColorWithNoReset(blue, *fill->gradientColors()[1]);
  // The fill's evaluated components still hold red at this moment. The copy has to build its own
  // from the stops, or it would show the old colour.
  const PVGradientFill midBatch(*fill);
  EXPECT_NEAR(evaluate(midBatch, 0.4)[2], 1, 1e-6);
  EXPECT_NEAR(evaluate(midBatch, 0.4)[0], 0, 1e-6);

  // Editing the copy leaves the original and its colours as they were.
  PVGradientFill edited(copy);
  // At 0.8 the stop is still between its neighbours at 0 and 1, so index 1 in the next call means
  // the same stop.
  edited.setTValue(0.8, *edited.gradientColors()[1]);
  edited.setColor(green, 1);
  EXPECT_DOUBLE_EQ(copy.gradientColors()[1]->tValue(), 0.4);
  EXPECT_EQ(copy.colorForIndex(1), red);
  // A fresh copy is evaluated from the stops as they now stand, so the comparison would reveal
  // components of the first copy changed by the edit.
  EXPECT_EQ(evaluate(copy, 0.4), evaluate(PVGradientFill(copy), 0.4));
  EXPECT_NEAR(evaluate(edited, 0.8)[1], 1, 1e-6);
}

TEST(PVGradientFillStops, CopiesOfCopiesReadAsTheOriginalAndEachEditStaysInItsOwnCopy)
{
  const std::vector<StopSpec> stops{{0, 0.5, black}, {0.4, 0.25, red}, {1, 0.5, white}};
  const auto original = gradientWithStops(stops, PVGradientFill::kAxial);
  // Edits made through calls that take no stop from the caller, and
  // through one that does.
  struct Case {
    const char* name;
    std::function<void(PVGradientFill&)> edit;
  };
  // Each edit is applied both to the middle copy and to a separately built fill. Device RGB in the
  // last one keeps four components, so the evaluation helper still fits.
  const Case cases[] = {
      {"recolour by index", [](PVGradientFill& f) { f.setColor(green, 1); }},
      {"recolour the end", [](PVGradientFill& f) { f.setEndColor(blue); }},
      {"end mix fraction", [](PVGradientFill& f) { f.setEqualMixFractionForEndColor(0.8); }},
      {"add a stop", [](PVGradientFill& f) { f.addGradientColor(std::make_shared<PVGradientColor>(blue, 0.7, 0.5, true)); }},
      {"move a stop", [](PVGradientFill& f) { f.setTValue(0.8, *f.gradientColors()[1]); }},
      {"match to another space", [](PVGradientFill& f) { f.matchToColorSpace(ColorSpace::deviceRGB()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PVGradientFill first(*original);
    // The edited fill is both a copy and the source of another copy, so a change could leak in
    // either direction.
    PVGradientFill middle(first);
    const PVGradientFill last(middle);
    c.edit(middle);
    // The same edit on a fill with stops of its own from the start.
    const auto expected = gradientWithStops(stops, PVGradientFill::kAxial);
    c.edit(*expected);
    for (double t : {0.0, 0.3, 0.5, 0.75, 0.9, 1.0}) {
      EXPECT_EQ(evaluate(middle, t), evaluate(*expected, t)) << t;
      EXPECT_EQ(evaluate(first, t), evaluate(*original, t)) << t;
      EXPECT_EQ(evaluate(last, t), evaluate(*original, t)) << t;
    }
    EXPECT_EQ(middle.propertyListRepresentation(), expected->propertyListRepresentation());
    for (const PVGradientFill* untouched : {&first, &last}) {
      EXPECT_EQ(untouched->propertyListRepresentation(), original->propertyListRepresentation());
      // Checked before index 1 is used. It also catches an added stop that leaked into another
      // copy, which would make the count 4.
      ASSERT_EQ(untouched->gradientColors().size(), 3u);
      EXPECT_DOUBLE_EQ(untouched->gradientColors()[1]->tValue(), 0.4);
      EXPECT_EQ(untouched->colorForIndex(1), red);
    }
  }
}

// --- Colorways ------------------------------------------------------------------------------

TEST(PVGradientFillColorways, DeletingAndUndeletingRestoresTheTableIndexes)
{
  CurrentTable current;
  PVColorwayManager& table = *current.table;
  auto before = table.pvColorForNSColor(green);
  // The test counts as a user of this entry and of the white one below, which keeps both in the
  // table while the fill comes and goes around them.
  before->incrementRef();
  auto fill = std::make_unique<PVGradientFill>(red, blue, Point{0, 0}, Point{0, 72}, PVGradientFill::kAxial,
                                               ColorSpace::genericRGB(), false);
  auto after = table.pvColorForNSColor(white);
  after->incrementRef();
  const auto redEntry = fill->gradientColors()[0]->color().pvColor();
  const auto blueEntry = fill->gradientColors()[1]->color().pvColor();
  ASSERT_TRUE(redEntry && blueEntry);
  EXPECT_EQ(redEntry->indexForPVColor(), 1);
  EXPECT_EQ(blueEntry->indexForPVColor(), 2);

  // The two entries leave and white moves down from 3 to 1. The pointers held by the test keep the
  // objects alive but do not count as uses.
  fill->releaseResources();  // the graphic is deleted
  EXPECT_EQ(table.numColorsInColorway(), 2);
  EXPECT_EQ(redEntry->indexForPVColor(), PVColorwayManager::kNotFound);
  EXPECT_EQ(after->indexForPVColor(), 1);

  // The entries return to their old places between green and white instead of going to the end, so
  // indexes noted before the deletion are right again.
  fill->reacquireResources();  // undo
  EXPECT_EQ(redEntry->indexForPVColor(), 1);
  EXPECT_EQ(blueEntry->indexForPVColor(), 2);
  EXPECT_EQ(after->indexForPVColor(), 3);

  fill.reset();  // the last user goes: the colours leave the table
  EXPECT_EQ(table.numColorsInColorway(), 2);
}

TEST(PVGradientFillColorways, EditedTableColoursAndColorwaySwitchesRecolourTheNextDrawing)
{
  CurrentTable current;
  PVGradientFill fill(red, blue, {0, 0}, {100, 0}, PVGradientFill::kAxial, ColorSpace::genericRGB(), false);
  const auto start = fill.gradientColors()[0]->color().pvColor();
  ASSERT_TRUE(start);

  // The entry's colour for colorway 0 is changed, and the notification is posted with the entry as
  // its object. The fill must then evaluate to the new colour without being told directly.
  start->changeNSColor(green, 0);
  platform::NotificationCenter::defaultCenter().post(PVColorwayColorChanged, start.get());
  EXPECT_EQ(evaluate(fill, 0), (std::array<double, 4>{0, 1, 0, 1}));

  auto image = platform::ImageContext::create({100, 4});
  fill.drawMe(*image, PVDrawOptions{});
  const auto rows = image->rgbaRows();
  // The first pixel's centre is at 0.5 of 100 points, so half a percent of blue is already mixed
  // in: green is 255 * 0.995, about 254, inside the tolerance of 4.
  EXPECT_NEAR(rows[1], 255, 4);  // green at the start
  EXPECT_NEAR(rows[0], 0, 4);

  start->changeNSColor(white, 1);
  start->setColorway(0);
  // The entry is first set to colorway 0, so white can appear only if switching the table reaches
  // the entry. No notification is posted by the test for this step.
  current.table->setCurrentColorway(1);
  EXPECT_EQ(evaluate(fill, 0), (std::array<double, 4>{1, 1, 1, 1}));

  // A stop given a new colour follows that colour's edits too.
  current.table->setCurrentColorway(0);
  fill.setColor(black, *fill.gradientColors()[1]);
  // Fetched after setColor, because the stop now uses another entry than the blue one it started
  // with.
  const auto end = fill.gradientColors()[1]->color().pvColor();
  end->changeNSColor(red, 0);
  platform::NotificationCenter::defaultCenter().post(PVColorwayColorChanged, end.get());
  EXPECT_EQ(evaluate(fill, 1), (std::array<double, 4>{1, 0, 0, 1}));
}

TEST(PVGradientFillColorways, CopiesShareTableColoursOnlyWithinTheirTable)
{
  CurrentTable current;
  const LookalikeColors colors(*current.table);
  const std::shared_ptr<PVColor> held = colors.held;

  PVGradientFill fill(black, white, {0, 0}, {0, 72}, PVGradientFill::kAxial, ColorSpace::genericRGB(), false);
  fill.setColorWithNoReset(green, *fill.gradientColors()[0]);
  // Built from the table entry itself rather than from a colour. The stop must keep this very
  // entry after being added.
  auto stop = std::make_shared<PVGradientColor>(*held, 0.5, 0.5);
  fill.addGradientColor(stop);
  EXPECT_EQ(fill.gradientColors()[1]->color().pvColor(), held);
  // Taken as a baseline, so the check on the copy does not depend on how many uses the fixture and
  // the first fill already hold.
  const std::int64_t refs = held->numRefs();

  auto copy = std::dynamic_pointer_cast<PVGradientFill>(fill.copyMe());
  EXPECT_EQ(copy->gradientColors()[1]->color().pvColor(), held);
  EXPECT_EQ(held->numRefs(), refs + 1);
  EXPECT_TRUE(copy->hasSameValuesAs(fill));

  // Into another table the colours are found there by value.
  auto other = std::make_shared<PVColorwayManager>();
  current.hub().setCurrentColorwayManager(other);
  auto moved = std::dynamic_pointer_cast<PVGradientFill>(fill.copyMe());
  EXPECT_EQ(moved->gradientColors()[1]->color().pvColor()->owner(), other.get());
  // Green, the held colour and white each get one entry in the second table, while the original
  // fill stays with the first.
  EXPECT_EQ(other->numColorsInColorway(), 3);
  // Both copies are dropped before the first table becomes current again, which leaves the hub as
  // the fixture set it up.
  moved.reset();
  copy.reset();
  current.hub().setCurrentColorwayManager(current.table);
}

TEST(PVGradientFillColorways, ConvertingToNonColorwayLetsTheColoursGo)
{
  CurrentTable current;
  PVGradientFill fill(red, blue, {0, 0}, {0, 72}, PVGradientFill::kAxial, ColorSpace::genericRGB(), false);
  EXPECT_EQ(current.table->numColorsInColorway(), 2);
  // The stops take their colours over as plain values and give up their table entries. That is why
  // the start colour can still be read while the table is empty.
  fill.convertToNonColorway();
  EXPECT_TRUE(fill.isNonColorway());
  EXPECT_EQ(current.table->numColorsInColorway(), 0);
  EXPECT_EQ(fill.startColor(), red);

  fill.convertToColorwayWithColorwayManager(*current.table);
  EXPECT_EQ(current.table->numColorsInColorway(), 2);
  const auto start = fill.gradientColors()[0]->color().pvColor();
  // After converting back, an edit of the entry must reach the fill again. The green component
  // goes from 0 to 1, as the start was red.
  start->changeNSColor(green, 0);
  platform::NotificationCenter::defaultCenter().post(PVColorwayColorChanged, start.get());
  EXPECT_EQ(evaluate(fill, 0)[1], 1);
}

// --- Drawing --------------------------------------------------------------------------------

struct PixelCase {
  std::string name;
  std::uint64_t type;
  double endFraction;
  std::function<double(double x, double y)> expectedGrey;  // at a pixel centre
};

// Black to white over 100 points on a 100 × 100 image at scale 1: every
// pixel against the value worked out here from the geometry alone.
TEST(PVGradientFillDrawing, ScreenDrawingMatchesTheReferencePicture)
{
  // The bent case reaches grey 0.5 at x = 25, since 0.75 to the power kLn is 0.5. In the radial
  // case the corners lie about 70 from the centre, beyond the radius of 50, so the distance is
  // capped at 1 and the end colour extends.
  const std::vector<PixelCase> cases = {
      {"axial, linear", PVGradientFill::kAxial, 0.5, [](double x, double) { return x / 100; }},
      {"axial, bent towards the start", PVGradientFill::kAxial, 0.25,
       [](double x, double) { return 1 - std::pow(1 - x / 100, kLn); }},
      {"radial", PVGradientFill::kRadial, 0.5,
       [](double x, double y) { return std::min(1.0, std::hypot(x - 50, y - 50) / 50); }},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto fill = gradientWithStops({{0, 0.5, black}, {1, c.endFraction, white}}, c.type);
    if (c.type == PVGradientFill::kRadial) {
      fill->setStartPoint({50, 50});
      fill->setEndPoint({100, 50});
    }
    auto image = platform::ImageContext::create({100, 100});
    fill->drawMe(*image, PVDrawOptions{});
    const auto rows = image->rgbaRows();
    int worst = 0;
    for (int row = 0; row < 100; ++row) {
      for (int column = 0; column < 100; ++column) {
        // Samples are taken at pixel centres. Rows count down while y counts up, so row 0 is y
        // 99.5 and row 99 is y 0.5.
        const double expected = 255 * c.expectedGrey(column + 0.5, 99 - row + 0.5);
        const std::size_t at = (static_cast<std::size_t>(row) * 100 + column) * 4;
        for (int i = 0; i < 3; ++i)
          worst = std::max(worst, static_cast<int>(std::lround(std::fabs(rows[at + i] - expected))));
        // Missing opacity counts as an error like a wrong colour, so an unpainted pixel cannot
        // pass.
        worst = std::max(worst, 255 - rows[at + 3]);
      }
    }
    EXPECT_LE(worst, 3);
  }
}

TEST(PVGradientFillDrawing, ImageForPDFCapsItsSizeAndStillFills)
{
  auto fill = gradientWithStops({{0, 0.5, black}, {1, 0.5, white}});
  auto image = platform::ImageContext::create({100, 10});
  // A billion pixels per point would ask for an impossible image.
  fill->drawMeAsImageInRect(*image, Rect(0, 0, 100, 10), 1e9);
  const auto rows = image->rgbaRows();
  // Near both ends and in the middle: 5 expects 255 * 0.055, about 14. An image capped in size
  // must still be stretched over the whole rect.
  for (int column : {5, 50, 95}) {
    const std::size_t at = static_cast<std::size_t>(5 * 100 + column) * 4;
    EXPECT_NEAR(rows[at], 255 * (column + 0.5) / 100, 4) << column;
    EXPECT_EQ(rows[at + 3], 255);
  }

  // A rect no image can be made of is filled with the shading itself.
  auto wide = platform::ImageContext::create({100, 10});
  // The gradient follows the fill's own points from 0 to 100, not the rect's width. The pixel at
  // column 50 is therefore mid-grey, about 128, even though the rect is far wider.
  fill->drawMeAsImageInRect(*wide, Rect(0, 0, 1e12, 10), 300.0 / 72);
  const auto wideRows = wide->rgbaRows();
  EXPECT_NEAR(wideRows[(5 * 100 + 50) * 4], 128, 4);
  EXPECT_EQ(wideRows[(5 * 100 + 50) * 4 + 3], 255);
}

TEST(PVGradientFillDrawing, AVerticalStripRunsUpItsRectAndLeavesTheFillAsItWas)
{
  auto fill = gradientWithStops({{0, 0.5, black}, {1, 0.5, white}}, PVGradientFill::kRadial);
  fill->setStartPoint({50, 50});
  fill->setEndPoint({100, 50});
  fill->xformMe(platform::AffineTransform::rotationByRadians(1.0));
  // A copy taken before drawing serves as the record of the points. The fill is radial and
  // rotated, so drawing a plain upward strip has to set both aside and bring them back.
  const PVGradientFill before(*fill);
  auto image = platform::ImageContext::create({10, 100});
  fill->drawAsAxialVerticalStripInRect(*image, Rect(0, 0, 10, 100));
  const auto rows = image->rgbaRows();
  for (int row : {2, 50, 97}) {
    const std::size_t at = static_cast<std::size_t>(row * 10 + 5) * 4;
    // Black is at the bottom: row 97 has its centre at y 2.5 and expects about 6, row 2 at y 97.5
    // expects about 249.
    EXPECT_NEAR(rows[at], 255 * (99 - row + 0.5) / 100, 4) << row;
    EXPECT_EQ(rows[at + 3], 255) << row;
  }
  EXPECT_EQ(fill->shading().kind, platform::Shading::Kind::Radial);
  EXPECT_EQ(fill->startPoint(), before.startPoint());
  EXPECT_EQ(fill->endPoint(), before.endPoint());
}

TEST(PVGradientFillDrawing, SwatchShowsTransparencyOverASplit)
{
  // Both stops are fully transparent, so what remains visible is the backing alone. Red leaking
  // from the stops would raise the red byte that the test reads on the black side.
  auto fill = gradientWithStops({{0, 0.5, rgb(1, 0, 0, 0)}, {1, 0.5, rgb(1, 0, 0, 0)}});
  auto image = platform::ImageContext::create({20, 20});
  fill->drawSwatchInRect(*image, Rect(0, 0, 20, 20));
  const auto rows = image->rgbaRows();
  const auto at = [&](int column, int row) { return rows[(static_cast<std::size_t>(row) * 20 + column) * 4]; };
  EXPECT_EQ(at(2, 10), 0);     // upper-left: black
  EXPECT_EQ(at(17, 10), 255);  // lower-right: white
}

}  // namespace
