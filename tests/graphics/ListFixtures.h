#pragma once
// Graphics and a canvas for the tests of display lists and of the design
// model built on them: a rectangle that counts what it is asked to do and
// can pass for another kind (group, text group...) by class name, and a
// canvas whose guideline switch and magnification a test sets.

#include "graphics/PVDisplayListView.h"
#include "graphics/PVGraphic.h"
#include "graphics/PVPSContext.h"

#include "geometry/PVPSStream.h"
#include "geometry/VectorFunctions.h"

#include "platform/BezierPath.h"
#include "platform/Geometry.h"

#include <memory>
#include <string>

class CountingGraphic : public PVGraphic {
public:
  static std::shared_ptr<CountingGraphic> make(const platform::Rect& rect, std::string kind = "PVCountingGraphic")
  {
    auto graphic = create<CountingGraphic>();
    graphic->rect_ = rect;
    graphic->kind_ = std::move(kind);
    graphic->setIsNonColorway(true);
    graphic->resetBounds();
    return graphic;
  }

  std::string_view className() const override { return kind_; }
  void resetBounds() override { bbox_ = rect_; }

  void drawMe(platform::GraphicsContext& context, const platform::Rect& rect) override
  {
    ++draws;
    drawWithFrame(context, rect, false, [this](platform::GraphicsContext& c) {
      if (!fillColor_)
        return;
      c.setFillColor(fillColor_->nsColor());
      c.fillRect(rect_);
    });
  }
  void objectIDDrawMe(platform::GraphicsContext&, const platform::Rect&) override { ++objectIDDraws; }
  void selectedDrawMe(platform::GraphicsContext&, const platform::Rect&) override { ++selectedDraws; }
  void psDrawMe(_PVPSContext& context) const override { context.fp->write("%s\n", name.c_str()); }
  void countElements(_ElementCount& count) const override { ++count.numPaths; }
  bool isPointInTextRectangle(platform::Point point) const override
  {
    return kind_ == "PVTextGroupGraphic" && platform::pointInRect(point, rect_);
  }
  void xformMe(const platform::AffineTransform& transform, int type) override
  {
    rect_ = boundsOfTransformedRect(transform, rect_);
    updateBboxAfterXform(transform, type);
  }
  // Passes for a path when asked to.
  bool isPath() const override { return path; }

  std::string name;
  bool path = false;
  int draws = 0;
  int objectIDDraws = 0;
  int selectedDraws = 0;

protected:
  friend class PVGraphic;
  CountingGraphic() = default;

private:
  platform::Rect rect_;
  std::string kind_;
};

class FakeListView : public PVDisplayListView {
public:
  bool guidelinesVisible() const override { return showGuidelines; }
  double magnification() const override { return zoom; }
  platform::Size convertSizeToWindow(platform::Size size) const override
  {
    return {size.width * zoom, size.height * zoom};
  }
  PVColorwayManager* colorwayManager() const override { return nullptr; }
  std::int64_t currentColorway() const override { return 0; }

  bool showGuidelines = false;
  double zoom = 1;
};

// Makes a canvas the active one for the life of the scope.
class ActiveViewScope {
public:
  explicit ActiveViewScope(PVDisplayListView& view) { PVDisplayListView::setActiveView(&view); }
  ~ActiveViewScope() { PVDisplayListView::setActiveView(nullptr); }
  ActiveViewScope(const ActiveViewScope&) = delete;
  ActiveViewScope& operator=(const ActiveViewScope&) = delete;
};
