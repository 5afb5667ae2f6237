/*
 * Each drawing either starts from pixels put back into the window or saves them, through the
 * step's callback, once it reaches the highlights; a new window, transform or settings empties the
 * store first.
 */
#include "canvas/view/PVBelowHighlightsImage.h"

#include "platform/gui/windows/View.h"

const PVDrawingStep* PVBelowHighlightsImage::begin(platform::gui::View& view, const platform::Rect& area,
                                                   const Settings& settings, bool onlyHighlightsChanged)
{
  platform::gui::Window* window = view.window();
  if (!window) {
    forget();
    return nullptr;
  }
  const platform::AffineTransform viewToWindow = view.boundsToWindowTransform();
  // These pointers belong to a single drawing; left in, they could make two drawings under equal
  // settings compare as different and lose the pixels.
  Settings kept = settings;
  kept.options.step = nullptr;
  kept.options.highlights = nullptr;
  kept.options.plan = nullptr;
  if (window != window_ || !(viewToWindow == viewToWindow_) || !(kept == settings_)) {
    forget();
    window_ = window;
    viewToWindow_ = viewToWindow;
    settings_ = kept;
  }
  const platform::Rect inWindow = view.convertRectToView(area, nullptr);
  step_ = PVDrawingStep{};
  if (onlyHighlightsChanged && window->putBackDrawnPixels(pixels_, inWindow))
    step_.startsHere = true;
  else
    step_.reached = [this, window, inWindow] { window->keepDrawnPixels(pixels_, inWindow); };
  return &step_;
}

void PVBelowHighlightsImage::forget()
{
  pixels_.clear();
  window_ = nullptr;
}
