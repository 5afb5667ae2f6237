// The pick/move panel's attributes inspector in a real document window,
// shown by the tool control palette.

#include "app/PaletteFakes.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "canvas/engine/PVToolEngine.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "options/attributes/PVObjectAttributesControlsView.h"
#include "options/sets/PVToolControlSets.h"
#include "options/views/stroke/PVNewStrokeControlsView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"
#include "support/gui/WindowDriver.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace pellmark::testing;
using platform::Color;

namespace {

// Drives the pick tool's attributes inspector through a real document window and follows values in
// both directions: a selection is loaded into the document's tool context without a change
// notification, and a posted context change becomes an undoable command on the selected graphics.
// The fixture builds palette and document, then chooses tool 10. Tests place graphics with path()
// and select(), and read the result from the context, the graphics and the undo manager. The
// inspector is a shared instance that outlives a test, so its folded state has to be put back.
// Undo steps are counted after a run-loop turn has closed them.
const Color kRed = Color::deviceRGB(1, 0, 0);
const Color kBlue = Color::deviceRGB(0, 0, 1);
const Color kGreen = Color::deviceRGB(0, 1, 0);

class ObjectAttributesTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    // The control sets are registered before a palette exists or a tool is chosen, because the
    // palette looks for a tool's controls when the tool changes.
    registerToolControlSets();
    palette = std::make_unique<PVToolControlPalette>();
    ASSERT_NE(palette->palettePanel(), nullptr);
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    WindowDriver::showAndWait(*document->window());
    canvas = document->mainView();
    // The added layer lets tests draw on layer index 1 as well as 0, which the mixed-layer case
    // needs.
    design().addLayer();
    canvas->setIsMaster(true);
    palette->orderFront();
    WindowDriver::showAndWait(*palette->palettePanel());
    // Chosen last, once the canvas is master and the palette is on screen. The assertion after it
    // confirms that the palette followed this document's engine, without which the inspector would
    // not be the one shown.
    document->toolEngine()->setTool(10);
    ASSERT_EQ(palette->currentToolType(), 10u);
  }
  void TearDown() override
  {
    // Folding comes first, while palette and document still exist to handle the click. The shared
    // inspector would otherwise carry its unfolded state into the next test.
    fold();
    // The canvas gives up its master role before its document is destroyed, so the palette side is
    // not left with an active canvas that is gone.
    canvas->setIsMaster(false);
    palette.reset();
    document.reset();
    PaletteTest::TearDown();
  }

  PVObjectAttributesInspectorControlsView& inspector()
  {
    return PVObjectAttributesInspectorControlsView::sharedControlsView();
  }
  PVDesign& design() { return *canvas->currentDesign(); }
  PVToolContext& context() { return *document->toolContext(); }
  platform::UndoManager& undo() { return *canvas->undoManager(); }
  PVSelectionList& selection() { return *document->selectionList(); }

  // Toggles the inspector with a real click on its button, so the same path runs as for a user. It
  // flips whatever state it finds; unfold() and fold() look at the state first and so can be
  // called repeatedly.
  void clickDisclosure()
  {
    QAbstractButton* button = inspector().inspectorVisibleButton();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void unfold()
  {
    if (!inspector().showInspector())
      clickDisclosure();
    // A failed assertion in clickDisclosure() ends that helper and not its caller, so the state is
    // asserted again here.
    ASSERT_TRUE(inspector().showInspector());
  }
  void fold()
  {
    if (inspector().showInspector())
      clickDisclosure();
  }

  // A stroked open path (a V) on `layer`, not yet selected.
  std::shared_ptr<PVGraphic> path(int layer, double width, std::optional<Color> stroke = kBlue)
  {
    PVPathGraphic::Attributes a;
    a.path.moveTo({10, 10});
    a.path.lineTo({40, 60});
    a.path.lineTo({70, 10});
    // Passing std::nullopt leaves the path without a stroke while its width is still set, which
    // the unstroked-selection test starts from.
    a.strokeColor = stroke;
    a.fillColor = kRed;
    a.lineWidth = width;
    a.isNonColorway = true;
    auto graphic = PVPathGraphic::make(a);
    design().graphicsLayer(layer)->addGraphic(graphic);
    return graphic;
  }
  // Selects `graphics`, in this order, and tells whoever listens.
  void select(const std::vector<std::shared_ptr<PVGraphic>>& graphics)
  {
    selection().clearList();
    for (const auto& g : graphics)
      selection().addGraphic(g);
    // Announces the finished list. An empty argument takes the same route, so select({}) also
    // tells listeners that the selection is now empty.
    selection().restorePostsNotificationsAndPostImmediate();
  }
  // A missing label reads as "(none)", which keeps it apart from a label that exists and is empty.
  std::string label(QLabel* field) { return field ? field->text().toStdString() : std::string("(none)"); }

  std::unique_ptr<PVToolControlPalette> palette;
  std::unique_ptr<PVGraphicsDocumentController> document;
  // Points into `document`, so it is valid from SetUp() until TearDown() resets the document.
  PVGraphicView* canvas = nullptr;
};

}  // namespace

TEST_F(ObjectAttributesTest, AnEmptySelectionLeavesTheContextAndSaysSo)
{
  // Seven is a marker: it has to survive both the empty selection and the unfolding, which shows
  // that nothing was loaded over it.
  context().setMaxLineWidth(7);
  select({});
  unfold();
  EXPECT_EQ(context().maxLineWidth(), 7);
  EXPECT_EQ(label(inspector().whichLayerLabel1()), "");
  EXPECT_EQ(label(inspector().whichLayerLabel2()), "No selection");
  EXPECT_EQ(inspector().mixedAttributesWarningView()->superview(), nullptr);
  EXPECT_NE(inspector().whichLayerView()->superview(), nullptr);
}

TEST_F(ObjectAttributesTest, TheLayerLabelNamesTheSelectionsLayerOrSaysItIsMixed)
{
  unfold();
  const auto a = path(0, 2);
  const auto b = path(1, 2);
  select({a, b});
  EXPECT_EQ(label(inspector().whichLayerLabel1()), "Selection on");
  EXPECT_EQ(label(inspector().whichLayerLabel2()), "Mixed Layers");
  select({b});
  PVDesignLayer& layer = *design().graphicsLayer(1);
  EXPECT_EQ(label(inspector().whichLayerLabel2()), layer.layerName());
  layer.setLayerName("Renamed");
  // The rename is announced by hand, with the design as the sender, and the label is read after
  // that post.
  platform::NotificationCenter::defaultCenter().post(PVLayerNameChanged, &design());
  EXPECT_EQ(label(inspector().whichLayerLabel2()), "Renamed");
}

TEST_F(ObjectAttributesTest, MixedWidthsLoadTheEarliestSelectedSilentlyAndChangeNoGraphic)
{
  unfold();
  const auto first = path(0, 2);
  const auto second = path(0, 5);
  // Counts context notifications during the load. Were loading to post, the inspector would take
  // its own load for a user's change and could write width 2 onto the second graphic.
  int contextChanges = 0;
  const platform::ObserverToken counting = platform::NotificationCenter::defaultCenter().addObserver(
      PVToolContextChanged, nullptr, [&contextChanges](const auto&) { ++contextChanges; });
  select({first, second});
  EXPECT_TRUE(inspector().showMixedAttributesWarning());
  EXPECT_NE(inspector().mixedAttributesWarningView()->superview(), nullptr);
  // The widths are 2 and 5, and the context takes 2 because that graphic was selected first. Both
  // graphics keep their own widths and the undo stack stays empty.
  EXPECT_EQ(context().maxLineWidth(), 2);
  EXPECT_EQ(contextChanges, 0);
  EXPECT_EQ(first->maxLineWidth(), 2);
  EXPECT_EQ(second->maxLineWidth(), 5);
  EXPECT_FALSE(undo().canUndo());
  EXPECT_EQ(inspector().attributeRecord().gradientFill, nullptr) << "no pointer into graphics is kept";
  // One width for both: the warning goes at the layout that follows.
  context().setMaxLineWidth(5);
  EXPECT_EQ(first->maxLineWidth(), 5);
  EXPECT_FALSE(inspector().showMixedAttributesWarning());
  EXPECT_EQ(inspector().mixedAttributesWarningView()->superview(), nullptr);
}

TEST_F(ObjectAttributesTest, AGradientFillLoadsAsAPlainColourCopy)
{
  unfold();
  PVPathGraphic::Attributes a;
  a.path = platform::BezierPath::withRect({0, 0, 50, 50});
  a.isClosed = true;
  a.specialFill = std::make_shared<PVGradientFill>(kRed, kBlue, platform::Point{0, 0}, platform::Point{50, 0}, 0,
                                                   nullptr, false);
  a.isNonColorway = true;
  auto graphic = PVPathGraphic::make(a);
  design().graphicsLayer(0)->addGraphic(graphic);
  // Holding this reference keeps the original gradient alive, so comparing addresses below is
  // meaningful: a freed object's address could be reused by the copy.
  const std::shared_ptr<PVSpecialFill> before = graphic->specialFill();
  ASSERT_NE(before, nullptr);
  select({graphic});
  EXPECT_EQ(context().fillType(), 2u);
  // The context must hold a different object, since editing a shared gradient through the panel
  // would alter the graphic without a command.
  EXPECT_NE(context().gradientFill().get(), before.get());
  EXPECT_TRUE(context().gradientFill()->isNonColorway());
  EXPECT_EQ(graphic->specialFill(), before) << "the graphic keeps its own gradient";
}

TEST_F(ObjectAttributesTest, SwitchingToPickOrNetPickReloadsAndOtherToolsDoNot)
{
  const auto graphic = path(0, 10);
  select({graphic});
  unfold();
  ASSERT_EQ(context().maxLineWidth(), 10);
  struct Case {
    std::int64_t next;
    bool reloads;
  };
  // Tool 10 is also tried as a switch to itself, so choosing the tool that is already current has
  // to reload too. Tool 2 must leave the context as it is.
  for (const Case c : {Case{7, true}, Case{10, true}, Case{2, false}}) {
    SCOPED_TRACE(c.next);
    document->toolEngine()->setTool(10);
    // Changed behind the inspector's back.
    context().setPostsChangeNotifications(false);
    context().setMaxLineWidth(1);
    context().setPostsChangeNotifications(true);
    document->toolEngine()->setTool(static_cast<std::uint64_t>(c.next));
    EXPECT_EQ(context().maxLineWidth(), c.reloads ? 10 : 1);
  }
  document->toolEngine()->setTool(10);
}

TEST_F(ObjectAttributesTest, EachContextChangeBecomesItsCommandWhileFolded)
{
  // Folded on purpose: commands must come from context changes even when the inspector's controls
  // are not showing.
  fold();
  const auto graphic = path(0, 3);
  select({graphic});
  const auto* arrows = PVSettingsHub::shared().arrowheadManager();
  // Takes the first known arrowhead, and falls back to a plain name when there is no manager or
  // its list is empty, so the two arrow cases still have a value to set.
  const std::string arrow = arrows && !arrows->arrowheadNames().empty() ? arrows->arrowheadNames().front() : "arrow";
  struct Case {
    const char* step;  // nothing: no command
    std::function<void(PVToolContext&)> change;
  };
  // The cases without a command flip the current value where they can, for example 1 - orientation
  // turns 0 into 1, so that an unchanged value is not the reason why no command appears.
  const std::vector<Case> cases = {
      {"Change Fill", [](PVToolContext& c) { c.setFillColor(kGreen); }},
      {"Change Stroke", [](PVToolContext& c) { c.setStrokeColor(kGreen); }},
      {"Change Stroke Width", [](PVToolContext& c) { c.setMaxLineWidth(9); }},
      {"Change Shadow", [](PVToolContext& c) { c.setHasShadow(true); }},
      {"Change Line Cap", [](PVToolContext& c) { c.setLineCapStyle(1); }},
      {"Change Line Join", [](PVToolContext& c) { c.setLineJoinStyle(2); }},
      {"Set Soft Edges", [](PVToolContext& c) { c.setSoftEdges(true); }},
      {"Change Line Dash", [](PVToolContext& c) { c.setLineDashName(std::string("4 4")); }},
      {"Change Start Arrow", [arrow](PVToolContext& c) { c.setStartArrowName(arrow); }},
      {"Change End Arrow", [arrow](PVToolContext& c) { c.setEndArrowName(arrow); }},
      {"Set Blend Mode", [](PVToolContext& c) { c.setBlendMode(3); }},
      {"Change Alpha", [](PVToolContext& c) { c.setAlpha(0.5); }},
      {nullptr, [](PVToolContext& c) { c.setMaxBrushWidth(40); }},          // 5
      {nullptr, [](PVToolContext& c) { c.setRoundRect(!c.roundRect()); }},   // 19
      {nullptr, [](PVToolContext& c) { c.setClosed(!c.closed()); }},         // 24
      {nullptr, [](PVToolContext& c) { c.setFromCenter(!c.fromCenter()); }}, // 26
      {nullptr, [](PVToolContext& c) { c.setOrientation(1 - c.orientation()); }},  // 34
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step ? c.step : "no command");
    // Gives every case the same filled and stroked starting point. Notifications are off so that
    // this preparation creates no undo step of its own.
    context().setPostsChangeNotifications(false);
    context().setIsFilled(true);
    context().setFillType(1);
    context().setIsStroked(true);
    context().setPostsChangeNotifications(true);
    // Emptied before the change so that the count below belongs to this case alone, whatever the
    // earlier ones left behind.
    undo().removeAllActions();
    c.change(context());
    // The undo group closes when the run loop goes idle; counting before that would miss the step.
    platform::RunLoop::main().runUntilIdle();
    if (!c.step) {
      EXPECT_FALSE(undo().canUndo());
      continue;
    }
    ASSERT_EQ(undo().undoStepCount(), 1u);
    EXPECT_EQ(undo().undoActionName(), c.step);
    // Takes the change back from the graphic, so the next case starts from the original
    // attributes.
    undo().undo();
  }
}

TEST_F(ObjectAttributesTest, AStrokeColourStrokesAnUnstrokedSelection)
{
  const auto graphic = path(0, 3, std::nullopt);
  select({graphic});
  ASSERT_FALSE(graphic->strokeColor().has_value());
  // Makes the context agree with the unstroked graphic without a command. The stroke colour set
  // next is then the single posted change, and it has to turn stroking on by itself.
  context().setPostsChangeNotifications(false);
  context().setIsStroked(false);
  context().setPostsChangeNotifications(true);
  context().setStrokeColor(kGreen);
  EXPECT_TRUE(graphic->strokeColor().has_value());
  EXPECT_TRUE(context().isStroked()) << "the panel shows what the selection now is";

  // The same shown in the unfolded panel's stroke switch.
  platform::RunLoop::main().runUntilIdle();
  undo().undo();
  unfold();
  ASSERT_FALSE(graphic->strokeColor().has_value());
  ASSERT_FALSE(context().isStroked());
  auto& wells = PVSFColorWellsAndButtonsControlsView::sharedControlsView();
  ASSERT_NE(wells.strokeFillSegementedControl(), nullptr);
  EXPECT_FALSE(wells.strokeFillSegementedControl()->isSelected(PVSFColorWellsAndButtonsControlsView::kStrokeSegment));
  context().setStrokeColor(kBlue);
  EXPECT_TRUE(graphic->strokeColor().has_value());
  EXPECT_TRUE(wells.strokeFillSegementedControl()->isSelected(PVSFColorWellsAndButtonsControlsView::kStrokeSegment));
}

TEST_F(ObjectAttributesTest, AnotherDocumentsContextChangesNothing)
{
  const auto graphic = path(0, 3);
  select({graphic});
  // A second context with its own canvas. Its width of 12 must not reach the selected graphic,
  // which stays at 3: the inspector answers to the active document's context and not to any
  // context that posts.
  FakeCanvas other;
  other.context->setMaxLineWidth(12);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(graphic->maxLineWidth(), 3);
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(ObjectAttributesTest, ADraggedWidthSliderIsOneStepAndUndoBringsTheSliderBack)
{
  const auto graphic = path(0, 3);
  select({graphic});
  unfold();
  PVNewStrokeControlsView& stroke = PVNewStrokeControlsView::sharedControlsView();
  QAbstractSlider* slider = stroke.lineWidthSlider();
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(slider->window(), nullptr);
  const int start = slider->value();
  // While the button counts as down, idle run-loop turns do not close the undo group. That is what
  // joins the twenty slider moves into one step.
  platform::RunLoop::main().setMouseButtonDown(true);
  for (int i = 1; i <= 20; ++i) {
    slider->setValue(start + i * 10);
    platform::RunLoop::main().runUntilIdle();
  }
  // Tests only for growth, so the slider's mapping from position to width is left open. The
  // graphic already follows the drag here although no step can be undone yet.
  EXPECT_GT(graphic->maxLineWidth(), 3);
  EXPECT_FALSE(undo().canUndo());
  platform::RunLoop::main().setMouseButtonDown(false);
  // Releasing the button is not enough by itself; one more idle turn closes the group and makes
  // the step countable.
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(undo().undoStepCount(), 1u);
  EXPECT_EQ(undo().undoActionName(), "Change Stroke Width");
  undo().undo();
  EXPECT_EQ(graphic->maxLineWidth(), 3);
  EXPECT_EQ(context().maxLineWidth(), 3);
  // Undo has to travel from graphic to context to slider. A slider left behind would show a width
  // that the graphic no longer has.
  EXPECT_EQ(slider->value(), start);
}

TEST_F(ObjectAttributesTest, EveryNewlyActiveCanvasReloadsAndAClosedOneIsNeverReached)
{
  unfold();
  select({path(0, 4)});
  ASSERT_EQ(context().maxLineWidth(), 4);
  // Both widths differ from the first document's 4, and from each other, so a value left over from
  // another document or the previous round cannot pass.
  for (double width : {8.0, 6.0}) {
    SCOPED_TRACE(width);
    // Each document in turn is made, shown with a selection, and closed.
    auto second = std::make_unique<PVGraphicsDocumentController>();
    second->makeWindowControllers();
    ASSERT_NE(second->window(), nullptr);
    PVGraphicView* secondCanvas = second->mainView();
    PVPathGraphic::Attributes a;
    a.path = platform::BezierPath::withRect({0, 0, 20, 20});
    a.strokeColor = kBlue;
    a.lineWidth = width;
    a.isNonColorway = true;
    auto graphic = PVPathGraphic::make(a);
    secondCanvas->currentDesign()->graphicsLayer(0)->addGraphic(graphic);
    // Filled directly because select() works on the fixture's document.
    second->selectionList()->addGraphic(graphic);
    // One canvas steps down before the other becomes master, so two are never master at once.
    canvas->setIsMaster(false);
    secondCanvas->setIsMaster(true);
    second->toolEngine()->setTool(10);
    EXPECT_EQ(second->toolContext()->maxLineWidth(), width);
    secondCanvas->setIsMaster(false);
    // From here `secondCanvas` dangles and must not be used. Reactivating the first canvas then
    // has to load its 4 again without touching the closed document.
    second.reset();
    canvas->setIsMaster(true);
    document->toolEngine()->setTool(10);
    EXPECT_EQ(context().maxLineWidth(), 4);
  }
}
