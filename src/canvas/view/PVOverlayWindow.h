#pragma once
// The transparent surface that lies exactly over a canvas. Tools draw their
// temporary graphics (rubber bands, handles, previews) here instead of into
// the canvas, so that the design is never redrawn for them. Its content view
// (a PVFlippableView) takes the canvas's bounds, so overlay drawing uses the
// canvas's model coordinates; the canvas passes every bounds change on with
// setContentBounds().
//
// It lies inside the canvas's window rather than being a window of its own,
// so it moves with the window and stays above the canvas without any
// ordering. It never takes a mouse event: clicks, and colour drags, reach the
// canvas below, whose drop forwarding handles them.

#include "canvas/view/PVFlippableView.h"
#include "platform/gui/windows/OverlayWindow.h"

#include <memory>
#include <optional>

class PVOverlayWindow : public platform::gui::OverlayWindow {
public:
  // Over `underlyingView`, which must already lie in its window. The
  // overlay starts cleared and in place.
  explicit PVOverlayWindow(platform::gui::View& underlyingView);
  ~PVOverlayWindow() override;

  PVFlippableView* contentFlippableView() const;

  // Erases every temporary graphic and shows the empty overlay at once; the
  // content view no longer needs display. Only the pixels drawn since the
  // last clear are erased and shown again: a tool that redraws its
  // feedback at every drag event costs the area it drew, not the canvas.
  void clearContent();

private:
  // Fills `area` (device pixels of the image), or the whole content when
  // none is given, with nothing.
  void erase(const std::optional<QRect>& area);

  std::shared_ptr<platform::gui::DrawnArea> drawnSinceClear_;
};
