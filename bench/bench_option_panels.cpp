// What the tool control palette costs: a panel of twelve option rows with
// the example and the title, shown offscreen. Validating it alone; a
// layout on a tool-context change that changes no row (which validates
// too); hiding and showing the example, which changes the palette's frame;
// and loading the rows' interface files, as the first show does.
//
// The panel is on screen, and each step ends as the program's loop would
// end it, delivering what Qt posted meanwhile: Qt paints the panel's
// widgets then, so what it repaints is measured with the step.
//
// A toggle changes the size of the palette's window, and Qt repaints every
// widget of a window whose size changed: its backing store keeps no pixels
// across a resize. So the toggle is measured twice: painted:0 holds Qt's
// painting of the palette's window off for the run and measures the
// panel's own work (the layout, the frame change and the panel's drawing
// into its image; goal: within 1.5x of the unchanged layout), painted:1
// adds Qt's repaint of the whole window (goal: under 5 ms).
#include "BenchPanelCanvas.h"
#include "BenchWindows.h"

#include "app/launch/PVApplicationDelegate.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "model/PVToolContext.h"
#include "options/framework/PVDisplayExampleControlsView.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/framework/PVToolControlSet.h"
#include "options/framework/PVToolControlSetRegistry.h"
#include "options/views/paths/PVBezierSegmentTypeControlsView.h"
#include "options/views/shapes/PVCenterCornerControlsView.h"
#include "options/views/shapes/PVConstrainAngleControlsView.h"
#include "options/views/shapes/PVConstrainProportionsControlsView.h"
#include "options/views/paths/PVEqualWingsControlsView.h"
#include "options/views/shapes/PVHVOrientationControlsView.h"
#include "options/views/paths/PVKeepJoinAngleOnEditControlsView.h"
#include "options/views/copies/PVNumCopiesControlsView.h"
#include "options/views/shapes/PVOpenClosedControlsView.h"
#include "options/views/copies/PVPathDistributeControlsView.h"
#include "options/views/stroke/PVScaleLineWidthControlsView.h"
#include "options/views/paths/PVSmoothJoinControlsView.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"

#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Twelve rows, the example and the title, bottom first.
class BenchPanel : public PVToolControlSet {
public:
  BenchPanel()
  {
    setToolControlsViews({
        &PVCenterCornerControlsView::sharedControlsView(),
        &PVConstrainProportionsControlsView::sharedControlsView(),
        &PVConstrainAngleControlsView::sharedControlsView(),
        &PVNumCopiesControlsView::sharedControlsView(),
        &PVPathDistributeControlsView::sharedControlsView(),
        &PVHVOrientationControlsView::sharedControlsView(),
        &PVBezierSegmentTypeControlsView::sharedControlsView(),
        &PVSmoothJoinControlsView::sharedControlsView(),
        &PVEqualWingsControlsView::sharedControlsView(),
        &PVKeepJoinAngleOnEditControlsView::sharedControlsView(),
        &PVScaleLineWidthControlsView::sharedControlsView(),
        &PVOpenClosedControlsView::sharedControlsView(),
        &PVDisplayExampleControlsView::sharedControlsView(),
        &PVHeaderLabelControlsView::sharedControlsView(),
    });
    setOwnToolInfo(&info);
  }
  PVToolInfo info{{"num copies", std::int64_t{5}}, {"motif spacing", 72.0}};
};

const char* const kRowFiles[] = {
    "PVCenterCornerControlsView",        "PVConstrainProportionsControlsView", "PVConstrainAngleControlsView",
    "PVNumCopiesControlsView",           "PVPathDistributeControlsView",       "PVHVOrientationControlsView",
    "PVBezierSegmentTypeControlsView",   "PVSmoothJoinControlsView",           "PVEqualWingsControlsView",
    "PVKeepJoinAngleOnEditControlsView", "PVScaleLineWidthControlsView",       "PVOpenClosedControlsView",
    "PVDisplayExampleControlsView",      "PVHeaderLabelControlsView",
};

struct Scene {
  Scene()
  {
    benchApplication();
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    delegate = std::make_unique<PVApplicationDelegate>(platform::UserDefaults::standardUserDefaults(), 1);
    PVToolControlSetRegistry::registerControlSet(
        "PVBoxToolControlSet", []() -> PVToolControlSet& { return PVToolControlSet::sharedControlSet<BenchPanel>(); });
    palette = &PVToolControlPalette::sharedPalette();
    platform::NotificationCenter::defaultCenter().post(kPVViewBecameActiveView,
                                                       static_cast<const PVActiveCanvas*>(&canvas));
    palette->orderFront();
    waitUntilExposed(*palette->palettePanel()->surface());
    QCoreApplication::processEvents();
  }
  bench_panels::Canvas canvas;
  std::unique_ptr<PVApplicationDelegate> delegate;
  PVToolControlPalette* palette = nullptr;
};

Scene& scene()
{
  static Scene* s = new Scene;
  return *s;
}

// What the loop does once an event is handled: what Qt posted is delivered,
// the paint of what changed on screen among it.
void endOfEvent()
{
  QCoreApplication::processEvents();
}

void BM_ValidateAlone(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state) {
    s.palette->validate();
    endOfEvent();
  }
}
BENCHMARK(BM_ValidateAlone)->Unit(benchmark::kMicrosecond);

// Rounded corners are no row's business in this panel: the rows stay as
// they are, and show what they showed.
void BM_LayoutOnAContextChangeThatChangesNoRow(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state) {
    s.canvas.context->setRoundRect(!s.canvas.context->roundRect());
    endOfEvent();
  }
}
BENCHMARK(BM_LayoutOnAContextChangeThatChangesNoRow)->Unit(benchmark::kMicrosecond);

void BM_HideAndShowTheExample(benchmark::State& state)
{
  Scene& s = scene();
  // Updates held off, Qt neither paints the window nor copies the panel's
  // image into its store; the panel still lays out and draws its image.
  QWidget& surface = *s.palette->palettePanel()->surface();
  const bool painted = state.range(0) != 0;
  surface.setUpdatesEnabled(painted);
  for (auto _ : state) {
    PVDisplayExampleControlsView::setExampleVisible(!PVDisplayExampleControlsView::exampleVisible());
    platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                       static_cast<const PVActiveCanvas*>(&s.canvas));
    endOfEvent();
  }
  PVDisplayExampleControlsView::setExampleVisible(true);
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                     static_cast<const PVActiveCanvas*>(&s.canvas));
  surface.setUpdatesEnabled(true);
  endOfEvent();
}
BENCHMARK(BM_HideAndShowTheExample)->ArgName("painted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// For information: the interface files a panel's first show loads.
void BM_LoadTheRowsInterfaceFiles(benchmark::State& state)
{
  scene();
  struct Owner : platform::gui::InterfaceOwner {};
  for (auto _ : state)
    for (const char* name : kRowFiles) {
      Owner owner;
      benchmark::DoNotOptimize(platform::gui::InterfaceLoader::loadInterface(name, owner));
    }
}
BENCHMARK(BM_LoadTheRowsInterfaceFiles)->Unit(benchmark::kMillisecond);

}  // namespace
