// A line shown solid under dashes, drawn on a raster without the general
// stroker where the shape allows: the pixels of the two strokes it stands
// for, within antialiasing's rounding, and the stroker itself for any
// other shape.

#include "platform/drawing/ImageContext.h"
#include "platform/drawing/SmoothStrokeRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

const std::vector<double> kDash{4, 4};
// Antialiasing's rounding: exact areas against the stroker's sampling, of
// 8-bit channels, the largest difference of a channel and the mean.
constexpr int kLargestDifference = 16;
constexpr double kMeanDifference = 0.1;

// Light grey, so that both the white and the black strokes show.
std::unique_ptr<ImageContext> canvas(double scale)
{
  auto image = ImageContext::create({80, 60}, scale);
  image->setFillColor(Color::deviceRGB(0.6, 0.6, 0.6));
  image->fillRect({0, 0, 80, 60});
  return image;
}

// The same drawing as two plain strokes.
void strokeTwice(GraphicsContext& context, BezierPath path)
{
  path.setLineDash({}, 0);
  context.setStrokeColor(Color::white());
  context.strokePath(path);
  path.setLineDash(kDash, 0);
  context.setStrokeColor(Color::black());
  context.strokePath(path);
}

struct Difference {
  int largest = 0;
  double mean = 0;
  int changed = 0;
};

Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
  Difference d;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int delta = std::abs(int{a[i]} - int{b[i]});
    d.largest = std::max(d.largest, delta);
    sum += delta;
    d.changed += delta > 0;
  }
  d.mean = sum / static_cast<double>(a.size());
  return d;
}

BezierPath withWidth(BezierPath path, double width, LineCap cap = LineCap::Butt)
{
  path.setLineWidth(width);
  path.setLineCapStyle(cap);
  return path;
}

BezierPath line(Point from, Point to)
{
  BezierPath path;
  path.moveTo(from);
  path.lineTo(to);
  return path;
}

struct Case {
  std::string name;
  BezierPath path;
  double scale;
  AffineTransform turn;
};

TEST(SmoothStroke, GentleOutlinesAndLinesLookAsTheTwoStrokes)
{
  const std::vector<Case> cases{
      {"oval", withWidth(BezierPath::withOvalInRect({10.3, 12.7, 41.2, 30.5}), 1.5), 1, {}},
      {"small circle", withWidth(BezierPath::withOvalInRect({30.2, 20.1, 7, 7}), 1.5), 1, {}},
      {"oval at 2", withWidth(BezierPath::withOvalInRect({5.5, 4.25, 60, 44}), 0.75), 2, {}},
      {"turned oval", withWidth(BezierPath::withOvalInRect({-20, -12, 40, 24}), 1.5), 1,
       [] {
         AffineTransform t = AffineTransform::translation(40.3, 30.6);
         t.rotateByDegrees(33);
         return t;
       }()},
      {"slanted line", withWidth(line({4.2, 6.9}, {71.5, 50.3}), 1.5), 1, {}},
      {"level line", withWidth(line({4.2, 30.5}, {71.5, 30.5}), 1.5), 1, {}},
      {"short line", withWidth(line({20.5, 20.5}, {23, 22}), 1.5), 1, {}},
      // Sharp at their tips, where the inside offsets may fold.
      {"flat oval", withWidth(BezierPath::withOvalInRect({8, 25.4, 60, 6}), 1.5), 1, {}},
      {"tiny circle", withWidth(BezierPath::withOvalInRect({30, 20, 1, 1}), 1.5), 1, {}},
      {"flat oval at 2", withWidth(BezierPath::withOvalInRect({8.1, 25.3, 50, 4}), 0.75), 2, {}},
      {"turned flat oval", withWidth(BezierPath::withOvalInRect({-30, -2, 60, 4}), 1.5), 1,
       [] {
         AffineTransform t = AffineTransform::translation(40.3, 30.6);
         t.rotateByDegrees(-21);
         return t;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(
        SmoothStrokeRaster::of(c.turn.transformBezierPath(c.path), AffineTransform::scaling(c.scale, c.scale), 0.1));
    auto fast = canvas(c.scale);
    auto plain = canvas(c.scale);
    fast->concatTransform(c.turn);
    plain->concatTransform(c.turn);
    fast->strokeDashedOverSolid(c.path, Color::white(), Color::black(), kDash);
    strokeTwice(*plain, c.path);
    const Difference d = compare(fast->rgbaRows(), plain->rgbaRows());
    EXPECT_LE(d.largest, kLargestDifference);
    EXPECT_LE(d.mean, kMeanDifference);
    EXPECT_GT(d.changed, 0) << "the raster draws it";
    EXPECT_EQ(fast->transform(), plain->transform());
  }
}

// Under a clip of whole pixels or not, inside a transparency layer and at
// an alpha, the drawing is still the two strokes'.
TEST(SmoothStroke, ClipsLayersAndAlphaApplyAsToStrokes)
{
  const BezierPath oval = withWidth(BezierPath::withOvalInRect({10.3, 12.7, 41.2, 30.5}), 1.5);
  const std::vector<std::pair<std::string, std::function<void(GraphicsContext&)>>> setups{
      {"whole-pixel clip",
       [](GraphicsContext& c) {
         c.clipToRect({20, 10, 25, 30});
       }},
      {"clip between pixels",
       [](GraphicsContext& c) {
         c.clipToRect({20.4, 10.3, 25.1, 30.6});
       }},
      {"alpha", [](GraphicsContext& c) { c.setAlpha(0.5); }},
      {"layer", [](GraphicsContext& c) { c.beginTransparencyLayer(Rect(0, 0, 80, 60)); }},
  };
  for (const auto& [name, setUp] : setups) {
    SCOPED_TRACE(name);
    auto fast = canvas(1);
    auto plain = canvas(1);
    for (GraphicsContext* context :
         {static_cast<GraphicsContext*>(fast.get()), static_cast<GraphicsContext*>(plain.get())}) {
      context->saveGraphicsState();
      setUp(*context);
    }
    fast->strokeDashedOverSolid(oval, Color::white(), Color::black(), kDash);
    strokeTwice(*plain, oval);
    for (GraphicsContext* context :
         {static_cast<GraphicsContext*>(fast.get()), static_cast<GraphicsContext*>(plain.get())}) {
      if (name == "layer")
        context->endTransparencyLayer();
      context->restoreGraphicsState();
    }
    const Difference d = compare(fast->rgbaRows(), plain->rgbaRows());
    EXPECT_LE(d.largest, kLargestDifference);
    EXPECT_LE(d.mean, kMeanDifference);
  }
}

TEST(SmoothStroke, OtherShapesGoToTheStroker)
{
  BezierPath twoLines = line({10, 10}, {30, 10});
  twoLines.moveTo({10, 20});
  twoLines.lineTo({30, 20});
  BezierPath bent = line({10, 10}, {30, 10});
  bent.lineTo({30, 40});
  // A 24-gon gone round twice turns gently but crosses itself everywhere.
  std::vector<Point> twiceRound;
  for (int i = 0; i < 48; ++i)
    twiceRound.push_back(
        {40 + 20 * std::cos(i * std::numbers::pi / 12), 30 + 20 * std::sin(i * std::numbers::pi / 12)});
  BezierPath twice;
  twice.appendPolygon(twiceRound);
  twice.closePath();
  const std::vector<Case> cases{
      {"twice round", withWidth(twice, 1.5), 1, {}},
      {"box", withWidth(BezierPath::withRect({10.3, 12.7, 41.2, 30.5}), 1.5), 1, {}},
      {"two lines", withWidth(twoLines, 1.5), 1, {}},
      {"bent line", withWidth(bent, 1.5), 1, {}},
      {"round ends", withWidth(line({4.2, 6.9}, {71.5, 50.3}), 1.5, LineCap::Round), 1, {}},
      // So flat that cairo rounds the turn inside a curve at the tips.
      {"flat oval", withWidth(BezierPath::withOvalInRect({8, 25.4, 60, 3}), 1.5), 1, {}},
      {"oval of no height", withWidth(BezierPath::withOvalInRect({8.2, 25.4, 60, 0}), 1.5), 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(SmoothStrokeRaster::of(c.path, AffineTransform::scaling(c.scale, c.scale), 0.1));
    auto fast = canvas(c.scale);
    auto plain = canvas(c.scale);
    fast->strokeDashedOverSolid(c.path, Color::white(), Color::black(), kDash);
    strokeTwice(*plain, c.path);
    EXPECT_EQ(fast->rgbaRows(), plain->rgbaRows());
  }
  // A skewed drawing turns the pen, which the raster does not draw.
  AffineTransform skew(TransformStruct{1, 0, 0.5, 1, 0, 0});
  EXPECT_FALSE(SmoothStrokeRaster::of(withWidth(BezierPath::withOvalInRect({10, 10, 40, 30}), 1.5), skew, 0.1));
}

// A long line's mask is as exact at its far end as a short line's with
// the same end: its edges are worked out in floats, which stay exact to a
// tenth of a level across the widest mask drawn here. A line longer than
// that goes to the stroker.
TEST(SmoothStroke, ALongLineIsExactAtItsFarEnd)
{
  struct Long {
    double length;
    bool drawn;
  };
  const Point slope{1, 0.0173};
  const auto along = [&](double t) { return Point{0.37 + t * slope.x, 5.21 + t * slope.y}; };
  for (const Long c : {Long{900, true}, Long{3900, true}, Long{4200, false}, Long{150000, false}}) {
    SCOPED_TRACE("line of " + std::to_string(c.length));
    const Point end = along(c.length + 0.4861);
    const auto raster = SmoothStrokeRaster::of(withWidth(line(along(0), end), 1.5), {}, 0.1, 1e9);
    ASSERT_EQ(raster.has_value(), c.drawn);
    if (!c.drawn)
      continue;
    const auto shortRaster = SmoothStrokeRaster::of(withWidth(line(along(c.length - 20), end), 1.5), {}, 0.1);
    ASSERT_TRUE(shortRaster);
    const SmoothStrokeRaster::Mask whole = raster->solid();
    const SmoothStrokeRaster::Mask piece = shortRaster->solid();
    const auto alphaAt = [](const SmoothStrokeRaster::Mask& m, int x, int y) {
      x -= m.x0;
      y -= m.y0;
      if (x < 0 || y < 0 || x >= m.width || y >= m.height)
        return 0;
      return int{m.alpha[static_cast<std::size_t>(y) * m.stride + static_cast<std::size_t>(x)]};
    };
    // The last ten pixels along it, where both masks hold the same line.
    int largest = 0;
    int covered = 0;
    for (int y = piece.y0; y < piece.y0 + piece.height; ++y)
      for (int x = piece.x0 + piece.width - 10; x < piece.x0 + piece.width; ++x) {
        largest = std::max(largest, std::abs(alphaAt(whole, x, y) - alphaAt(piece, x, y)));
        covered += alphaAt(piece, x, y) > 0;
      }
    EXPECT_LE(largest, 1);
    EXPECT_GT(covered, 10);
  }
}

// Thousands of ovals, round to flat (a side down to a thousandth of the
// other, or none) and tiny, at fractional places, dashes from a pixel up,
// turned, flipped and scaled views, a backing scale of 2 and tile clips,
// for lines of a highlight's width and of several times it: the raster
// cuts them up as cairo's strokers do and samples them as cairo's scan
// converter does, so that they are the two strokes' pixels within its
// rounding, at the dashes' ends too.
TEST(SmoothStroke, RandomOvalsLookAsTheTwoStrokes)
{
  struct Lines {
    double narrowest, widest;  // on the screen, in pixels
    int ovals;
  };
  for (const Lines lines : {Lines{1, 2, 5000}, Lines{2.5, 4, 1500}, Lines{5, 8, 1500}}) {
    SCOPED_TRACE("lines " + std::to_string(lines.narrowest) + " to " + std::to_string(lines.widest));
    std::mt19937 random(48);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
    const auto logBetween = [&](double lo, double hi) { return std::exp(between(std::log(lo), std::log(hi))); };
    int drawn = 0;
    int sharp = 0;
    int cut = 0;
    double sum = 0;
    std::size_t channels = 0;
    for (int i = 0; i < lines.ovals; ++i) {
      SCOPED_TRACE("oval " + std::to_string(i));
      const double side = logBetween(0.2, 120);
      const double other = i % 13 == 0 ? 0 : side * (i % 4 == 0 ? logBetween(0.3, 1) : logBetween(0.001, 0.3));
      const bool upright = i % 2 == 0;
      const Rect box(between(-20, 70), between(-20, 50), upright ? other : side, upright ? side : other);
      const double scale = i % 5 == 0 ? 2 : 1;
      AffineTransform view;
      if (i % 3 == 0) {
        view = AffineTransform::translation(40, 30);
        view.rotateByDegrees(between(0, 360));
        view.translateBy(-40, -30);
      }
      const double zoom = std::array{1.0, 0.756, 1.7}[i % 3] * (i % 7 == 0 ? -1 : 1);
      view.prependTransform(AffineTransform::scaling(zoom, zoom));
      if (zoom < 0)
        view.prependTransform(AffineTransform::translation(80, 60));
      BezierPath path =
          withWidth(BezierPath::withOvalInRect(box), between(lines.narrowest, lines.widest) / std::abs(zoom));
      const double dash = between(1, 12) / std::abs(zoom);
      const std::vector<double> dashes =
          i % 9 == 0 ? std::vector<double>{dash, between(1, 12), between(1, 12)} : std::vector<double>{dash, dash};
      const Rect clip = i % 4 == 1 ? Rect(std::floor(between(0, 60)), std::floor(between(0, 40)),
                                          std::floor(between(1, 40)), std::floor(between(1, 40)))
                                   : Rect();
      AffineTransform toDevice = AffineTransform::scaling(scale, scale);
      toDevice.prependTransform(view);
      const std::optional<SmoothStrokeRaster> raster = SmoothStrokeRaster::of(path, toDevice, 0.1);
      if (!raster)
        continue;
      ++drawn;
      sharp += other < side * 0.3;
      cut += raster->usesStrokerPieces();
      std::array<std::vector<std::uint8_t>, 2> pixels;
      for (int way = 0; way < 2; ++way) {
        auto image = canvas(scale);
        if (!isEmptyRect(clip))
          image->clipToRect(clip);
        image->concatTransform(view);
        if (way == 0) {
          image->strokeDashedOverSolid(path, Color::white(), Color::black(), dashes);
        } else {
          BezierPath plain = path;
          image->setStrokeColor(Color::white());
          image->strokePath(plain);
          plain.setLineDash(dashes, 0);
          image->setStrokeColor(Color::black());
          image->strokePath(plain);
        }
        pixels[static_cast<std::size_t>(way)] = image->rgbaRows();
      }
      const Difference d = compare(pixels[0], pixels[1]);
      sum += d.mean * static_cast<double>(pixels[0].size());
      channels += pixels[0].size();
      ASSERT_LE(d.largest, kLargestDifference)
          << "oval " << box.origin.x << ", " << box.origin.y << ", " << box.size.width << " x " << box.size.height
          << ", line " << path.lineWidth() << ", dash " << dashes[0] << ", backing " << scale << ", view "
          << view.transformStruct().m11 << " " << view.transformStruct().m12 << " " << view.transformStruct().m21 << " "
          << view.transformStruct().m22 << " " << view.transformStruct().tX << " " << view.transformStruct().tY;
    }
    // Round and flat ovals are drawn here, nearly all cut up as cairo cuts
    // them; cairo rounds the tips of the flattest, and of small ones under
    // a wide line, and those go to its stroker.
    EXPECT_GT(drawn, lines.ovals / 25);
    EXPECT_GT(sharp, lines.ovals / 100);
    EXPECT_GT(cut, drawn * 9 / 10);
    EXPECT_LE(sum / static_cast<double>(channels), kMeanDifference / 10);
  }
}

// Dashes are pieces of the solid stroke: none covers a pixel more than the
// stroke does, where the path closes or where a dash turns a vertex, and
// together they cover their share of it; a dash longer than the outline
// is the whole stroke.
TEST(SmoothStroke, DashesArePiecesOfTheSolidStroke)
{
  const BezierPath oval = withWidth(BezierPath::withOvalInRect({10.3, 12.7, 41.2, 30.5}), 1.5);
  const auto raster = SmoothStrokeRaster::of(oval, {}, 0.1);
  ASSERT_TRUE(raster);
  const SmoothStrokeRaster::Mask solid = raster->solid();
  EXPECT_EQ(raster->dashed(std::vector<double>{1000, 1}).alpha, solid.alpha);

  const SmoothStrokeRaster::Mask dashes = raster->dashed(std::vector<double>{3.3, 2.9});
  ASSERT_EQ(dashes.x0, solid.x0);
  ASSERT_EQ(dashes.y0, solid.y0);
  ASSERT_EQ(dashes.alpha.size(), solid.alpha.size());
  int largestExcess = 0;
  double dashed = 0;
  double whole = 0;
  for (std::size_t i = 0; i < solid.alpha.size(); ++i) {
    largestExcess = std::max(largestExcess, int{dashes.alpha[i]} - int{solid.alpha[i]});
    dashed += dashes.alpha[i];
    whole += solid.alpha[i];
  }
  EXPECT_LE(largestExcess, 1);
  EXPECT_NEAR(dashed / whole, 3.3 / 6.2, 0.03);
}

}  // namespace

// Masks share their working cells on a thread: one comes out the same
// whatever was made before it, and its runs hold every pixel it covers.
TEST(SmoothStroke, MasksDoNotDependOnTheOnesBeforeAndTheirRunsHoldAllTheyCover)
{
  const std::vector<std::pair<std::string, BezierPath>> shapes{
      {"oval", withWidth(BezierPath::withOvalInRect({10.3, 12.7, 41.2, 30.5}), 1.5)},
      {"slanted line", withWidth(line({4.2, 6.9}, {71.5, 50.3}), 1.5)},
      {"small circle", withWidth(BezierPath::withOvalInRect({30.2, 20.1, 7, 7}), 1.5)},
      {"wide oval", withWidth(BezierPath::withOvalInRect({-100.5, 3.2, 400.7, 90.1}), 3)},
      {"flat oval", withWidth(BezierPath::withOvalInRect({8.3, 25.1, 60.2, 6.3}), 1.5)},
      {"tiny circle", withWidth(BezierPath::withOvalInRect({30.2, 20.1, 1, 1}), 1.5)},
  };
  const std::vector<double> dash{3.3, 2.9};
  const auto masksOf = [&](const BezierPath& path) {
    const auto raster = SmoothStrokeRaster::of(path, {}, 0.1);
    EXPECT_TRUE(raster);
    return std::array{raster->solid(), raster->dashed(dash)};
  };
  std::vector<std::array<SmoothStrokeRaster::Mask, 2>> first;
  for (const auto& shape : shapes)
    first.push_back(masksOf(shape.second));
  for (std::size_t i = shapes.size(); i-- > 0;) {
    SCOPED_TRACE(shapes[i].first);
    const auto again = masksOf(shapes[i].second);
    for (std::size_t k = 0; k < 2; ++k) {
      const SmoothStrokeRaster::Mask& mask = first[i][k];
      EXPECT_EQ(again[k].alpha, mask.alpha);
      std::vector<std::uint8_t> inRuns(mask.alpha.size(), 0);
      for (const SmoothStrokeRaster::Mask::Run& run : mask.runs) {
        ASSERT_TRUE(run.row >= 0 && run.row < mask.height && 0 <= run.x0 && run.x0 < run.x1 && run.x1 <= mask.width);
        std::fill_n(inRuns.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(run.row) * mask.stride) +
                        run.x0,
                    run.x1 - run.x0, 1);
      }
      int outside = 0;
      for (std::size_t p = 0; p < mask.alpha.size(); ++p)
        outside += mask.alpha[p] != 0 && !inRuns[p];
      EXPECT_EQ(outside, 0);
    }
  }
}
