#pragma once
// A real document (its window, canvas, tool engine, undo history and
// change count) on a 72-dpi screen, so that at magnification 1 one design
// unit is one window point and one screen pixel, with the pen as the
// current tool and the path tools' options at their starting values
// ("smooth join" and "keep join angle" on, curves next). Every event is
// delivered as the window delivers it: inside one event of the run loop,
// which is what makes each release one step of the history.

#include "canvas/ToolEngineFixtures.h"

#include "canvas/window/PVGraphicsDocumentController.h"
#include "tools/CreationTools.h"
#include "tools/pen/PVBezierPathTool.h"
#include "tools/paths/PVPathToolInfo.h"

#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"

#include "geometry/PVBezierUtilities.h"

#include "platform/runtime/RunLoop.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"
#include "support/TestPaths.h"

#include <QImage>

#include <cmath>
#include <map>
#include <optional>

namespace pellmark::testing {

class PenToolTest : public ShownCanvasTest {
public:
  static constexpr double kScreenDPI = 72;

  void SetUp() override
  {
    guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    for (const char* key : {"NewDocumentColorModelChoice", "NewDocumentColorModel", "Initial Window Size"}) {
      savedDefaults[key] = defaults.objectForKey(key);
      defaults.removeObjectForKey(key);
    }
    installed.hub().setArrowheadManager(arrowheads);
    dashes->loadSystemLineDashes();
    installed.hub().setLineDashManager(dashes);
    for (auto& [type, factory] : creationToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));

    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    installed.hub().setCurrentColorwayManager(design().colorwayManager());
    installed.hub().setCurrentSerialNumRegistry(document->graphicsDocument().objectSerialNumRegistry());
    adoptCanvas(*document->window(), document->mainView());
    canvas->setIsMaster(true);
    // Every step stays, however long a script runs.
    history().setLevelsOfUndo(0);
    engine = dynamic_cast<PVToolEngine*>(document->toolEngine());
    ASSERT_NE(engine, nullptr);
    info = PVPathToolInfo::startingValues();
    context().setToolInfo(&info);
    plainContext();
    canvas->display();
    engine->setTool(31);
    ASSERT_NE(pen(), nullptr);
  }

  void TearDown() override
  {
    document.reset();
    closeWindow();
    registrations.clear();
    installed.hub().setCurrentSerialNumRegistry(nullptr);
    installed.hub().setCurrentColorwayManager(nullptr);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    for (const auto& [key, value] : savedDefaults) {
      if (value)
        defaults.setObject(key, *value);
      else
        defaults.removeObjectForKey(key);
    }
    platform::setResourceFolderOverride({});
  }

  // Open paths stroked black, 1 wide; no fill, no shadow.
  void plainContext()
  {
    PVToolContext& c = context();
    c.setClosed(false);
    c.setIsFilled(false);
    c.setFillType(1);
    c.setFillColor(platform::Color::deviceRGB(1, 0, 0));
    c.setIsStroked(true);
    c.setStrokeColor(platform::Color::deviceRGB(0, 0, 0));
    c.setMaxLineWidth(1);
    c.setHasShadow(false);
    c.setAlpha(1);
  }

  PVDesign& design() const { return document->graphicsDocument().design(); }
  PVToolContext& context() const { return *document->toolContext(); }
  platform::UndoManager& history() const { return document->undoManager(); }
  PVBezierPathTool* pen() const { return dynamic_cast<PVBezierPathTool*>(engine->currentTool()); }
  const platform::BezierPath& path() const { return *pen()->currentPath(); }
  int elements() const { return pen()->currentPath() ? pen()->currentPath()->elementCount() : 0; }
  platform::Point point(int index, int n) const { return getControlPointNumber(path(), n, index); }
  platform::Point endOf(int index) const { return getEndControlPointAtIndex(path(), index); }
  void nextSegment(int type) { info[PVToolInfoNextSegmentType] = type; }
  void option(const char* key, bool on) { info[key] = on; }

  // --- Events, each one event of the run loop ---------------------------------------------
  void down(platform::Point at, std::uint32_t flags = 0)
  {
    platform::EventScope scope;
    auto e = event(platform::gui::EventType::LeftMouseDown, at, flags);
    engine->mouseDown(e);
  }
  void dragTo(platform::Point at, std::uint32_t flags = 0)
  {
    platform::EventScope scope;
    auto e = event(platform::gui::EventType::LeftMouseDragged, at, flags);
    engine->mouseDragged(e);
  }
  void up(platform::Point at, std::uint32_t flags = 0)
  {
    platform::EventScope scope;
    auto e = event(platform::gui::EventType::LeftMouseUp, at, flags);
    engine->mouseUp(e);
  }
  void click(platform::Point at)
  {
    down(at);
    up(at);
  }
  void press(platform::Point at, platform::Point dragEnd)
  {
    down(at);
    dragTo(dragEnd);
    up(dragEnd);
  }
  // The pen called directly with a record whose points are all `at`: for
  // distances the window's coordinates would round.
  void direct(void (PVTool::*call)(_ToolEngineEvent&), platform::Point at)
  {
    platform::EventScope scope;
    _ToolEngineEvent record;
    record.windowPoint = canvas->convertPointToView(at, nullptr);
    record.point = record.dragConstrainedPoint = record.snappedPoint = at;
    (pen()->*call)(record);
  }
  // A change of the document made by something else, in an event of its own.
  void otherChange()
  {
    platform::EventScope scope;
    document->undoer()->setActionName("Other");
    document->undoer()->recordUndo([] {}, [] {});
  }
  void chooseTool(std::uint64_t type)
  {
    platform::EventScope scope;
    engine->setTool(type);
  }

  // A curve from the current end: handles c0 and c1 (clicked), end `to`.
  void curve(platform::Point c0, platform::Point c1, platform::Point to)
  {
    nextSegment(1);
    click(c0);
    click(c1);
    click(to);
  }
  void line(platform::Point to)
  {
    nextSegment(0);
    click(to);
  }

  const std::vector<std::shared_ptr<PVGraphic>>& created() const { return design().creationLayer()->graphics(); }
  std::shared_ptr<PVPathGraphic> lastPath() const
  {
    return created().empty() ? nullptr : std::dynamic_pointer_cast<PVPathGraphic>(created().back());
  }

  QImage screen() const { return window->retainedImage(); }
  // Pixels that differ by more than `tolerance` in a channel, within the
  // window points of `region` (all when none).
  int differingPixels(const QImage& a, const QImage& b, std::optional<platform::Rect> region = std::nullopt,
                      int tolerance = 0) const
  {
    if (a.size() != b.size())
      return -1;
    const double s = window->backingScaleFactor();
    int x0 = 0, y0 = 0, x1 = a.width(), y1 = a.height();
    if (region) {
      const platform::Rect w = canvas->convertRectToView(*region, nullptr);
      x0 = std::max(0, static_cast<int>(std::floor(w.minX() * s)));
      x1 = std::min(a.width(), static_cast<int>(std::ceil(w.maxX() * s)));
      y0 = std::max(0, static_cast<int>(std::floor((window->contentHeight() - w.maxY()) * s)));
      y1 = std::min(a.height(), static_cast<int>(std::ceil((window->contentHeight() - w.minY()) * s)));
    }
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const QColor p = a.pixelColor(x, y);
        const QColor q = b.pixelColor(x, y);
        if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance ||
            std::abs(p.blue() - q.blue()) > tolerance || std::abs(p.alpha() - q.alpha()) > tolerance)
          ++count;
      }
    return count;
  }

  std::map<std::string, std::optional<platform::UserDefaults::Value>> savedDefaults;
  InstalledHub installed{kScreenDPI};
  std::shared_ptr<PVArrowheadManager> arrowheads = std::make_shared<PVArrowheadManager>();
  std::shared_ptr<PVLineDashManager> dashes = std::make_shared<PVLineDashManager>();
  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations;
  PVToolInfo info;
  std::unique_ptr<PVGraphicsDocumentController> document;
  PVToolEngine* engine = nullptr;
};

}  // namespace pellmark::testing
