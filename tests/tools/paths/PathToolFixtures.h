#pragma once
// The creation tools' shown canvas (100 dpi, 100 %: one design unit per
// view unit, so the path tools' 5-pixel reach is 5 units) with the path
// tools in the engine's table, the cut tool's pause recorded instead of
// slept, and small helpers to build paths element by element, put them
// into the design selected, and compare element arrays.

#include "tools/creation/CreationToolFixtures.h"

#include "tools/paths/PVCutPathTool.h"
#include "tools/PathTools.h"

#include "canvas/view/PVOverlayWindow.h"

#include "model/PVSelectionList.h"

#include "graphics/kinds/PVGroupGraphic.h"

#include "platform/system/ResourceLocator.h"
#include "support/TestPaths.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace pellmark::testing {

// Elements for building paths in tables: M move, L line, C curve, Z close.
inline platform::BezierPath::Element M(double x, double y)
{
  return {platform::PathElement::MoveTo, {platform::Point{x, y}}};
}
inline platform::BezierPath::Element L(double x, double y)
{
  return {platform::PathElement::LineTo, {platform::Point{x, y}}};
}
inline platform::BezierPath::Element C(platform::Point c1, platform::Point c2, platform::Point end)
{
  return {platform::PathElement::CurveTo, {c1, c2, end}};
}
inline platform::BezierPath::Element Z()
{
  return {platform::PathElement::ClosePath, {}};
}
inline platform::BezierPath pathOf(std::initializer_list<platform::BezierPath::Element> elements)
{
  platform::BezierPath path;
  for (const auto& e : elements)
    path.appendElement(e);
  return path;
}

// "M 0 0 L 10 0 C 1 2 3 4 5 6 Z": what a failing comparison prints.
inline std::string describe(const platform::BezierPath& path)
{
  std::string text;
  const auto number = [](double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
      s.pop_back();
    return s;
  };
  for (const auto& e : path.elements()) {
    static const char* const names[] = {"M", "L", "C", "Z"};
    text += names[static_cast<int>(e.kind)];
    for (int i = 0; i < platform::BezierPath::pointCount(e.kind); ++i)
      text += " " + number(e.points[i].x) + " " + number(e.points[i].y);
    text += " ";
  }
  return text;
}

// Same kinds and points within `tolerance`.
inline ::testing::AssertionResult sameElements(const platform::BezierPath& actual, const platform::BezierPath& expected,
                                               double tolerance = 1e-9)
{
  bool same = actual.elementCount() == expected.elementCount();
  for (int i = 0; same && i < actual.elementCount(); ++i) {
    const auto a = actual.element(i);
    const auto e = expected.element(i);
    same = a.kind == e.kind;
    for (int k = 0; same && k < platform::BezierPath::pointCount(a.kind); ++k)
      same =
          std::abs(a.points[k].x - e.points[k].x) <= tolerance && std::abs(a.points[k].y - e.points[k].y) <= tolerance;
  }
  if (same)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n  actual:   " << describe(actual)
                                       << "\n  expected: " << describe(expected);
}

// Every coordinate of the path is a finite number.
inline bool allFinite(const platform::BezierPath& path)
{
  for (const platform::Point& p : path.elements().allPoints())
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
  return true;
}

class PathToolTest : public CreationToolTest {
protected:
  void SetUp() override
  {
    CreationToolTest::SetUp();
    // The tools' cursors are made from the program's images.
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    for (auto& [type, factory] : pathToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    PVCutPathTool::setPauseFunction([this](double seconds) { pauses.push_back(seconds); });
    designChanges = platform::NotificationCenter::defaultCenter().addObserver(
        PVDesignChanged, &design, [this](const platform::Notification& n) { heard.push_back(n); });
  }
  void TearDown() override
  {
    designChanges.reset();
    PVCutPathTool::setPauseFunction(nullptr);
    platform::setResourceFolderOverride({});
    CreationToolTest::TearDown();
  }

  // A stroked path graphic on the creation layer, selected.
  std::shared_ptr<PVPathGraphic> addPath(const platform::BezierPath& path, bool select = true)
  {
    PVPathGraphic::Attributes a;
    a.path = path;
    a.strokeColor = platform::Color::deviceRGB(0, 0, 1);
    a.lineWidth = 1;
    a.isClosed = isClosedPath(path);
    auto graphic = PVPathGraphic::make(a);
    design.creationLayer()->addGraphic(graphic);
    if (select)
      selection->addGraphic(graphic);
    return graphic;
  }
  static bool isClosedPath(const platform::BezierPath& path)
  {
    return !path.isEmpty() && path.element(path.elementCount() - 1).kind == platform::PathElement::ClosePath;
  }
  static const platform::BezierPath& pathOfGraphic(const std::shared_ptr<PVGraphic>& graphic)
  {
    return *graphic->getPath();
  }

  // Tool events with every point of the record at `at`, and, for the
  // engine's own snapping and constraint, events through the engine.
  void press(platform::Point at) { direct(&PVTool::mouseDown, at); }
  void drag(platform::Point at) { direct(&PVTool::mouseDragged, at); }
  void release(platform::Point at) { direct(&PVTool::mouseUp, at); }
  void hover(platform::Point at) { direct(&PVTool::mouseMoved, at); }
  void click(platform::Point at)
  {
    press(at);
    release(at);
  }
  void dragGesture(platform::Point from, platform::Point to)
  {
    press(from);
    drag({(from.x + to.x) / 2, (from.y + to.y) / 2});
    drag(to);
    release(to);
  }

  std::size_t steps() const { return document.undo->undoStepCount(); }
  std::string lastStepName() const { return document.undo->undoActionName(); }

  QImage overlay() const { return canvas->overlayWindow()->retainedImage(); }
  // The overlay's device pixel over the canvas point `p`, found through the
  // screen.
  QPoint overlayPixelOver(platform::Point p) const
  {
    const PVOverlayWindow& o = *canvas->overlayWindow();
    const platform::Point screen = window->convertBaseToScreen(canvas->convertPointToView(p, nullptr));
    const platform::Point inOverlay = o.convertScreenToBase(screen);
    const double s = o.backingScaleFactor();
    return QPoint(static_cast<int>(std::floor(inOverlay.x * s)),
                  static_cast<int>(std::floor((o.contentHeight() - inOverlay.y) * s)));
  }
  // Inked overlay pixels within `radius` design units of `p` (a square).
  int inkNear(const QImage& image, platform::Point p, double radius = 2) const
  {
    const QPoint a = overlayPixelOver({p.x - radius, p.y + radius});
    const QPoint b = overlayPixelOver({p.x + radius, p.y - radius});
    int count = 0;
    for (int y = std::max(0, a.y()); y <= std::min(image.height() - 1, b.y()); ++y)
      for (int x = std::max(0, a.x()); x <= std::min(image.width() - 1, b.x()); ++x)
        count += image.pixelColor(x, y).alpha() != 0;
    return count;
  }

  std::vector<double> pauses;
  std::vector<platform::Notification> heard;
  platform::ObserverToken designChanges;
};

}  // namespace pellmark::testing
