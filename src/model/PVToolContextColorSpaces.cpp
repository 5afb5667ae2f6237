// Following the document's colour profile: assigning keeps the component
// values, matching converts them as one undoable change per value.

#include "model/PVToolContext.h"

#include "graphics/paint/ColorAdditions.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVUndoRecorder.h"

#include <functional>

void PVToolContext::assignColorSpace(const platform::ColorSpacePtr& space)
{
  // A colour for which the assignment gives no result stays as it was.
  strokeColor_ = ::assignColorSpace(strokeColor_, space).value_or(strokeColor_);
  fillColor_ = ::assignColorSpace(fillColor_, space).value_or(fillColor_);
  // The gradients are changed in place through their shared pointers, so other holders of the same
  // object see the change too; null ones are skipped.
  for (const auto* fill : {&gradientFill_, &savedGradientPanelGradientFill_, &gradientToolGradientFill_}) {
    if (*fill)
      (*fill)->assignColorSpace(space);
  }
}

void PVToolContext::matchToColorSpace(const platform::ColorSpacePtr& space, PVUndoRecorder& undoer,
                                      platform::RenderingIntent intent)
{
  if (!space)
    return;
  // The entries may outlive the context (its document's history goes with
  // it, but a tool's may not): they hold it weakly.
  const std::weak_ptr<PVToolContext> weak = weak_from_this();
  // Both values are captured by copy, so undo puts back the exact old value instead of converting
  // the new one back, which could lose precision.
  auto change = [&](auto setter, auto oldValue, auto newValue) {
    undoer.registerUndoRedo(
        this,
        [weak, setter, oldValue] {
          if (auto self = weak.lock())
            std::invoke(setter, *self, oldValue);
        },
        [weak, setter, newValue] {
          if (auto self = weak.lock())
            std::invoke(setter, *self, newValue);
        });
    // Registering only stores the two halves; the new value takes effect here.
    std::invoke(setter, *this, newValue);
  };
  // A null gradient stays null, yet its undo entry is still registered.
  auto matchedGradient = [&](const std::shared_ptr<PVGradientFill>& fill) {
    return fill ? gradientInSpace(*fill, space, intent) : nullptr;
  };

  // Each of the five values gets its own entry, even when conversion leaves it the same. No group
  // is opened here, so the entries join whichever one the caller has open.
  change(&PVToolContext::_setStrokeColorNoMatch, strokeColor_, convertedOrSame(strokeColor_, space, intent));
  change(&PVToolContext::_setFillColorNoMatch, fillColor_, convertedOrSame(fillColor_, space, intent));
  change(&PVToolContext::_setGradientFillNoMatch, gradientFill_, matchedGradient(gradientFill_));
  change(&PVToolContext::setGradientToolGradientFill, gradientToolGradientFill_,
         matchedGradient(gradientToolGradientFill_));
  change(&PVToolContext::setSavedGradientPanelGradientFill, savedGradientPanelGradientFill_,
         matchedGradient(savedGradientPanelGradientFill_));
}
