// The cookie cutter, close path and join paths, through the menu actions,
// on a shown canvas.

#include "commands/CommandFixtures.h"

#include "commands/PVPathJoiner.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"

#include "geometry/PVBezierUtilities.h"

#include "platform/gui/DialogScript.h"

#include <QImage>

#include <cmath>

namespace pellmark::testing {
namespace {

using platform::BezierPath;
using platform::Color;
using platform::PathElement;
using platform::Point;
using platform::Rect;

const Color kBoxColor = Color::deviceRGB(0.2, 0.4, 0.8);

// Commands run through the menu actions here and are judged three ways: by the graphics and their
// paths, by the undo stack and notifications, and by the pixels the canvas shows.
class PathCommandsTest : public CommandTest {
protected:
  // An open polyline stroked in `color`.
  GraphicPtr line(int layerIndex, const std::vector<Point>& points, const Color& color = Color::black(),
                  double width = 1)
  {
    // The caller keeps the returned pointer, so a test can still look at a graphic after a command
    // has taken it off its layer.
    auto graphic = PVPathGraphic::make(strokedLine(points, color, width));
    layer(layerIndex).addGraphic(graphic);
    return graphic;
  }
  // A closed circle drawn only as a thin outline, so that what it cuts
  // shows through it; counter-clockwise unless `clockwise`.
  GraphicPtr circle(Point center, double radius, bool clockwise)
  {
    PVPathGraphic::Attributes a;
    // The oval fills a square with side twice the radius: centre (100, 80) and radius 30 give the
    // rectangle {70, 50, 60, 60}.
    a.path = BezierPath::withOvalInRect({center.x - radius, center.y - radius, 2 * radius, 2 * radius});
    if (clockwise)
      a.path = a.path.reversed();
    a.strokeColor = Color::deviceRGB(0.8, 0.1, 0.1);
    a.lineWidth = 0.5;
    a.isClosed = true;
    auto graphic = PVPathGraphic::make(a);
    layer(0).addGraphic(graphic);
    return graphic;
  }
  void clearLayer(int index)
  {
    while (layer(index).count() > 0)
      layer(index).removeGraphic(*layer(index).lastObject());
  }

  // The canvas's retained image over the design rectangle `r`.
  QImage shownAt(const Rect& r) { return canvas->imageFromRect(r); }
  QImage shown() { return shownAt(canvas->bounds()); }
  // The pixel the canvas shows at a design point.
  QRgb pixelAt(Point p)
  {
    // Asks for one square point around the position and takes the middle pixel, so it works
    // however many pixels the image has for a point. A missing image gives 0, which no box colour
    // matches.
    const QImage image = shownAt({p.x - 0.5, p.y - 0.5, 1, 1});
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
  }
  bool showsBox(Point p)
  {
    // The numbers are 0.2, 0.4 and 0.8 of 255, with 3 steps of leeway in each channel.
    const QRgb pixel = pixelAt(p);
    return std::abs(qRed(pixel) - 51) <= 3 && std::abs(qGreen(pixel) - 102) <= 3 && std::abs(qBlue(pixel) - 204) <= 3;
  }
  // Whether what the canvas shows is what it draws from scratch: the
  // command's damage covered everything it changed.
  void expectScreenIsUpToDate()
  {
    // The image must be taken before display() draws everything anew. Afterwards the stale pixels
    // this check looks for would be gone.
    const QImage repaired = shown();
    canvas->display();
    EXPECT_EQ(differingPixels(repaired, shown()), 0) << "pixels the repair left stale";
  }
  // How many pixels differ by more than an antialiasing step in a channel.
  static int differingPixels(const QImage& a, const QImage& b)
  {
    // Images of unequal size count as different in all pixels of the first, which also keeps the
    // loop from reading outside the second.
    if (a.size() != b.size())
      return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y);
        const QRgb q = b.pixel(x, y);
        // The channel that differs most decides, so a pixel counts once however many channels
        // changed. Alpha isn't compared.
        if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 2)
          ++differing;
      }
    return differing;
  }

  // The elements of a path as (kind, end point) pairs.
  static std::vector<std::pair<PathElement, Point>> outline(const BezierPath& path)
  {
    std::vector<std::pair<PathElement, Point>> elements;
    for (int i = 0; i < path.elementCount(); ++i) {
      Point points[3];
      const PathElement kind = path.elementAtIndex(i, points);
      // A curve has its two control points first and its end point last; the other kinds have
      // their point at index 0.
      elements.emplace_back(kind, kind == PathElement::CurveTo ? points[2] : points[0]);
      // A closing element has no end point of its own to compare, so its point is set to the
      // origin and expected lists can leave it out.
      if (kind == PathElement::ClosePath)
        elements.back().second = {};
    }
    return elements;
  }
  // The path graphics on layer 0 that were not there before.
  std::vector<GraphicPtr> added(const std::vector<GraphicPtr>& before)
  {
    // Compares the pointers, not the contents, and keeps the layer's order. A source that undo
    // puts back is therefore not taken for a new graphic.
    std::vector<GraphicPtr> fresh;
    for (const GraphicPtr& graphic : layer(0).graphics())
      if (std::ranges::find(before, graphic) == before.end())
        fresh.push_back(graphic);
    return fresh;
  }
};

// --- Cookie cutter ---------------------------------------------------------------------------------

TEST_F(PathCommandsTest, TheCookieCutterKeepsTheInsideOrTheOutsideOfTheCutterWhicheverWayItRuns)
{
  struct Case {
    const char* name;
    int tag;
    bool insideShown;   // the box's pixels inside the circle
    bool outsideShown;  // the box's pixels outside it
  };
  const std::vector<Case> cases = {
      {"keep inside", kPVCookieCutterInsideTag, true, false},
      {"keep outside", kPVCookieCutterOutsideTag, false, true},
  };
  // The box spans 40 to 160 across and 40 to 120 down. With radius 30, (100, 80) and (120, 80) lie
  // inside the circle, while (50, 50) and (150, 110) are about 58 points from its centre and so
  // outside, yet both are in the box.
  const Point center{100, 80};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QImage> images;
    for (bool clockwise : {false, true}) {
      SCOPED_TRACE(clockwise ? "clockwise cutter" : "counter-clockwise cutter");
      clearLayer(0);
      const GraphicPtr rectangle = box(0, {40, 40, 120, 80});
      const GraphicPtr cutter = circle(center, 30, clockwise);
      // A copy of the path, so the later comparison doesn't look at the cutter twice.
      const BezierPath cutterPath = *cutter->getPath();
      select({rectangle});
      // Draws the uncut box into the retained image first. Without this, the pixel checks after
      // the cut wouldn't show that the command itself asked for the repaint.
      canvas->display();
      ASSERT_TRUE(showsBox(center));
      ASSERT_TRUE(showsBox({50, 50}));

      // Created after the selection is made, so it counts only what the command posts.
      NotificationCounter bboxChanged(PVSelectionListBboxChanged, selection.get());
      // The action cuts nothing yet. It pushes a tool that waits for a click and carries the tag's
      // meaning along as "PVKeepWhere"; the cut happens when the pick is answered below.
      ASSERT_TRUE(send("cookieCutter:", c.tag));
      ASSERT_EQ(engine.pushes.size(), 1u);
      EXPECT_EQ(engine.pushes[0].type, kPVSinglePointPickTool);
      EXPECT_EQ(engine.pushes[0].data->values.integer(PVSinglePointPickFilter), 14);
      EXPECT_EQ(engine.pushes[0].data->values.boolean("PVKeepWhere"), c.tag == kPVCookieCutterInsideTag);
      // Empties the list of posted changes, so the single change expected later comes from the
      // pick alone.
      takeChanges();
      engine.pick(cutter);

      EXPECT_EQ(showsBox(center), c.insideShown);
      EXPECT_EQ(showsBox({center.x + 20, center.y}), c.insideShown);
      EXPECT_EQ(showsBox({50, 50}), c.outsideShown);
      EXPECT_EQ(showsBox({150, 110}), c.outsideShown);
      expectScreenIsUpToDate();
      images.push_back(shown());

      EXPECT_EQ(*cutter->getPath(), cutterPath) << "the cutter is unchanged";
      EXPECT_FALSE(cutter->hasClips());
      EXPECT_FALSE(cutter->isSelected());
      EXPECT_EQ(selected(), std::vector<GraphicPtr>{rectangle});
      EXPECT_EQ(undoManager().undoActionName(), "Cookie Cut");
      const std::vector<DesignChange> posted = takeChanges();
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].type, PVDesignChangeGraphicsChanged);
      EXPECT_EQ(bboxChanged.count, 1);

      // One undo must take the clip away and also repaint, as the pixels are read again without a
      // full redraw.
      ASSERT_TRUE(undoManager().undo());
      EXPECT_FALSE(rectangle->hasClips());
      EXPECT_TRUE(showsBox(center));
      EXPECT_TRUE(showsBox({50, 50}));
    }
    // The first image is from the counter-clockwise cutter and the second from the clockwise one.
    // A cut that relied on the winding of the cutter's path would turn inside out between them.
    EXPECT_EQ(differingPixels(images[0], images[1]), 0) << "the cutter's direction makes no difference";
  }
}

TEST_F(PathCommandsTest, EachCutAddsOneClipAndOneUndoRemovesOnlyTheLast)
{
  const GraphicPtr rectangle = box(0, {40, 40, 120, 80});
  const GraphicPtr first = circle({70, 80}, 25, false);
  const GraphicPtr second = circle({130, 80}, 25, true);
  // The first cutter is part of the selection on purpose, while the second is not, so both ways of
  // naming a cutter are covered.
  select({rectangle, first});
  const platform::PlistDictionary before = saved();

  // A selected cutter is left out of its own cut and stays selected.
  actions->cookieCutSelectedWith(first, true);
  EXPECT_FALSE(first->hasClips());
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{rectangle, first}));
  // Copied by value, because the next cut changes the rectangle's own list.
  const std::vector<BezierPath> afterFirst = *rectangle->clips();
  actions->cookieCutSelectedWith(second, false);
  ASSERT_NE(rectangle->clips(), nullptr);
  ASSERT_EQ(rectangle->clips()->size(), 2u);

  // Each undo takes back exactly one cut: the first returns to the list with one clip, the second
  // to the document as saved before any cut. The redo then restores the first cut only.
  ASSERT_TRUE(undoManager().undo());
  ASSERT_NE(rectangle->clips(), nullptr);
  EXPECT_EQ(*rectangle->clips(), afterFirst);
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(saved(), before);
  ASSERT_TRUE(undoManager().redo());
  EXPECT_EQ(*rectangle->clips(), afterFirst);
  EXPECT_FALSE(second->hasClips());
}

TEST_F(PathCommandsTest, ACutterInsideASelectedGroupClipsItsGroupButLockedGraphicsAreLeftAlone)
{
  const GraphicPtr member = box(0, {40, 40, 120, 80});
  const GraphicPtr cutter = circle({100, 80}, 30, false);
  auto group = PVGroupGraphic::make();
  // The helpers have already put both graphics on the layer, so they are taken off before they go
  // into the group.
  layer(0).removeGraphic(*member);
  layer(0).removeGraphic(*cutter);
  group->addGraphic(member);
  group->addGraphic(cutter);
  layer(0).addGraphic(group);
  const GraphicPtr onLockedLayer = box(1, {0, 0, 20, 20});
  // Lets a graphic on a locked layer stay in the selection, so that the command has to skip it by
  // itself. The layer is locked only after the selection has been made.
  context().setAllowPickingLockedObjects(true);
  select({group, onLockedLayer});
  layer(1).setLocked(true);

  // The pick answers with the group as the graphic clicked and the circle
  // inside it as the innermost one.
  ASSERT_TRUE(send("cookieCutter:", kPVCookieCutterInsideTag));
  ASSERT_EQ(engine.pushes.size(), 1u);
  PVGraphicPickerPick pick;
  pick.graphic = group;
  pick.primitiveGraphic = cutter;
  // Calls the tool's callback directly, since the test needs a pick whose clicked graphic and
  // innermost graphic differ.
  engine.pushes[0].selector(*engine.pushes[0].data, pick);

  ASSERT_TRUE(member->hasClips());
  EXPECT_TRUE(cutter->hasClips()) << "the group is not the cutter: all of it is clipped";
  EXPECT_FALSE(onLockedLayer->hasClips());
  EXPECT_EQ(undoManager().undoActionName(), "Cookie Cut");

  // A pick that found nothing cuts nothing.
  ASSERT_TRUE(send("cookieCutter:", kPVCookieCutterOutsideTag));
  // The first push stays in the list because its callback was called directly, so this second one
  // is at index 1.
  engine.pushes[1].selector(*engine.pushes[1].data, PVGraphicPickerPick{});
  // Still the one clip from the first cut, and the empty pick must be accepted without a graphic
  // to read.
  EXPECT_EQ(member->clips()->size(), 1u);
}

// --- Close path ------------------------------------------------------------------------------------

TEST_F(PathCommandsTest, ClosePathClosesTheOpenPathsInsideAGroupAndUndoOpensThemAgain)
{
  const GraphicPtr open = line(0, {{20, 20}, {80, 20}, {80, 80}}, Color::black(), 2);
  const GraphicPtr closed = box(0, {100, 20, 30, 30});
  const GraphicPtr alsoOpen = line(0, {{140, 20}, {180, 60}, {140, 60}});
  auto group = PVGroupGraphic::make();
  // The closed box sits between the two open paths, so the command has to pass over it and go on
  // to the last member.
  for (const GraphicPtr& g : {open, closed, alsoOpen}) {
    layer(0).removeGraphic(*g);
    group->addGraphic(g);
  }
  layer(0).addGraphic(group);
  select({group});
  canvas->display();
  // Copies of both paths, to tell an undo that restores the points from one that only clears the
  // closed flag.
  const BezierPath openPath = *open->getPath();
  const BezierPath closedPath = *closed->getPath();
  const platform::PlistDictionary before = saved();
  // A point on the closing side of the first path, away from its corners.
  const Point onClosingSide{50, 50};
  // The closing side runs from (80, 80) back to (20, 20), so (50, 50) is its middle and still
  // shows the background while the path is open.
  const QRgb background = pixelAt(onClosingSide);

  ASSERT_TRUE(send("closePath:", kPVClosePathTag));
  for (const GraphicPtr& g : {open, alsoOpen}) {
    EXPECT_TRUE(g->isClosed());
    // Checks the path as well as the flag, because the two must agree: the closing element has to
    // be the last one.
    EXPECT_EQ(g->getPath()->elementAtIndex(g->getPath()->elementCount() - 1), PathElement::ClosePath);
  }
  // A path that was closed already gets no second closing element.
  EXPECT_EQ(*closed->getPath(), closedPath);
  EXPECT_EQ(undoManager().undoActionName(), "Close Path");
  EXPECT_NE(pixelAt(onClosingSide), background) << "the closing side is drawn";
  expectScreenIsUpToDate();
  const std::vector<DesignChange> posted = takeChanges();
  // One change for the whole command, though two paths inside the group were closed.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].type, PVDesignChangeGraphicsChanged);

  ASSERT_TRUE(undoManager().undo());
  EXPECT_FALSE(open->isClosed());
  EXPECT_EQ(*open->getPath(), openPath);
  EXPECT_EQ(saved(), before);
  // Undo has to erase the closing side from the screen too, not only from the path.
  EXPECT_EQ(pixelAt(onClosingSide), background);
  expectScreenIsUpToDate();
  ASSERT_TRUE(undoManager().redo());
  EXPECT_TRUE(open->isClosed());
  EXPECT_TRUE(alsoOpen->isClosed());
}

TEST_F(PathCommandsTest, ClosePathOnClosedOrLockedPathsRecordsAStepThatChangesNothing)
{
  const GraphicPtr closed = box(0, {0, 0, 30, 30});
  const GraphicPtr locked = line(0, {{40, 0}, {60, 20}, {40, 20}});
  locked->setLocked(true);
  // Keeps the locked path in the selection, so the command meets it and has to leave it open.
  context().setAllowPickingLockedObjects(true);
  select({closed, locked});
  const platform::PlistDictionary before = saved();

  actions->closePathSelectedObjects();
  // The step is there to undo although the document is the same before and after; tests or menus
  // that read the undo name can count on it.
  EXPECT_TRUE(undoManager().canUndo());
  EXPECT_EQ(undoManager().undoActionName(), "Close Path");
  EXPECT_FALSE(locked->isClosed());
  EXPECT_EQ(saved(), before);
}

// --- Join paths ------------------------------------------------------------------------------------

TEST_F(PathCommandsTest, EndsCloserThanHalfAPointAreJoinedWithABridgeUnlessTheyCoincide)
{
  // An empty expected list means that only the joining is checked and not the outline.
  struct Case {
    const char* name;
    double gap;
    bool joins;
    std::vector<std::pair<PathElement, Point>> expected;
  };
  // The limit is strict: 0.4999 joins and 0.5 does not. A gap of 0.3 keeps both ends and so gains
  // the line from (10, 0) to (10.3, 0), while coincident ends are merged into one point with no
  // line of zero length.
  const std::vector<Case> cases = {
      {"0.3 pt apart",
       0.3,
       true,
       {{PathElement::MoveTo, {0, 0}},
        {PathElement::LineTo, {10, 0}},
        {PathElement::LineTo, {10.3, 0}},
        {PathElement::LineTo, {20, 0}}}},
      {"coincident",
       0,
       true,
       {{PathElement::MoveTo, {0, 0}}, {PathElement::LineTo, {10, 0}}, {PathElement::LineTo, {20, 0}}}},
      {"just under half a point", 0.4999, true, {}},
      {"half a point apart", 0.5, false, {}},
      {"further apart", 3, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearLayer(0);
    // Clears the steps of the round before, so the action name read below must come from this
    // join.
    undoManager().removeAllActions();
    const GraphicPtr a = line(0, {{0, 0}, {10, 0}});
    const GraphicPtr b = line(0, {{10 + c.gap, 0}, {20, 0}});
    select({a, b});
    // Holds the sources in their order on the layer, to compare with when nothing was joined.
    const std::vector<GraphicPtr> before = layer(0).getGraphics();

    ASSERT_TRUE(send("joinPaths:", kPVJoinPathsTag));
    EXPECT_EQ(undoManager().undoActionName(), "Join Paths") << "a step also when nothing meets";
    if (!c.joins) {
      EXPECT_EQ(layer(0).graphics(), before);
      EXPECT_EQ(selected(), before);
      continue;
    }
    ASSERT_EQ(layer(0).count(), 1);
    const GraphicPtr joined = layer(0).graphics().front();
    EXPECT_FALSE(joined->isClosed());
    if (!c.expected.empty()) {
      EXPECT_EQ(outline(*joined->getPath()), c.expected);
    }
  }
}

TEST_F(PathCommandsTest, APathStartingWhereTheFirstStartsIsReversedAndPutInFront)
{
  const GraphicPtr a = line(0, {{0, 0}, {10, 0}});
  // Starts at the first path's start. To end there it has to run backwards, (5, 15), (0, 10), (0,
  // 0), and the first path then follows in its own direction.
  const GraphicPtr b = line(0, {{0, 0}, {0, 10}, {5, 15}});
  select({a, b});
  ASSERT_TRUE(send("joinPaths:", kPVJoinPathsTag));
  ASSERT_EQ(layer(0).count(), 1);
  EXPECT_EQ(outline(*layer(0).graphics().front()->getPath()),
            (std::vector<std::pair<PathElement, Point>>{{PathElement::MoveTo, {5, 15}},
                                                        {PathElement::LineTo, {0, 10}},
                                                        {PathElement::LineTo, {0, 0}},
                                                        {PathElement::LineTo, {10, 0}}}));
}

TEST_F(PathCommandsTest, AChainTakesTheFirstPathsPaintAndTheCapAndJoinOfThePathAtItsStart)
{
  // This box and the one added last stand on either side of the sources, so the layer's order
  // shows where the joined path was put.
  const GraphicPtr below = box(0, {100, 100, 5, 5});
  // A's end meets C's start, B's end meets A's start: B-A-C.
  PVPathGraphic::Attributes aAttributes = strokedLine({{10, 0}, {20, 0}}, Color::deviceRGB(0.9, 0, 0), 3);
  // A is the lowest source but ends up in the middle of the chain, which separates "first on the
  // layer" from "first in the chain".
  aAttributes.startArrowName = "Triangle";
  aAttributes.endArrowName = "Bar";
  aAttributes.lineDashName = std::nullopt;
  aAttributes.alpha = 0.5;
  aAttributes.lineCapStyle = 0;
  aAttributes.lineJoinStyle = 0;
  const GraphicPtr a = PVPathGraphic::make(aAttributes);
  layer(0).addGraphic(a);
  // B becomes the chain's start, and its cap and join differ from A's. Its colour and width differ
  // too and must not show up in the result.
  PVPathGraphic::Attributes bAttributes = strokedLine({{0, 0}, {10, 0}}, Color::deviceRGB(0, 0.9, 0), 1);
  bAttributes.lineCapStyle = 1;
  bAttributes.lineJoinStyle = 2;
  const GraphicPtr b = PVPathGraphic::make(bAttributes);
  layer(0).addGraphic(b);
  PVPathGraphic::Attributes cAttributes = strokedLine({{20, 0}, {30, 0}}, Color::deviceRGB(0, 0, 0.9), 5);
  cAttributes.lineCapStyle = 2;
  const GraphicPtr c = PVPathGraphic::make(cAttributes);
  layer(0).addGraphic(c);
  const GraphicPtr above = box(0, {120, 100, 5, 5});
  const platform::PlistDictionary saved0 = saved();
  select({a, b, c});
  const std::vector<GraphicPtr> before = layer(0).getGraphics();

  ASSERT_TRUE(send("joinPaths:", kPVJoinPathsTag));
  const std::vector<GraphicPtr> fresh = added(before);
  ASSERT_EQ(fresh.size(), 1u);
  const GraphicPtr joined = fresh.front();
  EXPECT_EQ(layer(0).graphics(), (std::vector<GraphicPtr>{below, joined, above})) << "in A's place";
  EXPECT_EQ(outline(*joined->getPath()), (std::vector<std::pair<PathElement, Point>>{{PathElement::MoveTo, {0, 0}},
                                                                                     {PathElement::LineTo, {10, 0}},
                                                                                     {PathElement::LineTo, {20, 0}},
                                                                                     {PathElement::LineTo, {30, 0}}}));
  // Colour, width, arrowheads and alpha all come from A: the width is 3, not B's 1 or C's 5. The
  // cap 1 and the join 2 below are B's.
  EXPECT_EQ(joined->strokeColor(), a->strokeColor());
  EXPECT_EQ(joined->maxLineWidth(), 3);
  EXPECT_EQ(joined->startArrowName(), "Triangle");
  EXPECT_EQ(joined->endArrowName(), "Bar");
  EXPECT_EQ(joined->alpha(), 0.5);
  EXPECT_EQ(joined->lineCapStyle(), 1u);
  EXPECT_EQ(joined->lineJoinStyle(), 2u);
  EXPECT_EQ(joined->fillType(), 0u);

  // Undo puts the sources back as they were; they come back unselected.
  ASSERT_TRUE(undoManager().undo());
  // The same pointers in the same order, so undo puts the original graphics back and doesn't build
  // copies.
  EXPECT_EQ(layer(0).graphics(), before);
  EXPECT_EQ(saved(), saved0);
}

TEST_F(PathCommandsTest, AChainMeetingItselfIsClosedUnfilledButASinglePathIsNot)
{
  const GraphicPtr a = line(0, {{0, 0}, {10, 0}, {10, 10}});
  // Starts on the first path's end and stops at (0, 0.2), within half a point of that path's
  // start, so the finished chain meets itself.
  const GraphicPtr b = line(0, {{10, 10}, {0, 10}, {0, 0.2}});
  // Its ends are only 0.1 apart, but it meets no other path. Closing needs a chain of at least
  // two, so it stays open.
  const GraphicPtr self = line(0, {{40, 0}, {50, 0}, {40, 0.1}});
  select({a, b, self});
  const std::vector<GraphicPtr> before = layer(0).getGraphics();

  ASSERT_TRUE(send("joinPaths:", kPVJoinPathsTag));
  const std::vector<GraphicPtr> fresh = added(before);
  ASSERT_EQ(fresh.size(), 1u);
  const GraphicPtr joined = fresh.front();
  EXPECT_TRUE(joined->isClosed());
  EXPECT_EQ(joined->fillType(), 0u);
  const auto elements = outline(*joined->getPath());
  ASSERT_GE(elements.size(), 2u);
  // A joined closed path carries a move back to its start after the closing element, so the
  // closing element is the last but one.
  EXPECT_EQ(elements[elements.size() - 2].first, PathElement::ClosePath);
  EXPECT_EQ(elements.back(), std::make_pair(PathElement::MoveTo, Point{0, 0}));
  EXPECT_FALSE(self->isClosed());
  // Still having an owner shows that it was left on the layer and not replaced.
  EXPECT_TRUE(self->owner());
}

TEST_F(PathCommandsTest, JoinedSourcesLeaveTheSelectionAndTheRestStaysAsItWas)
{
  context().setAllowPickingLockedObjects(true);
  const GraphicPtr a = line(0, {{0, 0}, {10, 0}});
  const GraphicPtr rectangle = box(0, {50, 50, 10, 10});
  const GraphicPtr b = line(0, {{10, 0}, {20, 5}});
  const GraphicPtr lonely = line(0, {{60, 0}, {70, 0}});
  // Starts at (20, 5), where B ends. Were it not locked, it would be joined as the third part of
  // the chain.
  const GraphicPtr locked = line(0, {{20, 5}, {30, 5}});
  locked->setLocked(true);
  // An object-brush stroke whose motif holds a path answers isPath, but it
  // has no ends of its own: it is no candidate even though its centre line
  // starts where A does.
  auto motif = PVGroupGraphic::make();
  motif->addGraphic(PVPathGraphic::make(strokedLine({{0, 0}, {4, 0}}, Color::black(), 1)));
  // The line runs from (-10, 0) to (0, 0), so its end falls on A's start and only the kind of
  // graphic keeps it out of the chain.
  BezierPath centre;
  centre.moveTo({-10, 0});
  centre.lineTo({0, 0});
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kObject);
  const GraphicPtr stroke =
      PVObjectBrushGraphic::make({motif}, {-10, 0, 0, 0, 0, 0, 1, 1}, 2, centre, std::nullopt, brush, 0, 1, true);
  // Confirms that the stroke passes for an open path. Otherwise the test would hold for a simpler
  // reason than the one it is about.
  ASSERT_TRUE(stroke && stroke->isPath() && !stroke->isClosed());
  layer(0).addGraphic(stroke);
  select({a, rectangle, b, lonely, locked, stroke});
  const std::vector<GraphicPtr> before = layer(0).getGraphics();
  NotificationCounter selectionChanged(PVSelectionChanged, selection.get());

  ASSERT_TRUE(send("joinPaths:", kPVJoinPathsTag));
  // A and B both leave the selection, but observers hear of it once.
  EXPECT_EQ(selectionChanged.count, 1);
  const std::vector<GraphicPtr> fresh = added(before);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_FALSE(fresh[0]->isSelected());
  // The graphics that weren't joined keep their order in the selection, and the joined path isn't
  // added to it.
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{rectangle, lonely, locked, stroke}));
  EXPECT_EQ(layer(0).positionOfGraphic(*a), PVGraphicOwner::kNotFound);
  EXPECT_FALSE(a->isSelected());
  EXPECT_EQ(layer(0).graphics(), (std::vector<GraphicPtr>{fresh[0], rectangle, lonely, locked, stroke}));

  ASSERT_TRUE(undoManager().undo());
  // Undo and redo each post once more, so the count goes from 1 to 2 to 3.
  EXPECT_EQ(selectionChanged.count, 2);
  EXPECT_EQ(layer(0).graphics(), before);
  ASSERT_TRUE(undoManager().redo());
  EXPECT_EQ(selectionChanged.count, 3);
  EXPECT_EQ(layer(0).graphics(), (std::vector<GraphicPtr>{fresh[0], rectangle, lonely, locked, stroke}));
}

TEST_F(PathCommandsTest, OneCandidateRecordsNoStepButStillTellsTheSelectionsObservers)
{
  const GraphicPtr open = line(0, {{0, 0}, {10, 0}});
  // Its corner touches the line's end at (10, 0), but it is closed and so no candidate. That
  // leaves one open path and nothing to join it with.
  const GraphicPtr rectangle = box(0, {10, 0, 10, 10});
  select({open, rectangle});
  NotificationCounter selectionChanged(PVSelectionChanged, selection.get());
  ASSERT_TRUE(send("joinPaths:", kPVJoinPathsTag));
  // Two candidates that don't meet still record a step; a lone candidate doesn't.
  EXPECT_FALSE(undoManager().canUndo());
  EXPECT_EQ(selectionChanged.count, 1);
  // The selection must not be left silent when the command ends early, or later changes would go
  // unnoticed.
  EXPECT_TRUE(selection->postsNotifications());
  EXPECT_EQ(layer(0).count(), 2);
  EXPECT_TRUE(takeChanges().empty());
}

TEST_F(PathCommandsTest, PathsOnTwoLayersOnlyShowTheAlert)
{
  const GraphicPtr a = line(0, {{0, 0}, {10, 0}});
  // The two lines coincide at (10, 0) and would be joined on one layer, so only the difference in
  // layers stops the command.
  const GraphicPtr b = line(1, {{10, 0}, {20, 0}});
  select({a, b});
  NotificationCounter selectionChanged(PVSelectionChanged, selection.get());
  DialogScript script;
  // The answer is prepared before the command runs, because the alert appears while it is running.
  script.click("OK");
  ASSERT_TRUE(send("joinPaths:", kPVJoinPathsTag));
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0].front(), "Mixed Selection");
  EXPECT_FALSE(undoManager().canUndo());
  // Unlike the case of a lone candidate, stopping at the alert posts nothing to the selection's
  // observers.
  EXPECT_EQ(selectionChanged.count, 0);
  EXPECT_TRUE(selection->postsNotifications());
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{a, b}));
  EXPECT_EQ(layer(0).count(), 1);
}

TEST_F(PathCommandsTest, AJoinRedrawsArrowheadsThatMovedToOtherEnds)
{
  // B's end meets A's start: the chain starts at B's far end, where A's
  // large start arrowhead now sits, outside everything the sources covered.
  PVPathGraphic::Attributes aAttributes = strokedLine({{100, 80}, {140, 80}}, Color::black(), 6);
  aAttributes.startArrowName = "Square";
  const GraphicPtr a = PVPathGraphic::make(aAttributes);
  layer(0).addGraphic(a);
  // Ends on A's start at (100, 80), so the chain begins at (40, 40) and the arrowhead has to be
  // drawn there.
  const GraphicPtr b = line(0, {{40, 40}, {40, 80}, {100, 80}}, Color::black(), 1);
  select({a, b});
  canvas->display();
  ASSERT_TRUE(send("joinPaths:", kPVJoinPathsTag));
  ASSERT_EQ(layer(0).count(), 1);
  EXPECT_EQ(layer(0).graphics().front()->startArrowName(), "Square");
  expectScreenIsUpToDate();
  ASSERT_TRUE(undoManager().undo());
  // Undo moves the arrowhead back, so the place it leaves and the place it returns to must both be
  // repainted.
  expectScreenIsUpToDate();
}

// The joiner's tie-breaks, on paths alone.
TEST(PVPathJoinerTest, EarlierPathsWinAndTheEndGrowsBeforeTheStart)
{
  const auto polyline = [](std::vector<Point> points) {
    BezierPath path;
    path.appendPolygon(points);
    return path;
  };
  // The members are indices into the paths in the order in which they were taken, not in the order
  // along the chain. In the case with {0, 2, 1} the finished line runs through 1, 0, 2.
  struct Case {
    const char* name;
    std::vector<BezierPath> paths;
    std::vector<std::vector<std::size_t>> members;
    Point first;  // of the first chain
    Point last;
  };
  // In the first two cases both ends of the second path are 0.1 from the chain's end or start, so
  // distance can't decide and only the tie-break does. Reversing the path instead would swap its
  // ends and show up in the first or last point.
  const std::vector<Case> cases = {
      // Both ends of the second path lie near the chain's end: it is
      // taken as it runs.
      {"at the end a start beats an end",
       {polyline({{0, 0}, {10, 0}}), polyline({{10, 0.1}, {15, 5}, {10, -0.1}})},
       {{0, 1}},
       {0, 0},
       {10, -0.1}},
      // Both ends near the chain's start: it is put in front as it runs.
      {"at the start an end beats a start",
       {polyline({{0, 0}, {10, 0}}), polyline({{0.1, 0}, {-5, 5}, {-0.1, 0}})},
       {{0, 1}},
       {0.1, 0},
       {10, 0}},
      {"of two paths meeting one end the earlier is taken",
       {polyline({{0, 0}, {10, 0}}), polyline({{10, 0}, {20, 0}}), polyline({{10, 0}, {10, 9}})},
       {{0, 1}},
       {0, 0},
       {20, 0}},
      {"the end grows as far as it goes before the start",
       {polyline({{10, 0}, {20, 0}}), polyline({{0, 0}, {10, 0}}), polyline({{20, 0}, {30, 0}})},
       {{0, 2, 1}},
       {0, 0},
       {30, 0}},
      {"later chains start from what is left",
       {polyline({{0, 0}, {1, 0}}), polyline({{9, 9}, {8, 8}}), polyline({{1, 0}, {2, 0}}), polyline({{8, 8}, {7, 7}})},
       {{0, 2}, {1, 3}},
       {0, 0},
       {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Works on bare paths without a canvas, layers or undo, so a failure here points at the joiner
    // and not at the command around it.
    const std::vector<PVPathJoiner::Chain> chains = PVPathJoiner(c.paths).join();
    std::vector<std::vector<std::size_t>> members;
    for (const PVPathJoiner::Chain& chain : chains)
      members.push_back(chain.members);
    EXPECT_EQ(members, c.members);
    // Fatal, because the checks below read the first chain.
    ASSERT_FALSE(chains.empty());
    Point first;
    Point last;
    // Fills in both ends of the path, the first point and the last. Only the first chain's ends
    // are compared; later chains are checked by their members.
    getFirstPoint(chains.front().path, first, last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_FALSE(chains.front().closed);
  }
}

}  // namespace
}  // namespace pellmark::testing
