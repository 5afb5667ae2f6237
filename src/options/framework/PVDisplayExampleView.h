#pragma once
// The example of a panel: the canvas's background with the set's drawing
// of a shape in the context's current attributes, or grey without a
// context. Placed by the example row's interface file.

#include "graphics/display/PVDrawOptions.h"
#include "platform/gui/windows/View.h"

#include <functional>

class PVToolContext;

namespace platform {
class GraphicsContext;
}

class PVDisplayExampleView : public platform::gui::View {
public:
  // Draws in the example view's own coordinates.
  using DrawInvocation = std::function<void(platform::GraphicsContext&, const PVDrawOptions&)>;

  explicit PVDisplayExampleView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

  void setToolContext(PVToolContext* context) { toolContext_ = context; }
  PVToolContext* toolContext() const { return toolContext_; }
  void setDrawInvocation(DrawInvocation invocation) { drawInvocation_ = std::move(invocation); }

  void drawRect(const platform::Rect& dirtyRect) override;
  // What examples draw with: shadows at the screen's scale.
  static PVDrawOptions exampleDrawOptions();

private:
  DrawInvocation drawInvocation_;
  PVToolContext* toolContext_ = nullptr;
};
