// The playback engine: its brush-tool table, live recording from a sample
// view, and replays without live feedback, numbered in no document and in
// plain colours.

#include "canvas/ToolEngineFixtures.h"

#include "canvas/view/PVFlippableView.h"
#include "canvas/engine/PVPlaybackToolEngine.h"
#include "canvas/view/PVSimpleGraphicView.h"

namespace pellmark::testing {
namespace {

using platform::Point;

// The owner a sample palette would be: its view converts the points.
class SampleOwner : public PVToolOwner {
public:
  PVCanvasActions* actions() const override { return nullptr; }
  double magnification() const override { return 1; }
  double recipMagnification() const override { return 1; }
  double oneScreenPixel() const override { return 1; }
  platform::Rect convertRectToView(const platform::Rect& r, const platform::gui::View* v) const override
  {
    return view->convertRectToView(r, v);
  }
  platform::Point convertPointFromView(Point p, const platform::gui::View* v) const override
  {
    return view->convertPointFromView(p, v);
  }
  platform::Point convertPointToView(Point p, const platform::gui::View* v) const override
  {
    return view->convertPointToView(p, v);
  }
  PVUndoer* undoer() const override { return nullptr; }
  PVGrid* grid() const override { return nullptr; }
  platform::UndoManager* undoManager() const override { return nullptr; }
  platform::Rect bounds() const override { return view->bounds(); }
  void setCursor(const platform::gui::Cursor&) override {}
  bool lockFocus() override { return view->lockFocus(); }
  void unlockFocus() override { view->unlockFocus(); }
  void acceptNewGraphic(std::shared_ptr<PVGraphic>) override {}
  PVToolDriver* toolEngine() const override { return engine; }

  // Both pointers are set in the fixture's SetUp. The conversion, bounds and focus calls use the
  // view without a null check, so it has to be set before the engine handles events.
  PVToolDriver* engine = nullptr;
  platform::gui::View* view = nullptr;
};

// Shows a sample view in a window and sends its events to the engine. A registry and a tool
// context are installed so that the tests can see the engine put them aside and restore them. The
// tools behind types 9 and 24 are RecordingTools, which write their calls to toolLog().
class PVPlaybackToolEngineTest : public ShownCanvasTest {
protected:
  void SetUp() override
  {
    guiTestApplication();
    context = PVToolContext::create(colorInfo);
    installed.hub().setCurrentSerialNumRegistry(registry);
    sample = new PVSimpleGraphicView(platform::Rect(10, 10, 200, 150));
    showInWindow({300, 200}, sample);
    owner.engine = &engine;
    owner.view = sample;
    sample->setEventDelegate(&engine);
    overlay = std::make_unique<PVFlippableView>();
    engine.setOverlayView(overlay.get());
    engine.setToolContext(context.get());
    engine.setTool(9);
    // Choosing tool 9 has already written to the log; clearing it lets each test compare the whole
    // log with its own calls.
    toolLog().clear();
  }
  void TearDown() override
  {
    installed.hub().setCurrentSerialNumRegistry(nullptr);
    closeWindow();
  }

  // Types 0, 1 and 2 are press, drag and release, as the live recording test shows.
  static _playbackEvent at(Point p, std::uint64_t type) { return _playbackEvent{p, 0.5, type}; }
  // Usable only while a tool is current: after setTool(0) currentTool() is null and must not be
  // dereferenced.
  RecordingTool& tool() { return static_cast<RecordingTool&>(*engine.currentTool()); }

  RecordingTools tools{9, 24};
  InstalledHub installed{72};
  std::shared_ptr<PVObjectSerialNumRegistry> registry = std::make_shared<PVObjectSerialNumRegistry>();
  FakeDesignDocument colorInfo;
  std::shared_ptr<PVToolContext> context;
  PVSimpleGraphicView* sample = nullptr;
  std::unique_ptr<PVFlippableView> overlay;
  SampleOwner owner;
  // Declared last, so it is destroyed first, while the owner, overlay and tool context it was
  // given still exist.
  PVPlaybackToolEngine engine{&owner, true, true};
};

TEST_F(PVPlaybackToolEngineTest, OnlyBrushToolTypesAreMadeAndTheCurrentTypeIsRefreshedInPlace)
{
  const int serial = tool().serial;
  engine.setTool(5);
  EXPECT_EQ(engine.currentToolType(), 9u);
  engine.setTool(9);
  // An unchanged serial together with an end and a begin in the log means that the tool object was
  // kept and restarted, not replaced.
  EXPECT_EQ(tool().serial, serial);
  EXPECT_EQ(toolLog(), (std::vector<std::string>{"9 end", "9 begin"}));
  engine.setTool(24);
  EXPECT_EQ(engine.currentToolType(), 24u);
  engine.setTool(0);
  EXPECT_EQ(engine.currentTool(), nullptr);
}

TEST_F(PVPlaybackToolEngineTest, LiveEventsReachTheToolAndAreRecordedInOrder)
{
  driver->press({30, 30});
  driver->drag({40, 35});
  driver->drag({50, 40});
  driver->drag({60, 45});
  driver->release({60, 45});

  std::vector<std::uint64_t> types;
  for (const _playbackEvent& e : engine.playbackEvents())
    types.push_back(e.eventType);
  EXPECT_EQ(types, (std::vector<std::uint64_t>{0, 1, 1, 1, 2}));
  // Records hold points in the sample view's coordinates, while the driver works in the window's;
  // the null view in the conversion stands for the window.
  EXPECT_EQ(engine.playbackEvents().front().point, sample->convertPointFromView({30, 30}, nullptr));
  EXPECT_EQ(tool().events.size(), 5u);
}

TEST_F(PVPlaybackToolEngineTest, AReplaySkipsUnknownRecordsAndRunsWithoutOverlayInNoRegistryAndPlainColours)
{
  std::vector<std::string> states;
  // The probe runs while the tool handles an event, so it catches settings that hold only during
  // the replay and are back to normal once playback() returns.
  RecordingTool::eventProbe = [&](const RecordingTool& t) {
    states.push_back(std::string(t.ownerInfo().tempGraphicsView ? "overlay" : "no overlay") +
                     (PVSettingsHub::shared().currentSerialNumRegistry() ? " registry" : " no registry") +
                     (context->createAsNonColorway() ? " plain" : " colorway") +
                     (PVSettingsHub::shared().cursorChangesLockedOut() ? " locked" : ""));
  };
  // Type 7 is no known mouse event and is skipped, so four records give three tool calls.
  engine.setPlaybackEvents({at({1, 1}, 0), at({2, 2}, 7), at({3, 3}, 1), at({4, 4}, 2)});
  int completed = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      PVPlaybackToolEnginePlaybackCompleted, &engine, [&](const platform::Notification&) { ++completed; });

  engine.playback();

  // The tool is restarted once before the first record and once after the last. Between the two it
  // has no overlay; afterwards its owner info holds the overlay again.
  EXPECT_EQ(toolLog(), (std::vector<std::string>{"9 end", "9 begin", "9 mouseDown", "9 mouseDragged", "9 mouseUp",
                                                 "9 end", "9 begin"}));
  EXPECT_EQ(states, std::vector<std::string>(3, "no overlay no registry plain locked"));
  EXPECT_EQ(tool().ownerInfo().tempGraphicsView, overlay.get());
  EXPECT_EQ(PVSettingsHub::shared().currentSerialNumRegistry(), registry);
  EXPECT_FALSE(context->createAsNonColorway());
  EXPECT_FALSE(PVSettingsHub::shared().cursorChangesLockedOut());
  // The replay neither uses up the list nor records into it, and the skipped record stays too, so
  // the same list can be played again.
  EXPECT_EQ(engine.playbackEvents().size(), 4u);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tool().events.back().snappedPoint, (Point{4, 4}));
  EXPECT_FALSE(tool().events.back().systemEvent.has_value());
}

TEST_F(PVPlaybackToolEngineTest, ALiveMouseUpIsMadeInNoRegistryAndPlainColoursRestoredAfter)
{
  std::vector<std::string> states;
  RecordingTool::eventProbe = [&](const RecordingTool&) {
    states.push_back(std::string(PVSettingsHub::shared().currentSerialNumRegistry() ? "registry" : "no registry") +
                     (context->createAsNonColorway() ? " plain" : " colorway"));
  };
  driver->press({30, 30});
  driver->release({30, 30});

  // The press still sees the normal settings; the engine changes them only for the mouse-up and
  // has put them back when the release is done.
  EXPECT_EQ(states, (std::vector<std::string>{"registry colorway", "no registry plain"}));
  EXPECT_EQ(PVSettingsHub::shared().currentSerialNumRegistry(), registry);
  EXPECT_FALSE(context->createAsNonColorway());
}

}  // namespace
}  // namespace pellmark::testing
