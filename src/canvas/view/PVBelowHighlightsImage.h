#pragma once
// What a canvas shows below its selection's highlights: the design drawn
// over the background, kept from every on-screen drawing of the canvas. A
// change of which graphics are selected changes none of it, so the repair
// of such a change puts these pixels back and draws only the highlights
// and what goes over them: choosing every graphic of a large design then
// costs their highlights, not a drawing of the design as well.
//
// The pixels stay true as long as every change of the design is repaired
// through the canvas's drawing, which keeps them afresh. They are let go
// when the view's scroll, magnification or window changes, and whenever
// the design changes without being drawn that way.

#include "graphics/display/PVDrawOptions.h"

#include "platform/gui/windows/Window.h"
#include "platform/values/AffineTransform.h"

#include <cstdint>

namespace platform::gui {
class View;
}

class PVBelowHighlightsImage {
public:
  // What the drawing below the highlights shows besides the design: pixels
  // kept under other settings are let go.
  struct Settings {
    PVDrawOptions options;  // its steps and plan left out
    bool antialias = true;
    platform::Color background = platform::Color::white();
    bool showsGrid = false;
    bool showsGuidelines = false;
    std::int64_t colorway = 0;

    friend bool operator==(const Settings&, const Settings&) = default;
  };

  // Starts an on-screen drawing of `area` (the view's coordinates, whole
  // device pixels) under `settings` and answers the step to hand the
  // drawing. When `onlyHighlightsChanged` and the pixels kept cover the
  // area, they are put into the drawing and the drawing starts at the
  // highlights; otherwise reaching the highlights keeps the area's pixels.
  // The step lives until the next call.
  const PVDrawingStep* begin(platform::gui::View& view, const platform::Rect& area, const Settings& settings,
                             bool onlyHighlightsChanged);
  void forget();

private:
  platform::gui::DrawingSnapshot pixels_;
  // What the pixels were kept for.
  const platform::gui::Window* window_ = nullptr;
  platform::AffineTransform viewToWindow_;
  Settings settings_;
  PVDrawingStep step_;
};
