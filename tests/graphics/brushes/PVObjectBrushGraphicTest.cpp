/*
 * Tests a stroke that stamps a small group, the motif, at points along a line, each stamp with its
 * own angle and scale. The helpers build a motif, a flat table of three instances and the stroke
 * around them; the tests then compare its bounds, pixels, PostScript and stored form with values
 * worked out by hand. The fixture installs the hub and the colour table first, and reading
 * contexts share that table.
 */
#include "graphics/fixtures/BrushStrokeFixtures.h"
#include "graphics/fixtures/GraphicFixtures.h"
#include "graphics/fixtures/HubFixtures.h"

#include "graphics/paint/PVColorwayManager.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/display/PVDrawOptions.h"
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/services/PVPSContext.h"

#include "geometry/PVPSStream.h"
#include "geometry/VectorFunctions.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using platform::BezierPath;
using platform::Color;
using platform::Rect;

namespace {

// A filled rectangle that also draws its picking colour.
class PickableRect : public PVGraphic {
public:
  static constexpr char kClassName[] = "PVTestPickableRect";

  // The base class does not know box_, so the bounds are set by hand from the same rectangle; the
  // two must agree.
  static std::shared_ptr<PickableRect> make(const Rect& rect)
  {
    auto graphic = create<PickableRect>();
    graphic->box_ = rect;
    graphic->setBbox(rect);
    return graphic;
  }
  std::string_view className() const override { return kClassName; }
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const Rect& rect) override
  {
    drawWithFrame(context, options, rect, false, [this](platform::GraphicsContext& c) {
      c.setFillColor(Color::deviceRGB(0, 0, 1));
      c.fillRect(box_);
    });
  }
  // Fills with the colour that stands for this object's ID in place of the blue of drawMe, so a
  // picking pass covers the same pixels.
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions&, const Rect&) override
  {
    context.setFillColor(fillObjectIDColor());
    context.fillRect(box_);
  }
  std::shared_ptr<PVGraphic> copyMe() override { return make(box_); }

protected:
  // Lets the base class's create reach the protected constructor, so that a rectangle is made
  // through make and held by a shared pointer.
  friend class PVGraphic;
  PickableRect() = default;

private:
  Rect box_;
};

// A motif of one 4 × 2 rectangle at the origin (or of the given box).
std::shared_ptr<PVGroupGraphic> motif(Rect box = {{0, 0}, {4, 2}})
{
  auto group = PVGroupGraphic::make();
  auto member = PickableRect::make(box);
  group->addGraphic(member);
  return group;
}

// The same motif as a file holds it: a stored graphic can name only the
// program's own graphic classes.
std::shared_ptr<PVGroupGraphic> storableMotif()
{
  auto group = PVGroupGraphic::make();
  group->addGraphic(storableRect({{0, 0}, {4, 2}}));
  return group;
}

std::shared_ptr<PVBrush> objectBrush()
{
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kObject);
  brush->setMaxBrushWidth(6);
  brush->setMinBrushWidth(3);
  brush->setBrushSmoothnessPercent(2);
  return brush;
}

BezierPath centreLine()
{
  BezierPath line;
  line.moveTo({0, 0});
  line.lineTo({30, 0});
  return line;
}

// Instances at (10, 10), (20, 10) and (30, 10); the second turned a quarter
// and the third of scale `lastScale`.
std::shared_ptr<PVObjectBrushGraphic> strokeOf(std::shared_ptr<PVGroupGraphic> shown, double lastScale = 1)
{
  // The flat table holds the points first, then the angles, then the scales: for n instances 2n +
  // n + n numbers, here 6 + 3 + 3 = 12. Angles are in radians, so pi / 2 is the quarter turn.
  std::vector<double> table{10, 10, 20, 10, 30, 10, 0, std::numbers::pi / 2, 0, 1, 1, lastScale};
  return PVObjectBrushGraphic::make({std::move(shown)}, table, 3, centreLine(), std::nullopt, objectBrush(), 0, 1,
                                    true);
}

std::shared_ptr<PVObjectBrushGraphic> stroke(double lastScale = 1, Rect box = {{0, 0}, {4, 2}})
{
  return strokeOf(motif(box), lastScale);
}

class ObjectBrush : public ::testing::Test {
protected:
  void SetUp() override { hub_.hub().setCurrentColorwayManager(table_); }

  // Reads take the table that is current for the strokes the test makes.
  PVContextInfo readingContext() const
  {
    PVContextInfo context;
    context.colorTable = table_;
    return context;
  }

  InstalledHub hub_;
  std::shared_ptr<PVColorwayManager> table_ = std::make_shared<PVColorwayManager>();
};

const PVDrawOptions kToPDF{.drawingToPDF = true};

// Alpha of the point (x, y) of a 64 × 32 drawing of the graphic.
std::vector<std::uint8_t> render(PVGraphic& graphic, bool objectIDs = false, const PVDrawOptions& options = {})
{
  auto image = platform::ImageContext::create({64, 32});
  if (objectIDs)
    graphic.objectIDDrawMe(*image, options, {{0, 0}, {64, 32}});
  else
    graphic.drawMe(*image, options, {{0, 0}, {64, 32}});
  // One alpha byte per pixel, 64 to a row. Alpha is enough, since the tests ask whether a point
  // was painted and not in which colour.
  return image->alphaRows();
}

std::uint8_t alphaAt(const std::vector<std::uint8_t>& rows, double x, double y)
{
  // Rows run from the top while y runs upwards, so y = 11 is row 31 - 11 = 20, and (12, 11) is
  // byte 20 * 64 + 12 = 1292.
  return rows[static_cast<std::size_t>(31 - static_cast<int>(y)) * 64 + static_cast<std::size_t>(x)];
}

TEST_F(ObjectBrush, BoundsCoverTheShownInstancesOnly)
{
  auto graphic = stroke(0);
  // (10..14, 10..12) and the turned one (18..20, 10..14); the scale-0
  // instance is left out.
  EXPECT_NEAR(graphic->bbox().origin.x, 10, 1e-9);
  EXPECT_NEAR(graphic->bbox().origin.y, 10, 1e-9);
  // The quarter turn about (20, 10) swings the 4 by 2 box up and to the left. The union is 10 to
  // 20 across and 10 to 14 up; counting the scale-0 instance would stretch it to x = 30.
  EXPECT_NEAR(graphic->bbox().size.width, 10, 1e-9);
  EXPECT_NEAR(graphic->bbox().size.height, 4, 1e-9);
  EXPECT_TRUE(graphic->isInstancingGraphic());
  const auto& members = std::static_pointer_cast<PVGroupGraphic>(graphic->objects().front())->graphics();
  // The motif's members lead back through their group to the stroke that shows them.
  EXPECT_EQ(members.front()->highestLevelInstancingOwner(), graphic.get());
}

TEST_F(ObjectBrush, ScreenAndPDFDrawingStampTheSameInstances)
{
  auto graphic = stroke();
  const std::vector<std::uint8_t> screen = render(*graphic);
  const std::vector<std::uint8_t> pdf = render(*graphic, false, kToPDF);
  for (const auto& rows : {screen, pdf}) {
    // The three points lie inside the plain stamp, the turned one (18 to 20 by 10 to 14) and the
    // one from 30 to 34; (25, 20) lies outside them.
    EXPECT_GT(alphaAt(rows, 12, 11), 200);
    EXPECT_GT(alphaAt(rows, 19, 13), 200);
    EXPECT_GT(alphaAt(rows, 32, 11), 200);
    EXPECT_EQ(alphaAt(rows, 25, 20), 0);
  }
  EXPECT_GT(alphaAt(render(*graphic, true), 12, 11), 200);
}

TEST_F(ObjectBrush, MotifWithoutAreaIsNeitherDrawnNorPicked)
{
  for (Rect box : {Rect{{0, 0}, {0, 2}}, Rect{{0, 0}, {4, 0}}}) {
    auto graphic = stroke(1, box);
    const Rect bounds = graphic->bbox();
    EXPECT_TRUE(std::isfinite(bounds.origin.x) && std::isfinite(bounds.size.width));
    EXPECT_EQ(bounds.size.width * bounds.size.height, 0);
    // For the screen the check is that drawing a motif of no width or height completes; the
    // temporary image lives until the call returns.
    graphic->drawMe(*platform::ImageContext::create({64, 32}), PVDrawOptions{}, {{0, 0}, {64, 32}});
    EXPECT_EQ(alphaAt(render(*graphic, false, kToPDF), 12, 10), 0);
    EXPECT_EQ(alphaAt(render(*graphic, true), 12, 10), 0);
  }
}

TEST_F(ObjectBrush, TransformsAccumulateInXform)
{
  auto graphic = stroke();
  const std::vector<double> table = graphic->instanceTable();
  const Rect before = graphic->bbox();
  // The move is kept in xform and the table stays as made. Positions are the table's points passed
  // through xform: 10 + 10 = 20, and after the two doublings below 20 * 4 = 80.
  graphic->xformMe(platform::AffineTransform::translation(10, 0), kXformMove);
  EXPECT_EQ(graphic->instanceTable(), table);
  EXPECT_NEAR(graphic->bbox().origin.x, before.origin.x + 10, 1e-9);
  EXPECT_NEAR(graphic->pointOnGraphic().x, 20, 1e-9);
  EXPECT_DOUBLE_EQ(graphic->selfBrush()->maxBrushWidth(), 6);

  graphic->xformMe(platform::AffineTransform::scaling(2, 2), kXformScale);
  // Adding the line-width flag to the transform kind does not stop the brush from scaling: 6
  // doubles twice to 24, 3 to 12 and 2 to 8.
  graphic->xformMe(platform::AffineTransform::scaling(2, 2), kXformScale + kXformScalesLineWidths);
  EXPECT_DOUBLE_EQ(graphic->selfBrush()->maxBrushWidth(), 24);
  EXPECT_DOUBLE_EQ(graphic->selfBrush()->minBrushWidth(), 12);
  EXPECT_DOUBLE_EQ(graphic->selfBrush()->brushSmoothnessPercent(), 8);
  EXPECT_NEAR(graphic->pointOnGraphic().x, 80, 1e-9);
}

TEST_F(ObjectBrush, InstanceTableIsStoredAsBigEndianSinglePrecision)
{
  std::vector<double> table{0.1, 1, 2, 3};  // one instance: point (0.1, 1), angle 2, scale 3
  auto graphic =
      PVObjectBrushGraphic::make({storableMotif()}, table, 1, centreLine(), std::nullopt, objectBrush(), 0, 1, true);
  PVContextInfo writing;
  platform::PlistDictionary dict = graphic->propertyListRepresentation(writing);
  const platform::PlistData& packed = *dict.data("k042");
  // Four numbers of 4 bytes make 16. Bytes 4 to 7 are the second number, y = 1, with its high byte
  // first whatever the machine's own order.
  ASSERT_EQ(packed.size(), 16u);
  EXPECT_EQ(packed[4], 0x3F);  // 1.0f = 3F 80 00 00
  EXPECT_EQ(packed[5], 0x80);
  EXPECT_EQ(packed[7], 0x00);

  PVContextInfo reading = readingContext();
  auto read = std::dynamic_pointer_cast<PVObjectBrushGraphic>(
      PVObjectBrushGraphic::loadGraphicFromPropertyListRepresentation(dict, reading));
  ASSERT_TRUE(read);
  // 0.1 has no exact binary form and comes back rounded to single precision, so the expected value
  // goes through float; 1, 2 and 3 survive unchanged.
  EXPECT_EQ(read->instanceTable(), (std::vector<double>{static_cast<float>(0.1), 1, 2, 3}));
}

TEST_F(ObjectBrush, CountsThatDisagreeWithTheStoredDataAreRefused)
{
  PVContextInfo writing;
  // Three instances take 12 numbers, 48 bytes. Cutting 4 bytes leaves 44, a count of 4 would need
  // 64, and -1 is no count at all; k041 must likewise match the stored motifs.
  const platform::PlistDictionary good = strokeOf(storableMotif())->propertyListRepresentation(writing);
  auto shortTable = good;
  platform::PlistData packed = *good.data("k042");
  packed.resize(packed.size() - 4);
  shortTable["k042"] = packed;
  auto moreInstances = good;
  moreInstances["k024"] = std::int64_t{4};
  auto negative = good;
  negative["k024"] = std::int64_t{-1};
  auto moreObjects = good;
  moreObjects["k041"] = std::int64_t{2};
  // Here the count and the empty array agree, yet a stroke without a motif has nothing to stamp
  // and is refused as well.
  auto noObjects = good;
  noObjects["k041"] = std::int64_t{0};
  noObjects["k010"] = platform::PlistArray{};
  for (const auto* dict : {&shortTable, &moreInstances, &negative, &moreObjects, &noObjects}) {
    PVContextInfo reading = readingContext();
    EXPECT_FALSE(PVObjectBrushGraphic::loadGraphicFromPropertyListRepresentation(*dict, reading));
    EXPECT_FALSE(reading.problems.empty());
  }
}

TEST_F(ObjectBrush, PropertyListStoresTheMotifOnce)
{
  auto graphic = strokeOf(storableMotif());
  graphic->xformMe(platform::AffineTransform::translation(5, 1), kXformMove);
  PVContextInfo writing;
  platform::PlistDictionary dict = graphic->propertyListRepresentation(writing);
  EXPECT_EQ(*dict.string("k012"), "PVObjectBrushGraphic");
  EXPECT_EQ(dict.integer("k041"), 1);
  ASSERT_TRUE(dict.dictionary("k116"));
  // The brush is written without its graphics (b011), as the motif is stored with the stroke.
  // Reading joins the two again, so the brush's list holds the very objects of the motif group,
  // which stays their owner.
  EXPECT_FALSE(dict.dictionary("k116")->contains("b011"));

  PVContextInfo reading = readingContext();
  auto read = std::dynamic_pointer_cast<PVObjectBrushGraphic>(PVGraphicClassLoader::loadGraphic(dict, reading));
  ASSERT_TRUE(read) << (reading.problems.empty() ? "" : reading.problems.front().what);
  EXPECT_EQ(read->xform(), graphic->xform());
  // The table comes back in single precision.
  EXPECT_NEAR(read->bbox().origin.y, graphic->bbox().origin.y, 1e-5);
  EXPECT_NEAR(read->bbox().size.width, graphic->bbox().size.width, 1e-5);
  EXPECT_FALSE(read->pressureSpline());
  ASSERT_TRUE(read->selfBrush() && read->selfBrush()->graphicsList());
  auto group = std::static_pointer_cast<PVGroupGraphic>(read->objects().front());
  EXPECT_EQ(read->selfBrush()->graphicsList()->graphics().front(), group->graphics().front());
  EXPECT_EQ(group->graphics().front()->owner(), group.get());
  EXPECT_TRUE(read->hasEditableSpline());

  dict.erase("k116");
  read = std::dynamic_pointer_cast<PVObjectBrushGraphic>(PVGraphicClassLoader::loadGraphic(dict, reading));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->isBrush());
  EXPECT_FALSE(read->hasEditableSpline());
}

TEST_F(ObjectBrush, PostScriptWritesOneFormCallPerInstance)
{
  auto graphic = stroke(0);
  PVPSStream stream;
  PVPSContext context;
  context.fp = &stream;
  graphic->psDrawMe(context);
  const std::string text = stream.text();
  std::size_t calls = 0;
  for (std::size_t at = text.find("FORM0 execform"); at != std::string::npos; at = text.find("FORM0 execform", at + 1))
    ++calls;
  // The scale-0 instance is written too, although the bounds leave it out, so there are 3 calls.
  // BBox is the motif's own 4 by 2 box, before an instance is placed.
  EXPECT_EQ(calls, 3u);
  EXPECT_NE(text.find("/BBox [0.000 0.000 4.000 2.000]"), std::string::npos);
  // The motif group's procedure is PROC0; the stroke's own comes after it.
  // Were it PROC0 again, the motif would run the stroke, which runs the
  // motif, without end.
  EXPECT_NE(text.find("displayArray0 0 /PROC0 put"), std::string::npos) << text;
  EXPECT_NE(text.find("displayArray 0 /PROC1 put"), std::string::npos) << text;
  // First and last match at the same place means PROC0 is defined once.
  EXPECT_EQ(text.find("/PROC0 {"), text.rfind("/PROC0 {"));
  // The motif and the stroke take one object number each, hence 2; one form serves the three
  // instances, hence 1.
  EXPECT_EQ(context.objectIndex, 2);
  EXPECT_EQ(context.formIndex, 1);
  EXPECT_NE(text.find("/displayArray0  1 array def"), std::string::npos);
  EXPECT_NE(text.find("/PaintProc { pop displayArray0 { cvx exec } forall }"), std::string::npos);
  // The motif's own array must no longer be current here: the outer array's name is back, with the
  // stroke as its one entry, so the next object lands in slot 1.
  EXPECT_EQ(context.currentObjectArray, "displayArray");
  EXPECT_EQ(context.currentObjectCounter, 1);
}

TEST_F(ObjectBrush, RebrushingKeepsBlendModeAlphaAndShadow)
{
  InstalledApplicator applicator;
  auto graphic = stroke();
  graphic->setBlendMode(2);
  graphic->setAlpha(0.25);
  graphic->setShadow(platform::Shadow{{1, 1}, 4, Color::deviceRGB(1, 0, 0)});
  std::shared_ptr<PVGraphic> result = graphic->newGraphicForNewPath(centreLine(), std::nullopt, unusedBrushingContext());
  ASSERT_TRUE(result);
  EXPECT_NE(result.get(), graphic.get());
  EXPECT_EQ(result->blendMode(), 2);
  EXPECT_DOUBLE_EQ(result->alpha(), 0.25);
  ASSERT_TRUE(result->shadow());
  EXPECT_DOUBLE_EQ(result->shadow()->unscaledBlurRadius(), 4);
  EXPECT_EQ(applicator.fake->calls, 1);
}

TEST_F(ObjectBrush, StrokeAttributesBelongToTheMotif)
{
  auto graphic = stroke();
  graphic->setFill(Color::deviceRGB(1, 0, 0));
  // Fill and line width set on the stroke are dropped, because the look comes from the motif's
  // members.
  graphic->setMaxLineWidth(9);
  EXPECT_FALSE(graphic->pvFillColor());
  EXPECT_EQ(graphic->maxLineWidth(), 0);
  auto copy = std::dynamic_pointer_cast<PVObjectBrushGraphic>(graphic->copyMe());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->instanceTable(), graphic->instanceTable());
  // The copy gets a motif of its own, since a graphic points back to one owner and cannot belong
  // to two strokes.
  EXPECT_NE(copy->objects().front(), graphic->objects().front());
  EXPECT_EQ(copy->bbox(), graphic->bbox());
}

}  // namespace
