#pragma once
// A shown document window holding a canvas at frame (20, 20, 300, 200) on a
// 100-dpi screen, set up with a recording document and tool engine over a
// design of three layers; and what the cases compare pixels with.

#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/interfaces/PVCanvasToolEngine.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"
#include "model/PVGrid.h"
#include "model/PVSelectionList.h"

#include "graphics/fixtures/PathGraphicFixtures.h"
#include "model/ModelFixtures.h"

#include "platform/gui/windows/Window.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"
#include "support/gui/ShownCanvasTest.h"

#include <QImage>

#include <cstring>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pellmark::testing {

// Records what the canvas asks of the engine; answers what the case sets.
class FakeToolEngine : public PVCanvasToolEngine {
public:
  void setOwningView(PVGraphicView* view) override
  {
    owningView = view;
    calls.push_back("setOwningView");
  }
  bool hasCurrentTool() const override { return currentTool != 0; }
  void setTool(std::uint64_t type) override
  {
    currentTool = type;
    calls.push_back("setTool " + std::to_string(type));
  }
  std::optional<platform::gui::Cursor> currentToolCursor() const override { return toolCursor; }
  void popTool() override { calls.push_back("popTool"); }
  bool snapToPoint() const override { return snapsToPoint; }
  void setSnapToPoint(bool on) override { snapsToPoint = on; }
  bool snapToPath() const override { return snapsToPath; }
  void setSnapToPath(bool on) override { snapsToPath = on; }
  bool alignmentGuides() const override { return showsGuides; }
  void setAlignmentGuides(bool on) override { showsGuides = on; }
  void resetInterestingPoints() override { calls.push_back("resetInterestingPoints"); }
  void resetGuideRects() override { calls.push_back("resetGuideRects"); }
  void setLastRulerPoint(platform::Point) override { calls.push_back("setLastRulerPoint"); }
  void rightMouseDown(platform::gui::Event&) override { calls.push_back("rightMouseDown"); }
  void mouseDown(platform::gui::Event&) override { calls.push_back("mouseDown"); }

  int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

  std::vector<std::string> calls;
  PVGraphicView* owningView = nullptr;
  std::uint64_t currentTool = 0;
  std::optional<platform::gui::Cursor> toolCursor;
  bool snapsToPoint = false;
  bool snapsToPath = false;
  bool showsGuides = false;
};

class FakeCanvasDocument : public PVCanvasDocument {
public:
  PVGraphicsDocument* graphicsDocument() const override { return nullptr; }
  PVDesign* design() const override { return designPtr; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return nullptr; }
  platform::UndoManager* undoManager() const override { return undo.get(); }
  platform::gui::View* imageAreaView() const override { return imageArea; }
  platform::BezierPath pageBoundsPath() const override { return platform::BezierPath::withRect(page); }
  platform::BezierPath pageMarginsPath() const override
  {
    return platform::BezierPath::withRect({page.minX() + 18, page.minY() + 18, page.width() - 36, page.height() - 36});
  }
  PVToolContext* toolContext() const override { return nullptr; }
  PVCanvasToolEngine* toolEngine() const override { return engine; }

  PVDesign* designPtr = nullptr;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  platform::gui::View* imageArea = nullptr;
  platform::Rect page{10, 10, 150, 100};
  PVCanvasToolEngine* engine = nullptr;
};

class CanvasTest : public ShownCanvasTest {
protected:
  static constexpr double kCanvasWidth = 300;
  static constexpr double kCanvasHeight = 200;

  void SetUp() override
  {
    showCanvas({400, 300}, {20, 20, kCanvasWidth, kCanvasHeight});
    design.addLayer();
    design.addLayer();
    document.designPtr = &design;
    document.imageArea = content;
    document.engine = &engine;
    selection->setOwningDesign(&design);
    attachCanvas({.document = &document, .selection = selection, .grid = &grid, .colorways = hub.table});
    canvas->display();
    // The pass that showed the window ends: every view added is drawn.
    window->displayIfNeeded();
  }

  void TearDown() override { closeWindow(); }

  PVDesignLayer& layer(int index) { return *design.graphicsLayer(index); }

  // The canvas drawn anew from the design.
  QImage fullRedraw()
  {
    canvas->display();
    return shown();
  }

  // The largest difference of one channel between two images of one size;
  // `where` tells the first pixel (device pixels, from the top) that differs
  // by as much.
  static int maxChannelDifference(const QImage& a, const QImage& b, std::string* where = nullptr)
  {
    if (a.size() != b.size())
      return 256;
    // Most rows of a repaired window are alike byte for byte: those are
    // passed over whole, and only the others are compared pixel by pixel
    // (a sanitized build takes seconds for a window's pixels one by one).
    std::vector<QRgb> rowA(static_cast<std::size_t>(a.width()));
    std::vector<QRgb> rowB(rowA.size());
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
      const QRgb* p = pixelRow(a, y, rowA);
      const QRgb* q = pixelRow(b, y, rowB);
      if (std::memcmp(p, q, rowA.size() * sizeof(QRgb)) == 0)
        continue;
      for (int x = 0; x < a.width(); ++x) {
        const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
        if (d > worst && where)
          *where = std::to_string(x) + "," + std::to_string(y);
        worst = std::max(worst, d);
      }
    }
    return worst;
  }

  // Row `y` of `image` as QImage::pixel reads it: the stored words of the
  // 32-bit formats (opaque alpha added where the format has none), others
  // through pixel() into `buffer`.
  static const QRgb* pixelRow(const QImage& image, int y, std::vector<QRgb>& buffer)
  {
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return reinterpret_cast<const QRgb*>(image.constScanLine(y));
    case QImage::Format_RGB32: {
      const auto* stored = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (std::size_t x = 0; x < buffer.size(); ++x)
        buffer[x] = 0xff000000u | stored[x];
      return buffer.data();
    }
    default:
      for (int x = 0; x < image.width(); ++x)
        buffer[static_cast<std::size_t>(x)] = image.pixel(x, y);
      return buffer.data();
    }
  }

  // Paints the window pixels under `r` (canvas coordinates) in a colour no
  // drawing uses.
  void stain(const platform::Rect& r)
  {
    // Whole device pixels, so that at a fractional scale no stained pixel is
    // only partly covered and blended with what lay under it.
    const double scale = window->backingScaleFactor();
    const platform::Rect view = canvas->convertRectToView(r, nullptr);
    const platform::Rect device = platform::integralRect(
        platform::Rect(view.origin.x * scale, view.origin.y * scale, view.size.width * scale, view.size.height * scale));
    const platform::Rect pixels(device.origin.x / scale, device.origin.y / scale, device.size.width / scale,
                                device.size.height / scale);
    ASSERT_TRUE(canvas->lockFocus());
    platform::GraphicsContext::current()->setFillColor(platform::Color::deviceRGB(1, 0, 1));
    platform::GraphicsContext::current()->fillRect(canvas->convertRectFromView(pixels, nullptr));
    canvas->unlockFocus();
  }
  // Whether the device pixel under `p` (canvas coordinates) is stained.
  bool stained(platform::Point p)
  {
    const double scale = window->backingScaleFactor();
    const platform::Point w = canvas->convertPointToView(p, nullptr);
    const platform::Point device(std::floor(w.x * scale), std::floor(w.y * scale));
    const QImage image = window->imageFromRect(platform::Rect(device.x / scale, device.y / scale, 1 / scale, 1 / scale));
    return !image.isNull() && image.pixel(0, 0) == qRgb(255, 0, 255);
  }

  PathHub hub;  // a 100-dpi screen, arrowheads, dashes and a colour table
  FakeDesignDocument colorInfo;
  PVDesign design{&colorInfo};
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  PVGrid grid;
  FakeToolEngine engine;
  FakeCanvasDocument document;
};

}  // namespace pellmark::testing
