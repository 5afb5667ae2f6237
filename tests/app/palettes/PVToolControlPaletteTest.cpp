/*
 * Drives a real tool palette with recording panels, so that the checks can count and order what
 * the palette asks of them. The fixture registers three panels under names from the palette's
 * table, and two fake canvases send the tool and context changes. A tool change travels from its
 * notice through the table and the registry to a panel, which is attached to the palette's content
 * view and writes to a shared log. The panels are registered before the palette is made and
 * withdrawn after it is gone, because the registry only refers to them.
 */
#include "app/PaletteFakes.h"
#include "app/palettes/PVPaletteCommands.h"
#include "app/palettes/PVToolControlPalette.h"
#include "app/palettes/PVToolControlPaletteContentView.h"
#include "canvas/engine/PVToolEngine.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "model/PVToolContextChanged.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/framework/PVSeparatorControlsView.h"
#include "options/framework/PVToolControlSet.h"
#include "options/framework/PVToolControlSetRegistry.h"
#include "support/gui/WindowDriver.h"

#include <QLabel>

#include <string>
#include <vector>

using namespace pellmark::testing;

namespace {

// One log for all the sets, so that the order of calls between the old and the new set can be
// compared, not just the calls each received.
std::vector<std::string> calls;

// A panel of `rules` rules under the title that writes down the calls the
// palette makes.
class RecordingSet : public PVToolControlSet {
public:
  RecordingSet(std::string name, int rules) : name_(std::move(name))
  {
    // The title goes last in the list yet stands above the rules. Each rule adds 9 to the height
    // and the title 24, so two rules give 2 * 9 + 24 = 42.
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
    // Counted and hooked before the base attaches the rows, so a test's onAttach runs in the
    // middle of the palette's layout.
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
  void own(PVToolInfo* info) { setOwnToolInfo(info); }

  int attaches = 0;
  int validations = 0;
  std::function<void()> onAttach;

private:
  std::string name_;
};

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
    // The factories hold bare pointers to the fixture's sets, which is why TearDown replaces them
    // with empty ones before the sets are destroyed.
    for (auto& [name, set] : sets)
      PVToolControlSetRegistry::registerControlSet(name, [set]() -> PVToolControlSet& { return *set; });
    palette = std::make_unique<PVToolControlPalette>();
    ASSERT_NE(palette->palettePanel(), nullptr);
  }
  void TearDown() override
  {
    // The palette goes first, since it may still have one of the sets attached to its content
    // view.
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
    // Set without a notice: the palette takes the type from the engine when the canvas becomes
    // active.
    c.engine.type = type;
    c.becomeActive();
    palette->orderFront();
    WindowDriver::showAndWait(*palette->palettePanel());
  }
  void switchTool(FakeCanvas& c, std::int64_t type)
  {
    // The notice goes out while the engine still has its old type, so the palette must take the
    // new one from the notice's PVToolEngineToolTypeKey entry.
    platform::NotificationCenter::defaultCenter().post(PVToolEngineToolWillChange, c.engine.notificationSender(),
                                                       {{PVToolEngineToolTypeKey, type}});
    c.engine.type = type;
  }
  double topEdge() const { return palette->palettePanel()->frame().maxY(); }

  std::unique_ptr<RecordingSet> box;
  std::unique_ptr<RecordingSet> ellipse;
  std::unique_ptr<RecordingSet> brush;
  std::vector<std::pair<std::string, RecordingSet*>> sets;
  FakeCanvas canvas;
  FakeCanvas other;
  std::unique_ptr<PVToolControlPalette> palette;
};

}  // namespace

TEST_F(ToolControlPaletteTest, TableMapsThirtyTwoToolTypesAndLeavesThePushedToolsOut)
{
  const auto& table = PVToolControlPalette::toolControlSets();
  EXPECT_EQ(table.size(), 32u);
  for (std::uint64_t type : {9, 24, 25, 26})
    EXPECT_EQ(table.at(type), "PVBrushToolControlSet");
  for (std::uint64_t type = 28; type <= 33; ++type)
    EXPECT_EQ(table.at(type), "PVPathToolControlSet");
  EXPECT_EQ(table.count(11), 0u);
  EXPECT_EQ(table.count(27), 0u);
  EXPECT_EQ(table.at(14), "PVPolygonStarToolControlSet");
}

TEST_F(ToolControlPaletteTest, SwitchingSetsEndsTheOldBeforeTheNewBeginsAndKeepsTheTopEdge)
{
  showOn(canvas, 2);
  EXPECT_EQ(palette->currentToolControlSet(), box.get());
  EXPECT_EQ(palette->palettePanel()->contentSize().height, 2 * 9 + 24);
  EXPECT_EQ(palette->palettePanel()->contentSize().width, 224);
  const double top = topEdge();
  calls.clear();

  switchTool(canvas, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"deactivate box", "end box 4", "begin ellipse"}));
  EXPECT_EQ(palette->currentToolControlSet(), ellipse.get());
  EXPECT_EQ(palette->palettePanel()->contentSize().height, 4 * 9 + 24);
  // The content grew from 42 to 60 and a frame's origin is its bottom edge, so the origin has to
  // move down by 18 for the top edge to stay.
  EXPECT_NEAR(topEdge(), top, 1);
  EXPECT_EQ(box->controlSetView().superview(), nullptr);
  EXPECT_EQ(ellipse->controlSetView().superview(), palette->contentView());
  // The rules are lent by one shared view: four in use means the box's two were handed back, where
  // six would mean they were still held.
  EXPECT_EQ(PVSeparatorControlsView::sharedControlsView().numInUse(), 4);

  // Two brush tools share a set, which still ends and begins.
  switchTool(canvas, 9);
  calls.clear();
  switchTool(canvas, 24);
  EXPECT_EQ(calls, (std::vector<std::string>{"deactivate brush", "end brush 24", "begin brush"}));

  // A pushed tool has no panel: the set is taken off, the frame stays.
  const platform::Rect frame = palette->palettePanel()->frame();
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
  // Flipping a value makes the context report a change, but this one belongs to a canvas the
  // palette doesn't follow, so no layout runs.
  other.context->setRoundRect(!other.context->roundRect());
  EXPECT_EQ(box->attaches, attaches);
  switchTool(other, 4);
  EXPECT_EQ(palette->currentToolControlSet(), box.get());

  canvas.context->setRoundRect(!canvas.context->roundRect());
  EXPECT_EQ(box->attaches, attaches + 1);
  QLabel* title = PVHeaderLabelControlsView::sharedControlsView().headerLabelTextField();
  EXPECT_TRUE(title->isEnabled());

  canvas.resignActive();
  EXPECT_EQ(box->toolContext(), nullptr);
  EXPECT_FALSE(title->isEnabled());
  // No longer observed once resigned.
  canvas.context->setRoundRect(!canvas.context->roundRect());
  EXPECT_EQ(box->attaches, attaches + 1);

  // Another canvas brings its own tool and context.
  other.engine.type = 4;
  other.becomeActive();
  EXPECT_EQ(palette->currentToolControlSet(), ellipse.get());
  EXPECT_EQ(ellipse->toolContext(), other.context.get());
}

TEST_F(ToolControlPaletteTest, HidingAndShowingThePalettesAndPanelRequestsValidateAgain)
{
  showOn(canvas, 2);
  int validations = box->validations;
  for (int tab = 0; tab < 2; ++tab)
    platform::NotificationCenter::defaultCenter().post(kPVPalettesDidHideUnhide, nullptr);
  EXPECT_EQ(box->validations, validations + 2);
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsValidation,
                                                     static_cast<const PVActiveCanvas*>(&canvas));
  EXPECT_EQ(box->validations, validations + 3);

  // A layout asked for during a layout runs once after it, not inside it.
  int nested = 0;
  box->onAttach = [&] {
    // Posts on the first attach only: the layout run afterwards attaches again and would otherwise
    // ask for another without end.
    if (nested++ == 0)
      platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                         static_cast<const PVActiveCanvas*>(&canvas));
  };
  const int attaches = box->attaches;
  validations = box->validations;
  palette->layoutPalette();
  // One attach for the layout asked for here and one for the layout held back until it ended; the
  // two share a single validation.
  EXPECT_EQ(box->attaches, attaches + 2);
  EXPECT_EQ(box->validations, validations + 1);
  EXPECT_EQ(PVSeparatorControlsView::sharedControlsView().numInUse(), 2);
  box->onAttach = nullptr;
}

TEST_F(ToolControlPaletteTest, WithThePaletteClosedToolsStillFindTheirPanelsDictionary)
{
  PVToolInfo copies{{"num copies", std::int64_t{5}}};
  // The set is given the dictionary's address, and the check below compares addresses: the context
  // must hold this very dictionary, not a copy.
  ellipse->own(&copies);
  canvas.engine.type = 2;
  canvas.becomeActive();
  ASSERT_FALSE(palette->isVisible());
  const int validations = ellipse->validations;
  switchTool(canvas, 4);
  EXPECT_EQ(ellipse->validations, validations);  // controls validate only on screen
  ASSERT_NE(canvas.context->toolInfo(), nullptr);
  EXPECT_EQ(canvas.context->toolInfo(), &copies);
  EXPECT_EQ(std::any_cast<std::int64_t>(canvas.context->toolInfo()->at("num copies")), 5);
  // The dictionary is local to this test while the set and the context outlive it, so both must
  // let go of its address first.
  ellipse->own(nullptr);
  canvas.context->setToolInfo(nullptr);
}
