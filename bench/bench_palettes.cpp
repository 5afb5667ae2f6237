// What the palettes cost the user's work: each scroll or zoom of a canvas
// with every palette this build has on screen (the view palette follows
// each one), and hiding and showing them all at once (Tab).
#include "BenchWindows.h"

#include "app/palettes/arrange/PVAlignmentController.h"
#include "app/launch/PVApplicationDelegate.h"
#include "app/palettes/arrange/PVCursorMagnifier.h"
#include "app/palettes/arrange/PVCursorReadoutController.h"
#include "app/palettes/bars/PVToolButtonBar.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "app/palettes/bars/PVViewPalette.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UndoManager.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"

#include <benchmark/benchmark.h>

namespace {

// Keeps the tool type as a bare number and builds no tool. The brush and path answers stay false
// whatever type is set, so setting one changes nothing but what currentToolType returns.
class BenchEngine : public PVActiveToolEngine {
public:
  std::int64_t currentToolType() const override { return type; }
  void setTool(std::int64_t t) override { type = t; }
  bool currentToolIsBrushTool() const override { return false; }
  bool currentToolIsPathTool() const override { return false; }
  std::int64_t type = 10;
};

// A canvas whose zoom changes its magnification and tells the palettes.
class BenchCanvas : public PVActiveCanvas {
public:
  // Null here and in the next two getters: the figures leave out whatever a palette would do with
  // a real document's contents.
  PVGraphicsDocument* document() const override { return nullptr; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return nullptr; }
  std::shared_ptr<PVColorwayManager> colorwayManager() const override { return nullptr; }
  double oneScreenPixel() const override { return 1 / magnification_; }
  double magnification() const override { return magnification_; }
  platform::UndoManager* undoManager() const override { return &undo_; }
  platform::UndoManager* viewUndoManager() const override { return &viewUndo_; }
  PVActiveToolEngine* activeToolEngine() const override { return &engine_; }
  // The visible area shrinks as the zoom grows while the frame stays put: at magnification 2 the
  // bounds are 500 × 250 in a frame of 1000 × 500. A magnification of 0 would divide by zero.
  platform::Rect bounds() const override { return {0, 0, 1000 / magnification_, 500 / magnification_}; }
  platform::Rect frame() const override { return {0, 0, 1000, 500}; }

  void zoomTo(double magnification)
  {
    // Stored before the post, so that an observer asking the canvas for its bounds or
    // magnification gets the new ones.
    magnification_ = magnification;
    platform::NotificationCenter::defaultCenter().post(kPVGraphicViewBoundsChanged,
                                                       static_cast<const PVActiveCanvas*>(this));
  }

private:
  double magnification_ = 1;
  // Mutable because the const getters hand out non-const pointers to these members, which the
  // canvas owns.
  mutable platform::UndoManager undo_;
  mutable platform::UndoManager viewUndo_;
  mutable BenchEngine engine_;
};

struct Scene {
  // The order matters: the application and the resource folder are set up before the delegate is
  // made, and the canvas is announced as active before a palette comes to the front.
  Scene()
  {
    benchApplication();
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    delegate = std::make_unique<PVApplicationDelegate>(platform::UserDefaults::standardUserDefaults(), 1);
    platform::NotificationCenter::defaultCenter().post(kPVViewBecameActiveView,
                                                       static_cast<const PVActiveCanvas*>(&canvas));
    PVPaletteCommands& list = delegate->palettes();
    for (int i = 0; i < PVPaletteCommands::kCount; ++i)
      if (list.paletteClass(i).isFilled())
        list.paletteClass(i).sharedPalette().orderFront();
  }
  BenchCanvas canvas;
  std::unique_ptr<PVApplicationDelegate> delegate;
};

Scene& scene()
{
  // Built on the first call and never deleted. Both benchmarks call this ahead of their loops, so
  // the setup is not timed.
  static Scene* s = new Scene;
  return *s;
}

// Per bounds change; the figure to watch is the time of one iteration.
void BM_BoundsChangeWithEveryPaletteShown(benchmark::State& state)
{
  Scene& s = scene();
  double m = 1;
  for (auto _ : state) {
    // Each pass changes the zoom: from 1 it climbs by quarters to about 9.31, drops to 0.25, then
    // climbs to about 8.88 and drops again.
    m = m > 8 ? 0.25 : m * 1.25;
    s.canvas.zoomTo(m);
  }
}
BENCHMARK(BM_BoundsChangeWithEveryPaletteShown)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_HideAndUnhideAllPalettes(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state) {
    // The same call hides and then unhides, so one iteration times both and leaves the palettes as
    // it found them.
    s.delegate->palettes().hidePalettes();
    s.delegate->palettes().hidePalettes();
  }
}
BENCHMARK(BM_HideAndUnhideAllPalettes)->Unit(benchmark::kMillisecond);

}  // namespace
