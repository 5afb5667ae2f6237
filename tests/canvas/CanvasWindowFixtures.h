#pragma once
// A shown 400 × 300 document window laid out as documents lay theirs out: a
// 20-point stripe along the bottom and the image area above it, holding a
// canvas stand-in that fills it and records the events, responder resets
// and window layouts that reach it.

#include "canvas/window/PVDocumentWindow.h"
#include "canvas/view/PVRulerScrollClient.h"
#include "platform/gui/GuiFixtures.h"

namespace pellmark::testing {

class RecordingCanvas : public RecordingView, public PVRulerScrollClient {
public:
  using RecordingView::RecordingView;

  platform::gui::View& rulerScrollClientView() override { return *this; }
  void resetResponders() override { ++responderResets; }
  void windowResized() override { ++windowLayouts; }

  int responderResets = 0;
  int windowLayouts = 0;
};

class DocumentWindowTest : public ::testing::Test {
protected:
  static constexpr double kStripeHeight = 20;

  void SetUp() override
  {
    guiTestApplication();
    window = std::make_unique<PVDocumentWindow>(platform::Rect(100, 100, 400, 300));
    content = new RecordingView(platform::Rect(0, 0, 400, 300));
    window->setContentView(content);
    imageArea = new RecordingView(platform::Rect(0, kStripeHeight, 400, 300 - kStripeHeight));
    content->addSubview(imageArea);
    canvas = new RecordingCanvas(platform::Rect(0, 0, 400, 300 - kStripeHeight));
    canvas->takesFirstResponder = true;
    imageArea->addSubview(canvas);
    WindowDriver::showAndWait(*window);
    window->displayIfNeeded();
    window->flushWindow();
    driver = std::make_unique<WindowDriver>(*window);
    scale = window->backingScaleFactor();
  }

  void TearDown() override
  {
    driver.reset();
    window.reset();
  }

  // Fills `r` (the view's bounds coordinates) in `color` through lockFocus.
  static void fill(platform::gui::View& v, const platform::Rect& r, QColor color)
  {
    ASSERT_TRUE(v.lockFocus());
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    context->setFillColor(platform::Color::deviceRGB(color.redF(), color.greenF(), color.blueF(), color.alphaF()));
    context->fillRect(r);
    v.unlockFocus();
  }

  std::unique_ptr<PVDocumentWindow> window;
  RecordingView* content = nullptr;
  RecordingView* imageArea = nullptr;
  RecordingCanvas* canvas = nullptr;
  std::unique_ptr<WindowDriver> driver;
  double scale = 1;
};

}  // namespace pellmark::testing
