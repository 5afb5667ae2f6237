/*
 * Attaches control sets to a real panel window and checks how their rows stack, draw and pass on a
 * tool context and dictionary. The usual path is to list the rows, attach the set with a context,
 * validate or click, then detach. The title, separator and example rows are shared objects rather
 * than one per set, so example visibility and the drawer outlast a test unless it puts them back.
 */
#include "options/OptionsFixture.h"
#include "options/framework/PVDisplayExampleControlsView.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/framework/PVSeparatorControlsView.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

using namespace pellmark::testing;
using platform::gui::View;

namespace {

// A row whose interface file does not exist.
class RowWithoutFile : public PVToolControlsView {
public:
  // With no file there is no view to load, so the row takes up no height in a stack.
  RowWithoutFile() : PVToolControlsView("NoSuchControlsView") {}
};

// A row that brings a dictionary of its own, as the polygon row does.
class RowWithToolInfo : public PVToolControlsView {
public:
  RowWithToolInfo() : PVToolControlsView("NoSuchControlsView") {}
  PVToolInfo* ownToolInfo() override { return &info; }
  // Handed out by address, so the row must outlive the context's use of it.
  PVToolInfo info{{"radius", 1.0}};
};

PVToolControlsView* separator()
{
  return &PVSeparatorControlsView::sharedControlsView();
}

PVToolControlsView* header()
{
  return &PVHeaderLabelControlsView::sharedControlsView();
}

PVToolControlsView* example()
{
  return &PVDisplayExampleControlsView::sharedControlsView();
}

}  // namespace

TEST_F(OptionsTest, RowsStackBottomUpAtTheRunningHeightWithTheTitleOnTop)
{
  static RowWithoutFile& missing = PVToolControlsView::sharedControlsView<RowWithoutFile>();
  ASSERT_NE(header()->controlsView(), nullptr);
  ASSERT_NE(example()->controlsView(), nullptr);
  const double exampleHeight =
      example()->controlsView()->frame().height() +
      PVDisplayExampleControlsView::sharedControlsView().displayExampleContainingView()->frame().height();
  struct Case {
    std::string name;
    PVToolControlSet::ViewList list;
    double height;
  };
  // Rows are listed from the bottom up; a rule is 9 points high and the title 24. Four rules and
  // the title give 36 + 24 = 60, and a row without its file adds 0, so the last case is 33.
  const std::vector<Case> cases = {
      {"title alone", {header()}, 24},
      {"four rules", {separator(), separator(), separator(), separator(), header()}, 4 * 9 + 24},
      {"example and rule", {example(), separator(), header()}, exampleHeight + 9 + 24},
      {"row without its file", {&missing, separator(), &missing, header()}, 9 + 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestControlSet set;
    set.setToolControlsViews(c.list);
    const platform::Size size = attach(set, canvas.context.get());
    EXPECT_EQ(size.width, 224);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(set.controlSetView().frame(), platform::Rect(0, 0, 224, c.height));
    // The title is the top row; every other row lies below it.
    const View* title = header()->controlsView();
    EXPECT_EQ(title->superview(), &set.controlSetView());
    // Coordinates grow upward, so the last listed row ends at the full height: in the 60-point
    // stack the title spans 36 to 60.
    EXPECT_EQ(title->frame().maxY(), c.height);
    EXPECT_EQ(set.toolContext(), canvas.context.get());
    for (PVToolControlsView* row : c.list)
      EXPECT_EQ(row->toolContext(), canvas.context.get());

    // The context is cleared while the rows are still attached, so that the shared rows do not
    // keep pointing at it after the set is gone.
    set.setToolContext(nullptr);
    set.detachFromSuperview();
    EXPECT_EQ(title->superview(), nullptr);
    EXPECT_EQ(PVSeparatorControlsView::sharedControlsView().numInUse(), 0);
    EXPECT_EQ(header()->toolContext(), nullptr);
  }
}

TEST_F(OptionsTest, SeparatorPoolGrowsPastItsRoomAndGivesBackTheLastTakenFirst)
{
  PVSeparatorControlsView& pool = PVSeparatorControlsView::sharedControlsView();
  TestControlSet set;
  // One shared row listed twelve times: each listing has to take a separate box from the pool,
  // since a view can have only one superview.
  set.setToolControlsViews(PVToolControlSet::ViewList(12, separator()));
  EXPECT_EQ(attach(set, canvas.context.get()).height, 12 * 9);
  EXPECT_EQ(pool.numInUse(), 12);
  // At least, not exactly: the shared pool may already have grown in an earlier test.
  EXPECT_GE(pool.poolSize(), 12u);
  // Each rule is a box of its own, stacked one above the other.
  std::vector<View*> rules = set.controlSetView().subviews();
  ASSERT_EQ(rules.size(), 12u);
  for (std::size_t i = 0; i < rules.size(); ++i)
    EXPECT_EQ(rules[i]->frame().minY(), 9.0 * double(i));

  set.detachFromSuperview();
  EXPECT_EQ(pool.numInUse(), 0);
  EXPECT_TRUE(set.controlSetView().subviews().empty());
  pool.detachFromSuperview();  // none in use: stays at 0
  EXPECT_EQ(pool.numInUse(), 0);
}

TEST_F(OptionsTest, ExampleButtonHidesTheExampleInEveryPanelAndAsksForALayout)
{
  PVDisplayExampleControlsView& block = PVDisplayExampleControlsView::sharedControlsView();
  ASSERT_TRUE(PVDisplayExampleControlsView::exampleVisible());
  const double exampleHeight = block.displayExampleContainingView()->frame().height();
  TestControlSet first;
  first.setToolControlsViews({example(), header()});
  TestControlSet second;
  second.setToolControlsViews({separator(), example(), header()});
  // Only one set is attached at a time, because both list the same shared example row. Both
  // heights are taken while the example is visible, as the reference for the smaller ones below.
  const double firstHeight = attach(first, canvas.context.get()).height;
  first.detachFromSuperview();
  const double secondHeight = attach(second, canvas.context.get()).height;

  NotificationCount layouts(kPVToolUINeedsLayout);
  ASSERT_NE(block.showExampleButton(), nullptr);
  QTest::mouseClick(block.showExampleButton(), Qt::LeftButton);
  EXPECT_FALSE(PVDisplayExampleControlsView::exampleVisible());
  EXPECT_EQ(layouts.count, 1);
  // The object is compared by address, and the canvas has two base classes, so the cast picks the
  // one it is posted as.
  EXPECT_EQ(layouts.object, static_cast<const PVActiveCanvas*>(&canvas));

  second.detachFromSuperview();
  EXPECT_EQ(attach(second, canvas.context.get()).height, secondHeight - exampleHeight);
  second.detachFromSuperview();
  EXPECT_EQ(attach(first, canvas.context.get()).height, firstHeight - exampleHeight);
  EXPECT_FALSE(block.showExampleButton()->isChecked());
  EXPECT_EQ(block.displayExampleContainingView()->superview(), nullptr);

  QTest::mouseClick(block.showExampleButton(), Qt::LeftButton);
  EXPECT_TRUE(PVDisplayExampleControlsView::exampleVisible());
  // Restores the shared setting even when the second click did not, since the checks above do not
  // end the test.
  PVDisplayExampleControlsView::setExampleVisible(true);
}

TEST_F(OptionsTest, ExampleIsGreyWithoutAContextAndTheCanvasColourWithOne)
{
  PVDisplayExampleControlsView& block = PVDisplayExampleControlsView::sharedControlsView();
  PVHeaderLabelControlsView& title = PVHeaderLabelControlsView::sharedControlsView();
  TestControlSet set;
  set.setToolControlsViews({example(), header()});
  // The example's line: black, the 6-point width every example draws with.
  block.setDrawInvocation([](platform::GraphicsContext& gc, const PVDrawOptions& options) {
    EXPECT_GT(options.shadowScale, 0);
    platform::BezierPath line;
    line.moveTo({0, 40});
    line.lineTo({208, 40});
    line.setLineWidth(6);
    gc.setStrokeColor(platform::Color::black());
    gc.strokePath(line);
  });
  shownContent();

  attach(set, nullptr);
  set.validate();
  const PVDisplayExampleView& view = *block.displayExampleView();
  const QColor grey = pixelAt(view, {20, 70});
  EXPECT_NEAR(grey.red(), 128, 3);
  EXPECT_EQ(grey.red(), grey.blue());
  EXPECT_FALSE(title.headerLabelTextField()->isEnabled());
  set.detachFromSuperview();

  attach(set, canvas.context.get());
  set.validate();
  const QColor background = pixelAt(view, {20, 70});
  EXPECT_NEAR(background.redF(), 0.2, 0.02);
  EXPECT_NEAR(background.blueF(), 0.9, 0.02);
  EXPECT_TRUE(title.headerLabelTextField()->isEnabled());
  // Six points of line across y = 40: dark from 37 to 43.
  int dark = 0;
  // Samples lie half a point apart and a quarter point off the edges, so the 6-point line covers
  // exactly 12 of them, 37.25 to 42.75. The background's red is about 51, well over the limit of
  // 20.
  for (double y = 30.25; y < 50; y += 0.5)
    dark += pixelAt(view, {100, y}).red() < 20 ? 1 : 0;
  EXPECT_EQ(dark, 12);
  block.setDrawInvocation({});
}

TEST_F(OptionsTest, PanelInstallsItsOwnDictionaryOrTheOneOfARowAndOtherwiseLeavesTheContextsAlone)
{
  PVToolInfo before{{"num copies", 7}};
  canvas.context->setToolInfo(&before);

  TestControlSet without;
  without.setToolControlsViews({header()});
  attach(without, canvas.context.get());
  without.installToolInfo();
  // Neither the set nor its row has a dictionary, so the one installed before must stay.
  EXPECT_EQ(canvas.context->toolInfo(), &before);
  without.detachFromSuperview();

  RowWithToolInfo row;
  TestControlSet listing;
  listing.setToolControlsViews({&row, header()});
  attach(listing, canvas.context.get());
  listing.validate();
  // Validating is enough to install the row's dictionary; installToolInfo() is not called here.
  EXPECT_EQ(canvas.context->toolInfo(), &row.info);
  listing.detachFromSuperview();

  PVToolInfo own{{"num copies", 5}};
  TestControlSet owning;
  owning.setOwnToolInfo(&own);
  owning.setToolControlsViews({&row, header()});
  attach(owning, canvas.context.get());
  owning.installToolInfo();
  // The set's own dictionary wins over that of a listed row.
  EXPECT_EQ(canvas.context->toolInfo(), &own);
  // The context outlives this test's local dictionaries, so it must not keep the address of one.
  canvas.context->setToolInfo(nullptr);
}

TEST_F(OptionsTest, ExampleWithALineOfItsOwnIsNotDrawnAgainForAChangeOfTheLineWidthAlone)
{
  PVDisplayExampleControlsView& block = PVDisplayExampleControlsView::sharedControlsView();
  TestControlSet set;
  set.setToolControlsViews({example(), header()});
  int drawings = 0;
  auto draw = [&drawings](platform::GraphicsContext&, const PVDrawOptions&) { ++drawings; };
  PVToolContext& context = *canvas.context;
  attach(set, &context);
  panel_->displayIfNeeded();  // the panel as it is on screen
  // As the palette does: every change of the context validates the panel.
  const platform::ObserverToken validating = platform::NotificationCenter::defaultCenter().addObserver(
      PVToolContextChanged, &context, [&set](const auto&) { set.validate(); });
  // Only the addresses count: they tell the example which drawer it has.
  const int owner = 0;
  const int otherOwner = 0;
  struct Case {
    std::string name;
    PVDisplayExampleControlsView::LineWidth lineWidth;
    const void* drawer;
    std::function<void()> change;
    int drawingsMore;
  };
  // A width step is skipped only when the drawer sets its own line width and nothing else changed.
  // A quiet colour change, a pending redraw or a new drawer makes the next validation draw once.
  const std::vector<Case> cases = {
      {"own line, width", PVDisplayExampleControlsView::LineWidth::Own, &owner,
       [&] { context.setMaxLineWidth(context.maxLineWidth() + 1); }, 0},
      {"own line, stroke colour", PVDisplayExampleControlsView::LineWidth::Own, &owner,
       [&] { context.setStrokeColor(platform::Color::calibratedRGB(1, 0, 0, 1)); }, 1},
      {"own line, fill colour set quietly, then width", PVDisplayExampleControlsView::LineWidth::Own, &owner,
       [&] {
         context.setPostsChangeNotifications(false);
         context.setFillColor(platform::Color::calibratedRGB(0, 1, 0, 1));
         context.setPostsChangeNotifications(true);
         context.setMaxLineWidth(context.maxLineWidth() + 1);
       },
       1},
      {"own line, validated for something else", PVDisplayExampleControlsView::LineWidth::Own, &owner,
       [&] { set.validate(); }, 1},
      {"own line, marked for drawing, width", PVDisplayExampleControlsView::LineWidth::Own, &owner,
       [&] {
         block.displayExampleView()->setNeedsDisplay(true);
         context.setMaxLineWidth(context.maxLineWidth() + 1);
       },
       1},
      {"own line, another drawer, width", PVDisplayExampleControlsView::LineWidth::Own, &otherOwner,
       [&] { context.setMaxLineWidth(context.maxLineWidth() + 1); }, 1},
      {"context's line, width", PVDisplayExampleControlsView::LineWidth::Context, &owner,
       [&] { context.setMaxLineWidth(context.maxLineWidth() + 1); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an example validated for the same drawer, so that the count shows the
    // effect of the change alone.
    block.setDrawInvocation(draw, &owner, PVDisplayExampleControlsView::LineWidth::Own);
    set.validate();
    block.setDrawInvocation(draw, c.drawer, c.lineWidth);
    const int before = drawings;
    c.change();
    // Read right after the change, with no display call in between, so the drawing has to happen
    // within the change itself.
    EXPECT_EQ(drawings - before, c.drawingsMore);
  }
  // The drawer holds a reference to the local counter, and the shared block outlives it.
  block.setDrawInvocation({});
}
