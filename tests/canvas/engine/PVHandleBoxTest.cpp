/*
 * Checks where a PVHandleBox puts its handle squares, which handle a point hits, and what is
 * painted with and without the middle handles. The fixture fixes the canvas at two screen pixels a
 * unit, so a 5 pixel handle is 2.5 units wide. Hit tests read the squares left by the last
 * rectangle set, while drawing tests paint into an off-screen image of the same scale and look at
 * single pixels or count the yellow ones.
 */
#include "canvas/engine/PVHandleBox.h"

#include "canvas/CanvasFixtures.h"
#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

class HandleBoxTest : public CanvasTest {
protected:
  void SetUp() override
  {
    CanvasTest::SetUp();
    // Two screen pixels a unit, whatever the screen's resolution.
    const double m = canvas->magnification();
    // Width times magnification is the width in pixels, so half of that product gives bounds that
    // show at 2: 400 units at magnification 1 become 200.
    const Rect b = canvas->bounds();
    canvas->setBounds(Rect(0, 0, b.width() * m / 2, b.height() * m / 2));
    ASSERT_DOUBLE_EQ(canvas->magnification(), 2);
  }

  // Draws `box` at two pixels a unit into a 100 × 100 pixel image.
  std::vector<std::uint8_t> drawn(PVHandleBox& handles, const Rect& box, int selected)
  {
    auto image = platform::ImageContext::create(platform::Size{100, 100});
    image->concatTransform(platform::AffineTransform::scaling(2, 2));
    // The box is painted into whichever context is current, so the push has to come before
    // drawHandleBox and the pop after it.
    platform::GraphicsContext::pushCurrent(*image);
    handles.drawHandleBox(box, selected);
    platform::GraphicsContext::popCurrent();
    return image->rgbaRows();
  }
  // The pixel under a drawing point of such an image (rows top first).
  static const std::uint8_t* pixelAt(const std::vector<std::uint8_t>& rgba, Point p)
  {
    // The image covers 50 × 50 units. The point {20, 4.2} gives column 40 and row 91; y must be
    // above 0, since 0 would give row 100, past the last one.
    const auto column = static_cast<std::size_t>(p.x * 2);
    const auto row = static_cast<std::size_t>(100 - p.y * 2);
    return &rgba[(row * 100 + column) * 4];
  }
  static bool isYellow(const std::uint8_t* px) { return px[3] > 0 && px[0] > 200 && px[1] > 200 && px[2] < 80; }
  static int yellowPixels(const std::vector<std::uint8_t>& rgba)
  {
    int n = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
      n += isYellow(&rgba[i]);
    return n;
  }

  platform::Color black = platform::Color::black();
};

TEST_F(HandleBoxTest, HandlesAreTheirSizeInScreenPixelsCentredOnTheirPlaces)
{
  PVHandleBox handles(*canvas, black, 5, false);
  handles.makeHandleRects(Rect(10, 20, 40, 30));
  // Corners come first, anticlockwise from the low corner, then the middles of the bottom, right,
  // top and left edges; the index is the handle number.
  const Point places[] = {{10, 20}, {50, 20}, {50, 50}, {10, 50}, {30, 20}, {50, 35}, {30, 50}, {10, 35}};
  for (int i = 0; i < PVHandleBox::kHandleCount; ++i) {
    SCOPED_TRACE(i);
    const Rect& square = handles.handleRects()[static_cast<std::size_t>(i)];
    EXPECT_DOUBLE_EQ(square.width(), 2.5);
    EXPECT_DOUBLE_EQ(square.height(), 2.5);
    EXPECT_DOUBLE_EQ(square.midX(), places[i].x);
    EXPECT_DOUBLE_EQ(square.midY(), places[i].y);
    EXPECT_EQ(handles.handleAtPoint(places[i]), i);
  }
}

TEST_F(HandleBoxTest, TheFirstSquareHoldingThePointWinsAndItsHighEdgesAreOutside)
{
  PVHandleBox handles(*canvas, black, 5, false);
  handles.setTrackingRects(Rect(10, 20, 40, 30));
  // Handle 0 spans x 8.75 to 11.25 and y 18.75 to 21.25.
  struct Case {
    Point p;
    int handle;
  };
  for (const Case& c : {Case{{8.75, 18.75}, 0}, Case{{11.25, 20}, -1}, Case{{10, 21.25}, -1}, Case{{11.2, 21.2}, 0},
                        Case{{30, 35}, -1}}) {
    SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(handles.handleAtPoint(c.p), c.handle);
  }
  // A box smaller than a handle: every square overlaps, the lowest number wins.
  handles.setTrackingRects(Rect(10, 20, 1, 1));
  EXPECT_EQ(handles.handleAtPoint({10.5, 20.5}), 0);
  // Handle 0 ends at x 11.25, while handle 1, centred on 11, reaches 12.25.
  EXPECT_EQ(handles.handleAtPoint({11.9, 21}), 1) << "outside 0, inside 1 and 2";

  handles.setCornersOnly(true);
  handles.setTrackingRects(Rect(10, 20, 40, 30));
  EXPECT_EQ(handles.handleAtPoint({30, 20}), -1) << "no middle handles";
  EXPECT_EQ(handles.handleAtPoint({50, 50}), 2);
}

TEST_F(HandleBoxTest, OnlyCornersAreDrawnAndHighlightedWhenOnlyCornersAreOffered)
{
  const Rect box(5, 5, 30, 20);
  // Handle 4 spans y 3.75 to 6.25 around the bottom edge at 5.
  const Point bottomMiddleInside{20, 4.2};  // inside handle 4, off the outline
  PVHandleBox all(*canvas, black, 5, false);
  EXPECT_GT(pixelAt(drawn(all, box, -1), bottomMiddleInside)[3], 0);
  EXPECT_GT(yellowPixels(drawn(all, box, 6)), 0);

  PVHandleBox corners(*canvas, black, 5, true);
  EXPECT_EQ(pixelAt(drawn(corners, box, -1), bottomMiddleInside)[3], 0);
  EXPECT_EQ(yellowPixels(drawn(corners, box, 6)), 0) << "a middle handle is not highlighted";
  const auto highlighted = drawn(corners, box, 2);
  EXPECT_TRUE(isYellow(pixelAt(highlighted, {35, 25.4}))) << "inside handle 2, off its outline";
}

}  // namespace
}  // namespace pellmark::testing
