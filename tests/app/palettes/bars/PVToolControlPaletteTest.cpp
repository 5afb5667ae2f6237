/*
 * Runs the tool palette against fake canvases and checks which control set it shows, how sets hand
 * over, what a layout leaves on screen and which dropped brushes it takes. Sets are registered
 * under the names that the palette's table gives for tool types; a tool change or layout
 * notification from the active canvas then makes the palette lay out the matching set. The row
 * views are shared between sets, so a row has to leave one panel before it appears in another. A
 * test that registers a local set must switch to another tool and clear the registration before
 * that set goes out of scope.
 */
#include "app/PaletteFakes.h"
#include "app/palettes/framework/PVPaletteCommands.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "app/palettes/bars/PVToolControlPaletteContentView.h"
#include "canvas/engine/PVToolEngine.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "model/PVToolContextChanged.h"
#include "options/framework/PVDisplayExampleControlsView.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/framework/PVSeparatorControlsView.h"
#include "options/framework/PVToolControlSet.h"
#include "options/framework/PVToolControlSetRegistry.h"
#include "options/views/shapes/PVCenterCornerControlsView.h"
#include "options/views/copies/PVNumCopiesControlsView.h"
#include "options/views/shapes/PVOpenClosedControlsView.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/plist/PlistSerialization.h"
#include "support/gui/ScriptedDrag.h"
#include "support/gui/WindowDriver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMimeData>

#include <QLabel>
#include <QScreen>

#include <cmath>
#include <string>
#include <vector>

using namespace pellmark::testing;

namespace {

// One log for all the recording sets, so the order of calls across two sets can be compared. SetUp
// empties it, and tests empty it again to forget the calls made while getting to their starting
// point.
std::vector<std::string> calls;

// A panel of `rules` rules under the title that writes down the calls the
// palette makes.
class RecordingSet : public PVToolControlSet {
public:
  RecordingSet(std::string name, int rules) : name_(std::move(name))
  {
    // Rows are listed from the bottom up, so the title comes last. The same shared rule view is
    // listed `rules` times, and each listing takes up a rule of its own: with 2 rules the panel is
    // 2 * 9 + 24 = 42 high.
    ViewList list(static_cast<std::size_t>(rules), &PVSeparatorControlsView::sharedControlsView());
    list.push_back(&PVHeaderLabelControlsView::sharedControlsView());
    setToolControlsViews(list);
  }

  void deactivateColorWells() override { calls.push_back("deactivate " + name_); }
  void endToolSetWithNextToolType(std::int64_t type) override
  {
    calls.push_back("end " + name_ + " " + std::to_string(type));
  }
  void beginToolSet() override { calls.push_back("begin " + name_); }
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override
  {
    // Counted first, then the hook, then the real layout. A notification posted by the hook
    // therefore reaches the palette while its layout is still under way.
    ++attaches;
    if (onAttach)
      onAttach();
    return PVToolControlSet::attachToSuperview(superview, point);
  }
  void validate() override
  {
    ++validations;
    PVToolControlSet::validate();
  }
  // Takes the address of the caller's dictionary, so a test that passes a local one sets this back
  // to null before the local goes away.
  void own(PVToolInfo* info) { setOwnToolInfo(info); }

  int attaches = 0;
  int validations = 0;
  std::function<void()> onAttach;

private:
  std::string name_;
};

// Three rules, the example and the title: the rules stay put while the
// example comes and goes above them.
struct RulesExampleTitleSet : PVToolControlSet {
  RulesExampleTitleSet()
  {
    ViewList list(3, &PVSeparatorControlsView::sharedControlsView());
    list.push_back(&PVDisplayExampleControlsView::sharedControlsView());
    list.push_back(&PVHeaderLabelControlsView::sharedControlsView());
    setToolControlsViews(list);
  }
};

// The example under two rules and the title: the rules, which draw into
// the panel's pixels, move while the example comes and goes below them.
struct ExampleRulesTitleSet : PVToolControlSet {
  ExampleRulesTitleSet()
  {
    setToolControlsViews({&PVDisplayExampleControlsView::sharedControlsView(),
                          &PVSeparatorControlsView::sharedControlsView(),
                          &PVSeparatorControlsView::sharedControlsView(),
                          &PVHeaderLabelControlsView::sharedControlsView()});
  }
};

// Two rows of segments and a row of copies (a label, a field and a stepper)
// under the example and the title: Qt draws the controls over the panel's
// pixels, and they move as the example comes and goes above them.
struct SegmentsExampleTitleSet : PVToolControlSet {
  SegmentsExampleTitleSet()
  {
    setToolControlsViews({&PVCenterCornerControlsView::sharedControlsView(),
                          &PVOpenClosedControlsView::sharedControlsView(),
                          &PVNumCopiesControlsView::sharedControlsView(),
                          &PVDisplayExampleControlsView::sharedControlsView(),
                          &PVHeaderLabelControlsView::sharedControlsView()});
    setOwnToolInfo(&info);
  }
  // The copies row shows the number kept here. A test changes it from 5 to 12 while the example is
  // hidden and expects the field to read 12 at the end.
  PVToolInfo info{{"num copies", std::int64_t{5}}};
};

// What the screen shows of a window: what Qt painted and flushed there.
QImage onScreen(platform::gui::Window& window)
{
  QWidget* surface = window.surface();
  // Grabs the window from the screen instead of rendering the widget again, so paint events still
  // waiting in Qt's queue are not in the image. Callers process events first.
  return surface->screen()->grabWindow(surface->winId()).toImage();
}

// Every shown view's widget lies where its frame puts it in the window:
// Qt places the controls inside by it and sends them their clicks. A
// widget may reach higher than its frame, never lower.
void expectWidgetsAtTheirFrames(platform::gui::Window& panel)
{
  QWidget* surface = panel.surface();
  const double height = panel.contentHeight();
  QList<QWidget*> widgets = panel.contentView()->findChildren<QWidget*>();
  // findChildren gives only descendants, so the content view is added by hand to be checked as
  // well.
  widgets.push_back(panel.contentView());
  for (QWidget* child : widgets) {
    auto* view = dynamic_cast<platform::gui::View*>(child);
    // Plain Qt widgets inside the rows have no frame of their own to compare with, and hidden
    // views need not lie at theirs.
    if (!view || !view->isVisibleTo(surface))
      continue;
    // The frames count y upwards from the bottom of the window and Qt counts it downwards from the
    // top. In a content 42 high, a title with minY 18 and maxY 42 has its lower edge at Qt's 42 -
    // 18 = 24 and its top at 0.
    const platform::Rect r = view->convertRectToView(view->bounds(), nullptr);
    const QRect widget(view->mapTo(surface, QPoint(0, 0)), view->size());
    SCOPED_TRACE(view->objectName().toStdString());
    EXPECT_EQ(widget.left(), std::lround(r.minX()));
    EXPECT_EQ(widget.width(), std::lround(r.width()));
    EXPECT_EQ(widget.top() + widget.height(), std::lround(height - r.minY()));
    EXPECT_LE(widget.top(), std::lround(height - r.maxY()));
  }
}

// Fixture with three recording sets in the registry and a palette on top of them. The rule counts
// differ, 2, 4 and 1, so the panel's height and the number of rules in use tell which set is laid
// out.
class ToolControlPaletteTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    calls.clear();
    // Made once the interface files can be found: the rows load theirs
    // when first asked for.
    box = std::make_unique<RecordingSet>("box", 2);
    ellipse = std::make_unique<RecordingSet>("ellipse", 4);
    brush = std::make_unique<RecordingSet>("brush", 1);
    sets = {{"PVBoxToolControlSet", box.get()},
            {"PVEllipseToolControlSet", ellipse.get()},
            {"PVBrushToolControlSet", brush.get()}};
    // The factory copies the pointer and returns the same object on each call, so the palette and
    // the test look at one set and its counters.
    for (auto& [name, set] : sets)
      PVToolControlSetRegistry::registerControlSet(name, [set]() -> PVToolControlSet& { return *set; });
    palette = std::make_unique<PVToolControlPalette>();
    ASSERT_NE(palette->palettePanel(), nullptr);
  }
  void TearDown() override
  {
    // The palette goes first, while the sets it may still show exist. The registrations hold plain
    // pointers to the sets, so they are replaced by empty functions before the sets are destroyed.
    palette.reset();
    for (auto& [name, set] : sets)
      PVToolControlSetRegistry::registerControlSet(name, {});
    sets.clear();
    box.reset();
    ellipse.reset();
    brush.reset();
    PaletteTest::TearDown();
  }

  // The canvas becomes active on tool `type`, with the palette on screen.
  void showOn(FakeCanvas& c, std::int64_t type)
  {
    // The type is set before the canvas becomes active because the palette takes its first set
    // from the engine's type at that moment.
    c.engine.type = type;
    c.becomeActive();
    palette->orderFront();
    WindowDriver::showAndWait(*palette->palettePanel());
  }
  void switchTool(FakeCanvas& c, std::int64_t type)
  {
    // Announced before the engine's type changes, so during the notification the engine still
    // reports the old tool and the new type can be had only from the notification's own data.
    platform::NotificationCenter::defaultCenter().post(PVToolEngineToolWillChange, c.engine.notificationSender(),
                                                       {{PVToolEngineToolTypeKey, type}});
    c.engine.type = type;
  }
  // y grows upwards in window frames, so the largest y is the top edge.
  double topEdge() const { return palette->palettePanel()->frame().maxY(); }
  // The example button's effect: the flag flips and the canvas's panel is
  // laid out again.
  void showExample(bool shown)
  {
    PVDisplayExampleControlsView::setExampleVisible(shown);
    // Notification objects are passed as untyped addresses. The cast picks the PVActiveCanvas part
    // of the fake, whose address can differ from that of the whole object.
    platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                       static_cast<const PVActiveCanvas*>(&canvas));
  }

  std::unique_ptr<RecordingSet> box;
  std::unique_ptr<RecordingSet> ellipse;
  std::unique_ptr<RecordingSet> brush;
  std::vector<std::pair<std::string, RecordingSet*>> sets;
  FakeCanvas canvas;
  // A second canvas that stays inactive until a test activates it, to check that the palette
  // ignores its notifications until then.
  FakeCanvas other;
  std::unique_ptr<PVToolControlPalette> palette;
};

class BrushSource : public platform::gui::DraggingSource {
public:
  // Allows every operation for local and foreign targets alike, so a refused drop is the palette's
  // decision and not the source's.
  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool) override
  {
    return platform::gui::kDragOperationEvery;
  }
};

// Brushes dragged onto the palette, and the brush notifications in order.
class BrushDropTest : public ToolControlPaletteTest {
protected:
  void SetUp() override
  {
    ToolControlPaletteTest::SetUp();
    // Registered with no particular sender, so a notification from the wrong object is heard too
    // and shows up in `objects`. The tests compare the whole of `heard`, so the rest of this setup
    // must not post either name.
    for (const char* name : {PVCurrentBrushDidChange, PVBrushUISettingsChanged})
      tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const auto& n) {
        heard.push_back(n.name);
        objects.push_back(n.object);
      }));
    showOn(canvas, 2);
    // Widths chosen to be recognised later: a brush taken by the palette has to come out with 2
    // and 9.
    canvas.context->setMinBrushWidth(2);
    canvas.context->setMaxBrushWidth(9);
  }

  // A brush dragged by this process from the palette's own content to its
  // middle. With `freeFirst` the brush goes before the drag starts (the caller
  // keeping no other reference).
  void dragFromHere(std::shared_ptr<PVBrush> dragged, const std::string& sender, bool freeFirst = false)
  {
    auto pasteboard = platform::gui::Pasteboard::forDrag();
    ASSERT_TRUE(PVBrushPboard::write(*pasteboard, dragged, sender, false));
    // The parameter is this function's own reference. When the caller passes a temporary, this
    // reset frees the brush while its entry is still on the pasteboard.
    if (freeFirst)
      dragged.reset();
    drag(pasteboard);
  }
  // A drag of this process from the palette's own content to its middle.
  void drag(const std::shared_ptr<platform::gui::Pasteboard>& pasteboard)
  {
    platform::gui::Event down;
    down.type = platform::gui::EventType::LeftMouseDown;
    down.location = platform::Point{20, 20};
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    // Made before the drag begins and kept until dragImage returns, so the path is in place for
    // the whole drag.
    ScriptedDrag script(*palette->palettePanel(), dropPath());
    platform::gui::DragSession::dragImage(*palette->contentView(), image, {10, 10}, down, pasteboard, &source, false);
  }
  std::vector<platform::Point> dropPath() const
  {
    const platform::Size content = palette->palettePanel()->contentSize();
    // Two points, so that there is a move within the panel besides the arrival. For the 224 by 42
    // panel of tool 2 they are (112, 21) and (116, 21).
    return {{content.width / 2, content.height / 2}, {content.width / 2 + 4, content.height / 2}};
  }

  BrushSource source;
  std::vector<std::string> heard;
  std::vector<const void*> objects;
  std::vector<platform::ObserverToken> tokens;
};

}  // namespace

TEST_F(ToolControlPaletteTest, TableMapsThirtyTwoToolTypesAndLeavesThePushedToolsOut)
{
  const auto& table = PVToolControlPalette::toolControlSets();
  // The exact size catches an entry added by mistake as well as one lost; the lines below sample
  // the types that share a set.
  EXPECT_EQ(table.size(), 32u);
  for (std::uint64_t type : {9, 24, 25, 26})
    EXPECT_EQ(table.at(type), "PVBrushToolControlSet");
  for (std::uint64_t type = 28; type <= 33; ++type)
    EXPECT_EQ(table.at(type), "PVPathToolControlSet");
  // The pushed tools are looked up with count, since at would throw for a missing key.
  EXPECT_EQ(table.count(11), 0u);
  EXPECT_EQ(table.count(27), 0u);
  EXPECT_EQ(table.at(14), "PVPolygonStarToolControlSet");
}

TEST_F(ToolControlPaletteTest, SwitchingSetsEndsTheOldBeforeTheNewBeginsAndKeepsTheTopEdge)
{
  showOn(canvas, 2);
  EXPECT_EQ(palette->currentToolControlSet(), box.get());
  // The box set has 2 rules of 9 and a title of 24, so 42; the ellipse set with 4 rules gives 60.
  // The panel grows by 18, and with the top edge held its bottom edge moves down by that much.
  EXPECT_EQ(palette->palettePanel()->contentSize().height, 2 * 9 + 24);
  EXPECT_EQ(palette->palettePanel()->contentSize().width, 224);
  const double top = topEdge();
  calls.clear();

  switchTool(canvas, 4);
  // The old set has to let go of its colour wells and end before the new one begins. The end call
  // is told the type that comes next, here 4.
  EXPECT_EQ(calls, (std::vector<std::string>{"deactivate box", "end box 4", "begin ellipse"}));
  EXPECT_EQ(palette->currentToolControlSet(), ellipse.get());
  EXPECT_EQ(palette->palettePanel()->contentSize().height, 4 * 9 + 24);
  EXPECT_NEAR(topEdge(), top, 1);
  EXPECT_EQ(box->controlSetView().superview(), nullptr);
  EXPECT_EQ(ellipse->controlSetView().superview(), palette->contentView());
  // 4 and not 6: the two rules of the box set were given back before or while the ellipse set took
  // its own.
  EXPECT_EQ(PVSeparatorControlsView::sharedControlsView().numInUse(), 4);

  // Two brush tools share a set, which still ends and begins.
  switchTool(canvas, 9);
  // Drops the calls of the switch from ellipse to brush, so only the switch between the two brush
  // tools, 9 and 24, is compared.
  calls.clear();
  switchTool(canvas, 24);
  EXPECT_EQ(calls, (std::vector<std::string>{"deactivate brush", "end brush 24", "begin brush"}));

  // A pushed tool has no panel: the set is taken off, the frame stays.
  const platform::Rect frame = palette->palettePanel()->frame();
  // Called directly, with no notification. Type 11 has no entry in the table, so there is no set
  // to lay out and no height to resize to.
  palette->setTool(11);
  EXPECT_EQ(palette->currentToolControlSet(), nullptr);
  EXPECT_EQ(brush->controlSetView().superview(), nullptr);
  EXPECT_EQ(palette->palettePanel()->frame(), frame);
  EXPECT_EQ(PVSeparatorControlsView::sharedControlsView().numInUse(), 0);
}

TEST_F(ToolControlPaletteTest, FollowsOnlyTheOwningCanvasAndDisablesTheRowsWhenItResigns)
{
  showOn(canvas, 2);
  const int attaches = box->attaches;
  // Flipping the flag makes sure the value really changes, whatever it was. The change comes from
  // a canvas that is not active, so it must cause no layout.
  other.context->setRoundRect(!other.context->roundRect());
  EXPECT_EQ(box->attaches, attaches);
  switchTool(other, 4);
  EXPECT_EQ(palette->currentToolControlSet(), box.get());

  canvas.context->setRoundRect(!canvas.context->roundRect());
  // One change in the active canvas's context gives exactly one more layout.
  EXPECT_EQ(box->attaches, attaches + 1);
  QLabel* title = PVHeaderLabelControlsView::sharedControlsView().headerLabelTextField();
  EXPECT_TRUE(title->isEnabled());

  canvas.resignActive();
  // The set must not keep a pointer to the context of a canvas that has resigned, and its rows go
  // grey for want of one.
  EXPECT_EQ(box->toolContext(), nullptr);
  EXPECT_FALSE(title->isEnabled());
  // No longer observed once resigned.
  canvas.context->setRoundRect(!canvas.context->roundRect());
  EXPECT_EQ(box->attaches, attaches + 1);

  // Another canvas brings its own tool and context.
  other.engine.type = 4;
  other.becomeActive();
  EXPECT_EQ(palette->currentToolControlSet(), ellipse.get());
  // The set is given the context of the canvas that just became active, not that of the one
  // before.
  EXPECT_EQ(ellipse->toolContext(), other.context.get());
}

TEST_F(ToolControlPaletteTest, HidingAndShowingThePalettesAndPanelRequestsValidateAgain)
{
  showOn(canvas, 2);
  int validations = box->validations;
  for (int tab = 0; tab < 2; ++tab)
    platform::NotificationCenter::defaultCenter().post(kPVPalettesDidHideUnhide, nullptr);
  // The same notification is posted for hiding and for showing, and each post validates once, so
  // two posts give two more.
  EXPECT_EQ(box->validations, validations + 2);
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsValidation,
                                                     static_cast<const PVActiveCanvas*>(&canvas));
  EXPECT_EQ(box->validations, validations + 3);

  // A layout asked for during a layout runs once after it, not inside it.
  int nested = 0;
  box->onAttach = [&] {
    // The hook runs on each attach but posts only on the first; posting each time would ask for
    // another layout without end.
    if (nested++ == 0)
      platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                         static_cast<const PVActiveCanvas*>(&canvas));
  };
  const int attaches = box->attaches;
  validations = box->validations;
  palette->layoutPalette();
  // One attach for the layout called here and one for the layout asked for within it. Validation
  // waits until both are done and so runs once.
  EXPECT_EQ(box->attaches, attaches + 2);
  EXPECT_EQ(box->validations, validations + 1);
  // Still the 2 rules of the box set: the second layout must not take two more on top of those in
  // use.
  EXPECT_EQ(PVSeparatorControlsView::sharedControlsView().numInUse(), 2);
  // The hook refers to the local counter, so it is taken off before the counter goes out of scope.
  box->onAttach = nullptr;
}

TEST_F(ToolControlPaletteTest, ALayoutThatChangesNoRowLeavesTheRowsInPlaceAndTheWindowClean)
{
  showOn(canvas, 2);
  // Draws whatever is still pending, so a view found in need of display further down was marked by
  // the layout under test.
  palette->palettePanel()->displayIfNeeded();
  // Re-parenting or showing a row again would redraw it whole.
  struct Moves : QObject {
    bool eventFilter(QObject*, QEvent* e) override
    {
      if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Hide)
        ++count;
      // Returning false lets the event go on to the widget; the filter only counts.
      return false;
    }
    int count = 0;
  } moves;
  platform::gui::View* title = PVHeaderLabelControlsView::sharedControlsView().controlsView();
  ASSERT_NE(title, nullptr);
  const platform::Rect titleFrame = title->frame();
  title->installEventFilter(&moves);
  box->controlSetView().installEventFilter(&moves);

  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                     static_cast<const PVActiveCanvas*>(&canvas));
  // Neither the title row nor the set's view was taken out, hidden or shown again, although a full
  // layout was asked for.
  EXPECT_EQ(moves.count, 0);
  EXPECT_EQ(title->superview(), &box->controlSetView());
  EXPECT_EQ(title->frame(), titleFrame);
  EXPECT_FALSE(palette->palettePanel()->viewsNeedDisplay());
  EXPECT_EQ(PVSeparatorControlsView::sharedControlsView().numInUse(), 2);

  // A set that lists fewer rows leaves the others off the panel.
  switchTool(canvas, 9);
  // From two rules to one, and the shared title row now hangs in the brush set's view.
  EXPECT_EQ(PVSeparatorControlsView::sharedControlsView().numInUse(), 1);
  EXPECT_EQ(title->superview(), &brush->controlSetView());
  title->removeEventFilter(&moves);
}

TEST_F(ToolControlPaletteTest, LayoutsThatResizeThePanelLeaveThePixelsAFullDrawingGives)
{
  RulesExampleTitleSet lines;
  ExampleRulesTitleSet arcs;
  // Taller than every panel before, past the room the window's image had.
  RecordingSet tall("tall", 40);
  // The three names belong to tool types 5, 13 and 12, which the steps below switch to.
  PVToolControlSetRegistry::registerControlSet("PVLineToolControlSet",
                                               [&lines]() -> PVToolControlSet& { return lines; });
  PVToolControlSetRegistry::registerControlSet("PVArcToolControlSet", [&arcs]() -> PVToolControlSet& { return arcs; });
  PVToolControlSetRegistry::registerControlSet("PVFreehandToolControlSet",
                                               [&tall]() -> PVToolControlSet& { return tall; });
  showOn(canvas, 5);
  platform::gui::Window& panel = *palette->palettePanel();
  const auto layOut = [&] {
    platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                       static_cast<const PVActiveCanvas*>(&canvas));
  };
  // The steps run in this order on one window, each starting from the pixels the step before it
  // left. That is what brings out rows moved or uncovered by a resize.
  const struct Step {
    const char* what;
    std::function<void()> run;
  } steps[] = {
      {"example hidden", [&] { PVDisplayExampleControlsView::setExampleVisible(false), layOut(); }},
      {"example shown", [&] { PVDisplayExampleControlsView::setExampleVisible(true), layOut(); }},
      {"hidden again", [&] { PVDisplayExampleControlsView::setExampleVisible(false), layOut(); }},
      {"shown again", [&] { PVDisplayExampleControlsView::setExampleVisible(true), layOut(); }},
      {"a shorter panel", [&] { switchTool(canvas, 2); }},
      {"back to the example", [&] { switchTool(canvas, 5); }},
      {"rules above the example", [&] { switchTool(canvas, 13); }},
      {"rules moved down", [&] { PVDisplayExampleControlsView::setExampleVisible(false), layOut(); }},
      {"rules moved up", [&] { PVDisplayExampleControlsView::setExampleVisible(true), layOut(); }},
      {"taller than ever", [&] { switchTool(canvas, 12); }},
      {"short again", [&] { switchTool(canvas, 2); }},
      {"grown within the room kept", [&] { switchTool(canvas, 5); }},
  };
  double height = panel.contentSize().height;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    // Each step has to change the height; a layout that left the panel's size alone would prove
    // nothing about kept pixels.
    EXPECT_NE(panel.contentSize().height, height);
    height = panel.contentSize().height;
    // The image is taken before display draws the whole panel again, so the two differ wherever
    // the layout moved or kept pixels wrongly.
    const QImage kept = panel.retainedImage();
    panel.display();
    EXPECT_TRUE(kept == panel.retainedImage());
    expectWidgetsAtTheirFrames(panel);
  }
  // The last step leaves the local line set on the panel. The palette is moved to the box set
  // before the registrations and the local sets go.
  switchTool(canvas, 2);
  PVToolControlSetRegistry::registerControlSet("PVLineToolControlSet", {});
  PVToolControlSetRegistry::registerControlSet("PVArcToolControlSet", {});
  PVToolControlSetRegistry::registerControlSet("PVFreehandToolControlSet", {});
}

TEST_F(ToolControlPaletteTest, AfterEachLayoutTheScreenShowsWhatPaintingThePanelAfreshShows)
{
  SegmentsExampleTitleSet lines;
  PVToolControlSetRegistry::registerControlSet("PVLineToolControlSet",
                                               [&lines]() -> PVToolControlSet& { return lines; });
  // A line in the context's colour across the example.
  PVDisplayExampleControlsView& example = PVDisplayExampleControlsView::sharedControlsView();
  int tag = 0;
  example.setDrawInvocation(
      [&](platform::GraphicsContext& gc, const PVDrawOptions&) {
        platform::BezierPath line;
        line.moveTo({10, 20});
        line.lineTo({150, 90});
        line.setLineWidth(6);
        // The colour is read from the context at each drawing, so a drawing kept from before a
        // colour change shows up as a difference.
        gc.setStrokeColor(canvas.context->strokeColor());
        gc.strokePath(line);
      },
      &tag);
  showOn(canvas, 5);
  platform::gui::Window& panel = *palette->palettePanel();
  const struct Step {
    const char* what;
    std::function<void()> run;
  } steps[] = {
      {"example hidden", [&] { showExample(false); }},
      {"example shown", [&] { showExample(true); }},
      {"a row's segment changed", [&] { canvas.context->setFromCenter(!canvas.context->fromCenter()); }},
      {"the example's colour changed",
       [&] { canvas.context->setStrokeColor(platform::Color::calibratedRGB(0.8, 0.1, 0.1)); }},
      {"hidden again", [&] { showExample(false); }},
      {"more copies, shown again",
       [&] {
         // Changed while the example is hidden, so the following layout has to move the copies row
         // and bring its field up to date at once.
         lines.info["num copies"] = std::int64_t{12};
         showExample(true);
       }},
      {"hidden with them", [&] { showExample(false); }},
      {"another panel", [&] { switchTool(canvas, 2); }},
      {"back, the example shown", [&] {
         // The flag goes on while the box panel, which lists no example, is showing. The switch
         // must then bring the line panel in with its example.
         showExample(true);
         switchTool(canvas, 5);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    // Lets Qt carry out the painting the step asked for, so the grab shows what a user would see
    // after the step.
    QCoreApplication::processEvents();
    const QImage shown = onScreen(panel);
    // Two null images compare equal, so a failed grab would otherwise pass the comparison below.
    ASSERT_FALSE(shown.isNull());
    panel.display();
    // Draws the panel's pixels and then Qt's controls over them from scratch; this is the
    // reference the first grab is held against.
    panel.surface()->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown == onScreen(panel));
  }
  EXPECT_EQ(PVNumCopiesControlsView::sharedControlsView().numCopiesTextField()->text(), "12");
  // The example view is shared and the invocation reads this fixture's canvas, so it is taken out
  // before the test ends.
  example.setDrawInvocation({});
  switchTool(canvas, 2);
  PVToolControlSetRegistry::registerControlSet("PVLineToolControlSet", {});
}

TEST_F(ToolControlPaletteTest, AnExampleShownAgainShowsWhatAFreshDrawingShows)
{
  RulesExampleTitleSet lines;
  PVToolControlSetRegistry::registerControlSet("PVLineToolControlSet",
                                               [&lines]() -> PVToolControlSet& { return lines; });
  // A line in the context's colour and width, across the example.
  int drawings = 0;
  PVDisplayExampleControlsView& example = PVDisplayExampleControlsView::sharedControlsView();
  example.setDrawInvocation(
      [&](platform::GraphicsContext& gc, const PVDrawOptions&) {
        ++drawings;
        platform::BezierPath line;
        line.moveTo({10, 20});
        line.lineTo({150, 90});
        line.setLineWidth(canvas.context->maxLineWidth());
        gc.setStrokeColor(canvas.context->strokeColor());
        gc.strokePath(line);
      },
      &drawings);
  showOn(canvas, 5);
  platform::gui::Window& panel = *palette->palettePanel();
  const struct Case {
    const char* whileHidden;
    std::function<void()> change;
    // Whether showing the example again has to run the drawing, or may put back the pixels it had
    // when it was hidden.
    bool drawsAgain;
  } cases[] = {
      {"nothing", [] {}, false},
      {"a wider line", [&] { canvas.context->setMaxLineWidth(canvas.context->maxLineWidth() + 3); }, true},
      {"another colour", [&] { canvas.context->setStrokeColor(platform::Color::calibratedRGB(0.8, 0.1, 0.1)); }, true},
      {"other units", [] { platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr); }, true},
      {"a layout", [&] { showExample(false); }, true},
      {"nothing again", [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whileHidden);
    showExample(false);
    c.change();
    // Counted after the change, so a drawing made by the change itself is left out and only those
    // made by showing the example count.
    const int before = drawings;
    showExample(true);
    // Compares only whether a drawing happened, not how many. With nothing changed the count must
    // stay as it was; a new width, colour or unit, or another layout while hidden, must raise it.
    EXPECT_EQ(drawings != before, c.drawsAgain);
    const QImage shown = panel.retainedImage();
    panel.display();
    // Holds in both kinds of case: pixels put back without drawing must be as good as new ones.
    EXPECT_TRUE(shown == panel.retainedImage());
  }
  example.setDrawInvocation({});
  switchTool(canvas, 2);
  PVToolControlSetRegistry::registerControlSet("PVLineToolControlSet", {});
}

TEST_F(ToolControlPaletteTest, TheExampleComesAndGoesInPlaceAndLeavesWithItsPanel)
{
  // Two separate sets with the same rows, so the one shared example view has two panels it could
  // lie in.
  RulesExampleTitleSet lines;
  RulesExampleTitleSet arcs;
  PVToolControlSetRegistry::registerControlSet("PVLineToolControlSet",
                                               [&lines]() -> PVToolControlSet& { return lines; });
  PVToolControlSetRegistry::registerControlSet("PVArcToolControlSet", [&arcs]() -> PVToolControlSet& { return arcs; });
  showOn(canvas, 5);
  platform::gui::View* example = PVDisplayExampleControlsView::sharedControlsView().displayExampleContainingView();
  ASSERT_NE(example, nullptr);
  ASSERT_EQ(example->superview(), &lines.controlSetView());
  struct Reparents : QObject {
    bool eventFilter(QObject*, QEvent* e) override
    {
      count += e->type() == QEvent::ParentChange;
      return false;
    }
    int count = 0;
  } reparents;
  example->installEventFilter(&reparents);
  // Taken in window coordinates while the example is still shown, to ask later what lies at the
  // spot it used to cover.
  const platform::Point inExample = example->convertPointToView({20, 20}, nullptr);

  // Hidden and shown within one panel, it stays in it. Hidden, it takes
  // no click, ours or Qt's, even with its widget above the rows that now
  // lie where it lay: Qt's clicks reach the button and the title there.
  example->raise();
  showExample(false);
  EXPECT_TRUE(example->isLeftOut());
  EXPECT_EQ(example->superview(), &lines.controlSetView());
  // Our own hit test is checked here; childAt below asks the same of Qt, which goes by its own
  // order of widgets.
  EXPECT_NE(palette->contentView()->hitTest(inExample), example);
  QWidget* surface = palette->palettePanel()->surface();
  const PVDisplayExampleControlsView& row = PVDisplayExampleControlsView::sharedControlsView();
  QWidget* button = row.showExampleButton();
  QWidget* title = PVHeaderLabelControlsView::sharedControlsView().controlsView();
  ASSERT_TRUE(button && title);
  EXPECT_EQ(surface->childAt(button->mapTo(surface, button->rect().center())), button);
  const QWidget* underTitle = surface->childAt(title->mapTo(surface, title->rect().center()));
  // childAt returns the deepest widget, which may be a label inside the title row, so a descendant
  // of the title counts too.
  EXPECT_TRUE(underTitle == title || title->isAncestorOf(underTitle));
  showExample(true);
  EXPECT_FALSE(example->isLeftOut());
  EXPECT_FALSE(example->isHidden());
  // Hiding and showing went by without one change of parent, so the example kept its place in the
  // line set's view.
  EXPECT_EQ(reparents.count, 0);

  // Hidden, it leaves the panel it lay in for another, with it or without.
  showExample(false);
  switchTool(canvas, 13);
  // The arc set lists the example too, but with the flag off it is not put in; it only leaves the
  // line panel.
  EXPECT_EQ(example->superview(), nullptr);
  switchTool(canvas, 2);
  EXPECT_EQ(example->superview(), nullptr);
  // Switched on while the box panel is up, which has no row for it. The example then has to appear
  // in the arc panel, neither hidden nor left out from before.
  showExample(true);
  switchTool(canvas, 13);
  EXPECT_EQ(example->superview(), &arcs.controlSetView());
  EXPECT_FALSE(example->isHidden());
  EXPECT_FALSE(example->isLeftOut());
  expectWidgetsAtTheirFrames(*palette->palettePanel());

  example->removeEventFilter(&reparents);
  switchTool(canvas, 2);
  PVToolControlSetRegistry::registerControlSet("PVLineToolControlSet", {});
  PVToolControlSetRegistry::registerControlSet("PVArcToolControlSet", {});
}

TEST_F(ToolControlPaletteTest, WithThePaletteClosedToolsStillFindTheirPanelsDictionary)
{
  PVToolInfo copies{{"num copies", std::int64_t{5}}};
  ellipse->own(&copies);
  // The canvas becomes active without orderFront, so the palette works off screen for the whole
  // test.
  canvas.engine.type = 2;
  canvas.becomeActive();
  ASSERT_FALSE(palette->isVisible());
  const int validations = ellipse->validations;
  switchTool(canvas, 4);
  EXPECT_EQ(ellipse->validations, validations);  // controls validate only on screen
  // Stops here on null, as the lines below go through the pointer.
  ASSERT_NE(canvas.context->toolInfo(), nullptr);
  // The same address, not an equal copy: the tool reads the very dictionary its panel changes.
  EXPECT_EQ(canvas.context->toolInfo(), &copies);
  EXPECT_EQ(std::any_cast<std::int64_t>(canvas.context->toolInfo()->at("num copies")), 5);
  // Both the set and the canvas's context point to the local dictionary, so both are cleared
  // before it goes away.
  ellipse->own(nullptr);
  canvas.context->setToolInfo(nullptr);
}

TEST_F(BrushDropTest, ABrushFromABrushViewBecomesTheCurrentBrushAsACopyInTheContextsColourAndWidths)
{
  auto dragged = std::make_shared<PVBrush>();
  dragged->setBrushType(2);  // multi-hair: the brush tool 24
  // Forgets any tools set before, so the list checked below holds only the drop's own switch.
  canvas.engine.toolsSet.clear();
  dragFromHere(dragged, "PVBrushLibrary");

  const std::shared_ptr<PVBrush>& current = canvas.context->currentBrush();
  ASSERT_NE(current, nullptr);
  // The palette keeps a brush of its own, so giving it the context's colour and widths leaves the
  // dragged one alone.
  EXPECT_NE(current, dragged);
  EXPECT_EQ(current->brushType(), 2);
  EXPECT_EQ(current->brushColor(), canvas.context->fillColor());
  EXPECT_EQ(current->minBrushWidth(), 2);
  EXPECT_EQ(current->maxBrushWidth(), 9);
  // Brush type 2 belongs to tool 24, so taking the brush also moves the engine there from tool 2,
  // and does so once.
  EXPECT_EQ(canvas.engine.toolsSet, (std::vector<std::int64_t>{24}));
  // The new current brush is announced first and the changed settings second, each once.
  EXPECT_EQ(heard, (std::vector<std::string>{PVCurrentBrushDidChange, PVBrushUISettingsChanged}));
  for (const void* object : objects)
    EXPECT_EQ(object, static_cast<const PVActiveCanvas*>(&canvas));
}

TEST_F(BrushDropTest, ThePalettesOwnBrushesOtherProgramsDataAndFreedBrushesAreRefused)
{
  auto dragged = std::make_shared<PVBrush>();
  dragged->setBrushType(2);
  // A copy of the pointer and not a reference, which would follow a change of the current brush
  // and hide it from the check at the end.
  const std::shared_ptr<PVBrush> before = canvas.context->currentBrush();

  // A good brush, refused only because the sender's class is the palette itself.
  dragFromHere(dragged, "PVToolControlPalette");
  // The temporary is the only reference, so the brush is gone before the drag begins, and what the
  // pasteboard says about it no longer leads to a live brush.
  dragFromHere(std::make_shared<PVBrush>(), "PVBrushButton", /*freeFirst=*/true);
  // A property list without the brush's token.
  auto withoutToken = platform::gui::Pasteboard::forDrag();
  // Only the sender's class is given, and it is one the palette does not refuse by name, so the
  // missing token has to be what stops the drop.
  withoutToken->declareTypes({PVBrushPboardType});
  withoutToken->setPropertyList(platform::PlistValue(platform::PlistDictionary{
                                    {PVPboardBrushSenderClassKey, platform::PlistValue("PVBrushButton")}}),
                                PVBrushPboardType);
  drag(withoutToken);

  // The very bytes of a drag of ours, from another program.
  auto pasteboard = platform::gui::Pasteboard::forDrag();
  PVBrushPboard::write(*pasteboard, dragged, "PVBrushButton", false);
  // Turned into the binary form in which a pasteboard of another program would deliver it.
  const platform::PlistWriteResult bytes = platform::toBinary(*pasteboard->propertyListForType(PVBrushPboardType));
  ASSERT_TRUE(bytes);
  QMimeData foreign;
  foreign.setData(QString::fromStdString(platform::gui::Pasteboard::mimeTypeForType(PVBrushPboardType)),
                  QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
  // Delivered straight to the panel, with no drag session of this process behind it. The copy that
  // is offered has to be answered with Ignore even though the bytes are well formed.
  EXPECT_EQ(ScriptedDrag::deliver(*palette->palettePanel(), dropPath(), foreign, Qt::CopyAction), Qt::IgnoreAction);

  // Checked once after all four attempts: the current brush is the same object as before and
  // neither notification was posted.
  EXPECT_EQ(canvas.context->currentBrush(), before);
  EXPECT_TRUE(heard.empty());
}
