// The program's cursors: each made once from its image, with its hot spot
// where the drawing's tip is.

#include "canvas/engine/PVCursors.h"

#include "platform/gui/GuiFixtures.h"
#include "platform/system/ResourceLocator.h"

namespace pellmark::testing {
namespace {

using Kind = PVCursors::Kind;
using platform::Point;

// Each test looks cursors up through static calls, so the fixture holds no state of its own and
// only prepares the surroundings they load from.
class CursorsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Qt needs a GUI application object before pixmaps and bitmap cursors can be made.
    guiTestApplication();
    const char* source = std::getenv("PELLMARK_SOURCE_DIR");
    // A fatal failure here leaves SetUp before a null pointer reaches std::string, and the test
    // body is then skipped.
    ASSERT_NE(source, nullptr);
    platform::setResourceFolderOverride(std::string(source) + "/resources");
  }
  void TearDown() override { platform::setResourceFolderOverride({}); }
};

TEST_F(CursorsTest, EveryCursorComesFromItsImageOnceWithItsHotSpotInsideTheImage)
{
  for (int i = 0; i < PVCursors::kKindCount; ++i) {
    const Kind kind = static_cast<Kind>(i);
    SCOPED_TRACE(std::string(PVCursors::imageName(kind)));
    const platform::gui::Cursor& cursor = PVCursors::cursor(kind);
    // Comparing addresses, not values, shows that the second request returns the same object.
    EXPECT_EQ(&PVCursors::cursor(kind), &cursor);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);  // not the arrow put in for a missing image
    const Point hot = cursor.hotSpot();
    EXPECT_TRUE(hot.x >= 0 && hot.x < 16 && hot.y >= 0 && hot.y < 16);
  }
}

TEST_F(CursorsTest, HotSpotsFollowTheImageSizeAndAreRoundedToWholePoints)
{
  struct Case {
    Kind kind;
    Point computed;  // for a 16 x 16 image
  };
  for (const Case& c : {Case{Kind::Scissors, {14.4, 8}}, Case{Kind::Brush, {0, 15}}, Case{Kind::Pen, {8, 0}},
                        Case{Kind::PickOne, {0, 0}}, Case{Kind::GrabbedCurve, {7, 6}}, Case{Kind::NoWrite, {8, 8}}}) {
    SCOPED_TRACE(std::string(PVCursors::imageName(c.kind)));
    const Point computed = PVCursors::hotSpotFor(c.kind, {16, 16});
    // Compared before rounding: the scissors give x = 0.9 * 16 = 14.4, which the finished cursor
    // below holds as 14.
    EXPECT_DOUBLE_EQ(computed.x, c.computed.x);
    EXPECT_DOUBLE_EQ(computed.y, c.computed.y);
    EXPECT_EQ(PVCursors::cursor(c.kind).hotSpot(), (Point{std::round(c.computed.x), std::round(c.computed.y)}));
  }
  // Unequal sides show that x follows the width (28.8) and y the height (20 / 2 = 10).
  EXPECT_EQ(PVCursors::hotSpotFor(Kind::Scissors, {32, 20}), (Point{0.9 * 32, 10}));
  EXPECT_EQ(&PVCursors::scissorsCursor(), &PVCursors::cursor(Kind::Scissors));
}

}  // namespace
}  // namespace pellmark::testing
