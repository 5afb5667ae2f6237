/*
 * Keeps the window's pixels as they stood just before the lowest selected graphic was drawn and
 * reuses them when an edit touched nothing lower. begin() finds that graphic's place with
 * stepBelowSelection(), lets the pixels go if keptFor() finds the place, window or transform
 * changed, then checks the changed graphics with liesAtOrAbove(). The step it answers either
 * starts at the graphic, on pixels put back, or saves them when the drawing gets there.
 */
#include "canvas/view/PVBelowSelectionImage.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"

#include "graphics/kinds/PVGraphic.h"

#include "platform/gui/windows/View.h"

#include <algorithm>

namespace {

// The design layer that holds `graphic` itself (not through a group).
const PVDesignLayer* ownLayer(const PVGraphic& graphic)
{
  const PVDesignLayer* layer = PVDesignLayer::layerOf(graphic);
  return layer && graphic.owner() == layer ? layer : nullptr;
}

}  // namespace

std::optional<PVBelowSelectionImage::Step> PVBelowSelectionImage::stepBelowSelection(const PVDesign& design,
                                                                                      const PVSelectionList& selection)
{
  // The list holds the selection in drawing order, lowest first.
  if (selection.graphics().empty())
    return std::nullopt;
  const PVGraphic& first = *selection.graphics().front();
  const PVDesignLayer* layer = ownLayer(first);
  // A layer composited as a group (translucent, or with a blend mode) has
  // no drawing of its own to keep halfway.
  if (!layer || !layer->visible() || layer->drawsAsGroup())
    return std::nullopt;
  const std::int64_t layerIndex = design.indexOfLayer(*layer);
  const std::int64_t position = layer->positionOfGraphic(first);
  if (layerIndex < 0 || position < 0)
    return std::nullopt;
  return Step{layer, layerIndex, static_cast<std::size_t>(position), &first};
}

// Layer order decides first, and position counts only within the same layer: for a step at layer
// 2, position 5, a graphic at layer 3, position 0 lies above, one at layer 2, position 4 does not.
// A graphic inside a group, or not found in the design, answers false, so that begin() draws the
// whole area afresh.
bool PVBelowSelectionImage::liesAtOrAbove(const PVDesign& design, const PVGraphic& graphic, const Step& step)
{
  const PVDesignLayer* layer = ownLayer(graphic);
  if (!layer)
    return false;
  const std::int64_t layerIndex = design.indexOfLayer(*layer);
  if (layerIndex != step.layerIndex)
    return layerIndex > step.layerIndex;
  const std::int64_t position = layer->positionOfGraphic(graphic);
  return position >= 0 && static_cast<std::size_t>(position) >= step.position;
}

bool PVBelowSelectionImage::keptFor(const Step& step, const platform::gui::Window* window,
                                    const platform::AffineTransform& viewToWindow) const
{
  // The weak pointer guards against a reused address: once the kept graphic is destroyed, lock()
  // gives null, so a new graphic at the same address is not mistaken for it.
  return keptGraphic_.lock().get() == step.graphic && keptFor_.list == step.list &&
         keptFor_.layerIndex == step.layerIndex && keptFor_.position == step.position && window_ == window &&
         viewToWindow_ == viewToWindow;
}

const PVDrawingStep* PVBelowSelectionImage::begin(platform::gui::View& view, const PVDesign& design,
                                                  const PVSelectionList& selection, const platform::Rect& area,
                                                  const std::vector<std::shared_ptr<PVGraphic>>* changed)
{
  platform::gui::Window* window = view.window();
  const std::optional<Step> step = window ? stepBelowSelection(design, selection) : std::nullopt;
  if (!step) {
    forget();
    return nullptr;
  }
  const platform::AffineTransform viewToWindow = view.boundsToWindowTransform();
  if (!keptFor(*step, window, viewToWindow)) {
    forget();
    keptFor_ = *step;
    keptGraphic_ = step->graphic->weak_from_this();
    window_ = window;
    viewToWindow_ = viewToWindow;
  }
  // A null or empty list says nothing about what changed, so it must not count as a change above
  // the step; all_of alone would be true for an empty list.
  const bool changeAboveStep =
      changed && !changed->empty() && std::ranges::all_of(*changed, [&](const std::shared_ptr<PVGraphic>& graphic) {
        return graphic && liesAtOrAbove(design, *graphic, *step);
      });
  const platform::Rect inWindow = view.convertRectToView(area, nullptr);
  step_ = PVDrawingStep{step->list, step->position, nullptr, false};
  if (changeAboveStep && window->putBackDrawnPixels(pixels_, inWindow))
    step_.startsHere = true;
  else
    step_.reached = [this, window, inWindow] { window->keepDrawnPixels(pixels_, inWindow); };
  return &step_;
}

void PVBelowSelectionImage::forget()
{
  pixels_.clear();
  keptFor_ = Step{};
  keptGraphic_.reset();
  window_ = nullptr;
}
