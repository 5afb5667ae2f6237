#pragma once
// What a canvas shows below its selection: the drawing as it stood just
// before the first selected graphic, kept from every on-screen drawing of
// the canvas. An edit that changes only graphics at or above that step
// changes nothing below it, so the repair of such an edit puts these pixels
// back and draws only the graphics from the step up. A design of many
// graphics then repairs a path edit at the cost of the few drawn above.
//
// The pixels stay true as long as every change below the step is repaired
// through the canvas's drawing, which keeps them afresh. They are let go
// when the step moves (another first selected graphic, or graphics put
// below or taken from below it) or when the view's scroll, magnification or
// window changes.

#include "graphics/display/PVDrawOptions.h"

#include "platform/gui/windows/Window.h"
#include "platform/values/AffineTransform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PVDesign;
class PVGraphic;
class PVSelectionList;

namespace platform::gui {
class View;
}

class PVBelowSelectionImage {
public:
  // Starts an on-screen drawing of `area` (the view's coordinates, whole
  // device pixels) and answers the step to hand the display lists, or none:
  // for an empty selection, or one whose first graphic lies on a hidden
  // layer or one composited as a group. When every graphic of `changed`
  // lies at or above the step and the pixels kept cover the area, they are
  // put into the drawing and the drawing starts at the step; otherwise
  // reaching the step keeps the area's pixels. The step lives until the
  // next call.
  const PVDrawingStep* begin(platform::gui::View& view, const PVDesign& design, const PVSelectionList& selection,
                             const platform::Rect& area, const std::vector<std::shared_ptr<PVGraphic>>* changed);
  void forget();

private:
  struct Step {
    const PVDisplayList* list = nullptr;
    std::int64_t layerIndex = -1;
    std::size_t position = 0;
    const PVGraphic* graphic = nullptr;
  };
  static std::optional<Step> stepBelowSelection(const PVDesign& design, const PVSelectionList& selection);
  static bool liesAtOrAbove(const PVDesign& design, const PVGraphic& graphic, const Step& step);
  bool keptFor(const Step& step, const platform::gui::Window* window,
               const platform::AffineTransform& viewToWindow) const;

  platform::gui::DrawingSnapshot pixels_;
  // What the pixels were kept for.
  Step keptFor_;
  std::weak_ptr<const PVGraphic> keptGraphic_;
  const platform::gui::Window* window_ = nullptr;
  platform::AffineTransform viewToWindow_;
  PVDrawingStep step_;
};
