/*
 * Gives window cases a fresh window before each test, views that log their events, and helpers to
 * paint and to name device pixels. A case sets a view's public flags or its draw function, the
 * window asks for them through the overridden methods, and each event that arrives is copied into
 * the view's list in order of arrival. SetUp shows the window and gets its first drawing out
 * before it makes the driver and reads the scale, so a case starts with nothing waiting. px uses
 * that scale and so means something only after SetUp.
 */
#pragma once
// A shown 400 × 300 document window whose content view and one inner view
// (frame (50, 40, 200, 100), bounds (0, 0, 100, 50): two points of window
// per point of view) record what reaches them.

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/RunLoop.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/WindowDriver.h"

#include <QColor>

#include <functional>
#include <set>
#include <utility>
#include <memory>
#include <vector>

namespace pellmark::testing {

// The handlers do not call View's own, so whatever View itself does with these events does not
// happen here.
class RecordingView : public platform::gui::View {
public:
  using View::View;

  // Copies, so they can be read after the dispatch is over. Nothing here empties the list: a case
  // that wants only later events clears it first.
  std::vector<platform::gui::Event> events;
  std::function<void(const platform::Rect&)> draw;
  // These flags are read anew at each question, so a case may change them at any time, but setting
  // one asks for no redraw.
  bool flipped = false;
  bool firstMouse = false;
  bool takesFirstResponder = false;
  bool preservesContent = false;
  bool opaque = false;

  bool isFlipped() const override { return flipped; }
  bool isOpaque() const override { return opaque; }
  bool preservesContentDuringLiveResize() const override { return preservesContent; }
  bool acceptsFirstMouse(const platform::gui::Event*) override { return firstMouse; }
  bool acceptsFirstResponder() const override { return takesFirstResponder; }
  void drawRect(const platform::Rect& r) override
  {
    // Calling an empty std::function throws, so a view without a draw function just paints
    // nothing.
    if (draw)
      draw(r);
  }

  void mouseDown(platform::gui::Event& e) override { events.push_back(e); }
  void mouseDragged(platform::gui::Event& e) override { events.push_back(e); }
  void mouseUp(platform::gui::Event& e) override { events.push_back(e); }
  void mouseMoved(platform::gui::Event& e) override { events.push_back(e); }
  void rightMouseDown(platform::gui::Event& e) override { events.push_back(e); }
  void rightMouseUp(platform::gui::Event& e) override { events.push_back(e); }
  void scrollWheel(platform::gui::Event& e) override { events.push_back(e); }
  void keyDown(platform::gui::Event& e) override { events.push_back(e); }
  void keyUp(platform::gui::Event& e) override { events.push_back(e); }
  void flagsChanged(platform::gui::Event& e) override { events.push_back(e); }
  void tabletProximity(platform::gui::Event& e) override { events.push_back(e); }
  void mouseEntered(platform::gui::Event& e) override { events.push_back(e); }
  void mouseExited(platform::gui::Event& e) override { events.push_back(e); }

  std::vector<platform::gui::EventType> types() const
  {
    std::vector<platform::gui::EventType> t;
    for (const auto& e : events)
      t.push_back(e.type);
    return t;
  }
};

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    guiTestApplication();
    window = std::make_unique<platform::gui::Window>(platform::Rect(100, 100, 400, 300),
                                                     platform::gui::WindowKind::Document);
    // The fixture never deletes the views: it hands them to the window's view tree and keeps plain
    // pointers to reach them.
    content = new RecordingView(platform::Rect(0, 0, 400, 300));
    window->setContentView(content);
    view = new RecordingView(platform::Rect(50, 40, 200, 100));
    content->addSubview(view);
    // With half the frame's size as bounds, the view's point (10, 10) lies at (50 + 20, 40 + 20) =
    // (70, 60) in the content view.
    view->setBounds(platform::Rect(0, 0, 100, 50));
    WindowDriver::showAndWait(*window);
    settle();
    driver = std::make_unique<WindowDriver>(*window);
    scale = window->backingScaleFactor();
  }

  void TearDown() override
  {
    // The driver was made from the window, so it goes first.
    driver.reset();
    window.reset();
  }

  // Draws what waits and copies everything to the screen, so that a case
  // starts from a quiet window.
  void settle()
  {
    window->displayIfNeeded();
    window->flushWindow();
    window->setRecordsPaintPasses(true);
  }

  // Fills `r` (the view's bounds coordinates) in `color` through lockFocus.
  static void fill(platform::gui::View& v, const platform::Rect& r, QColor color)
  {
    // A failed assertion returns from this helper only; the case goes on with nothing painted.
    ASSERT_TRUE(v.lockFocus());
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    context->setFillColor(platform::Color::deviceRGB(color.redF(), color.greenF(), color.blueF(), color.alphaF()));
    context->fillRect(r);
    v.unlockFocus();
  }

  // Device pixels [x0, x1) × [y0, y1) as a set of (x, y).
  static std::set<std::pair<int, int>> block(int x0, int x1, int y0, int y1)
  {
    // The upper ends are left out: block(0, 2, 0, 1) gives (0, 0) and (1, 0), and equal ends give
    // an empty set.
    std::set<std::pair<int, int>> s;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        s.emplace(x, y);
    return s;
  }

  // Truncates: at scale 1.5, 5 points give 7 pixels, not 8.
  int px(double points) const { return static_cast<int>(points * scale); }

  std::unique_ptr<platform::gui::Window> window;
  RecordingView* content = nullptr;
  RecordingView* view = nullptr;
  std::unique_ptr<WindowDriver> driver;
  double scale = 1;
};

}  // namespace pellmark::testing
