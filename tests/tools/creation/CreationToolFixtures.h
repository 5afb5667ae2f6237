#pragma once
// A shown document window on a 100-dpi screen whose canvas (frame (20, 20,
// 600, 500), so 432 × 360 design units at 100 %) is the active view of a
// document with a real tool engine, tool context, undoer and overlay, and
// the creation tools in the engine's table. Design units are points:
// one window point is 0.72 of them at 100 %.

#include "canvas/ToolEngineFixtures.h"

#include "tools/CreationTools.h"

#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVToolInfo.h"

#include <QImage>

#include <cmath>
#include <numbers>

namespace pellmark::testing {

class CreationToolTest : public ShownCanvasTest {
protected:
  static constexpr double kScreenDPI = 100;

  void SetUp() override
  {
    guiTestApplication();
    installed.hub().setArrowheadManager(arrowheads);
    dashes->loadSystemLineDashes();
    installed.hub().setLineDashManager(dashes);
    installed.hub().setCurrentColorwayManager(table);
    installed.hub().setCurrentSerialNumRegistry(document.registry);
    PVCanvasCommandMaker::install(&commands);
    for (auto& [type, factory] : creationToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));

    showCanvas(windowSize, canvasFrame);
    document.designPtr = &design;
    document.imageArea = content;
    document.engine = engine.get();
    document.context = PVToolContext::create(colorInfo);
    selection->setOwningDesign(&design);
    attachCanvas({.document = &document, .selection = selection, .grid = &grid, .colorways = table, .undoer = &undoer});
    activateCanvas();
    plainContext();
    canvas->display();
  }

  void TearDown() override
  {
    if (canvas)
      canvas->setIsMaster(false);
    engine.reset();
    closeWindow();
    registrations.clear();
    PVCanvasCommandMaker::install(nullptr);
    installed.hub().setCurrentSerialNumRegistry(nullptr);
    installed.hub().setCurrentColorwayManager(nullptr);
  }

  // Red fill, black stroke 1 wide, no shadow: easy to find in pixels.
  void plainContext()
  {
    PVToolContext& c = context();
    c.setIsFilled(true);
    c.setFillType(1);
    c.setFillColor(platform::Color::deviceRGB(1, 0, 0));
    c.setIsStroked(false);
    c.setStrokeColor(platform::Color::deviceRGB(0, 0, 0));
    c.setMaxLineWidth(1);
    c.setHasShadow(false);
    c.setAlpha(1);
  }

  PVToolContext& context() const { return *document.context; }
  PVTool* tool() const { return engine->currentTool(); }
  void useTool(std::uint64_t type) { engine->setTool(type); }
  void useGrid(double spacing)
  {
    grid.setHorizontalSpacing(spacing);
    grid.setSnapSubdivisions(1);
    grid.setSnapToGrid(true);
  }

  // Events at canvas points, through the engine.
  void down(platform::Point at)
  {
    auto e = event(platform::gui::EventType::LeftMouseDown, at);
    engine->mouseDown(e);
  }
  void dragTo(platform::Point at)
  {
    auto e = event(platform::gui::EventType::LeftMouseDragged, at);
    engine->mouseDragged(e);
  }
  void up(platform::Point at)
  {
    auto e = event(platform::gui::EventType::LeftMouseUp, at);
    engine->mouseUp(e);
  }
  void moveTo(platform::Point at)
  {
    auto e = event(platform::gui::EventType::MouseMoved, at);
    engine->mouseMoved(e);
  }
  void gesture(platform::Point from, platform::Point to)
  {
    down(from);
    dragTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
    dragTo(to);
    up(to);
  }

  // The current tool called directly with a record whose points are all
  // `at`, for coordinates the window's rounding would disturb.
  void direct(void (PVTool::*call)(_ToolEngineEvent&), platform::Point at)
  {
    _ToolEngineEvent record;
    record.windowPoint = canvas->convertPointToView(at, nullptr);
    record.point = record.dragConstrainedPoint = record.snappedPoint = at;
    (tool()->*call)(record);
  }

  const std::vector<std::shared_ptr<PVGraphic>>& created() const { return design.creationLayer()->graphics(); }
  std::shared_ptr<PVPathGraphic> lastPath() const
  {
    return created().empty() ? nullptr : std::dynamic_pointer_cast<PVPathGraphic>(created().back());
  }

  QImage screen() const { return window->retainedImage(); }
  // The window pixel over a canvas point.
  QColor pixelAt(const QImage& image, platform::Point p) const
  {
    const platform::Point w = canvas->convertPointToView(p, nullptr);
    const double s = window->backingScaleFactor();
    return image.pixelColor(static_cast<int>(std::floor(w.x * s)),
                            static_cast<int>(std::floor((window->contentHeight() - w.y) * s)));
  }
  // How many pixels differ by more than `tolerance` in a channel.
  static int differingPixels(const QImage& a, const QImage& b, int tolerance = 0)
  {
    if (a.size() != b.size())
      return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QColor p = a.pixelColor(x, y);
        const QColor q = b.pixelColor(x, y);
        if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance ||
            std::abs(p.blue() - q.blue()) > tolerance || std::abs(p.alpha() - q.alpha()) > tolerance)
          ++count;
      }
    return count;
  }

  // A fixture of a larger canvas sets these before SetUp().
  platform::Size windowSize{700, 600};
  platform::Rect canvasFrame{20, 20, 600, 500};
  InstalledHub installed{kScreenDPI};
  std::shared_ptr<PVColorwayManager> table = std::make_shared<PVColorwayManager>();
  std::shared_ptr<PVArrowheadManager> arrowheads = std::make_shared<PVArrowheadManager>();
  std::shared_ptr<PVLineDashManager> dashes = std::make_shared<PVLineDashManager>();
  RecordingCommandMaker commands;
  FakeDesignDocument colorInfo;
  PVDesign design{&colorInfo};
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  PVGrid grid;
  EngineDocument document;
  PVUndoer undoer{&design, document.undo};
  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations;
  std::unique_ptr<PVToolEngine> engine = std::make_unique<PVToolEngine>();
};

// The template the polygon and star panel writes: a closed polygon of
// `sides` starting straight up at (0, radius), counter-clockwise.
inline platform::BezierPath polygonTemplate(int sides, double radius)
{
  const double d = 2 * std::numbers::pi / sides;
  platform::BezierPath path;
  path.moveTo({0, radius});
  for (int i = 1; i < sides; ++i)
    path.lineTo({-std::sin(i * d) * radius, std::cos(i * d) * radius});
  path.closePath();
  return path;
}

}  // namespace pellmark::testing
