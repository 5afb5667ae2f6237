#pragma once
// The example of a panel: the canvas's background with the set's drawing
// of a shape in the context's current attributes, or grey without a
// context. Placed by the example row's interface file.

#include "graphics/display/PVDrawOptions.h"
#include "platform/gui/windows/View.h"

#include <functional>
#include <memory>

class PVToolContext;

namespace platform {
class GraphicsContext;
namespace gui {
struct KeptPixels;
}
}  // namespace platform

class PVDisplayExampleView : public platform::gui::View {
public:
  // Draws in the example view's own coordinates.
  using DrawInvocation = std::function<void(platform::GraphicsContext&, const PVDrawOptions&)>;

  explicit PVDisplayExampleView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

  void setToolContext(PVToolContext* context) { toolContext_ = context; }
  PVToolContext* toolContext() const { return toolContext_; }
  void setDrawInvocation(DrawInvocation invocation) { drawInvocation_ = std::move(invocation); }

  void drawRect(const platform::Rect& dirtyRect) override;
  // The background covers every pixel drawn, unless the canvas's colour
  // lets what lies below show through.
  bool isOpaque() const override;
  // What examples draw with: shadows at the screen's scale.
  static PVDrawOptions exampleDrawOptions();

  // An example hidden and shown again with nothing it draws from changed
  // shows what it showed: its pixels are kept from the window as it is
  // hidden, and copied back by the next drawing once its owner has found
  // them current. Whoever keeps them answers for that; the view checks
  // only that it lies where it lay, at the same scale.
  // False, with nothing kept, unless the whole view is shown on whole
  // pixels of its window and waits for no drawing.
  bool keepShownPixels();
  bool hasKeptPixels() const { return kept_; }
  // Their memory stays for the next time.
  void dropKeptPixels();
  // The next drawing copies the kept pixels instead of drawing, once.
  void putBackKeptPixels() { putBack_ = kept_; }
  bool stampIntoWindow(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                       const platform::Rect& area) override;

private:
  DrawInvocation drawInvocation_;
  PVToolContext* toolContext_ = nullptr;
  std::shared_ptr<platform::gui::KeptPixels> keptPixels_;
  platform::Rect keptInWindow_;
  bool kept_ = false;
  bool putBack_ = false;
};
