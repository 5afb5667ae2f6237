#pragma once
// A transparent surface lying exactly over a view (the canvas), with its
// own retained image, flush and cache: temporary graphics drawn here never
// touch the window image beneath. It takes no clicks or drops; they reach
// the view below. Its content view's bounds follow the covered view's, so
// that both draw in the same coordinates.

#include "platform/gui/windows/FlippableView.h"
#include "platform/gui/windows/Window.h"

#include <QPointer>

namespace platform::gui {

class OverlayWindow : public Window {
public:
  explicit OverlayWindow(View& underlyingView);
  ~OverlayWindow() override;

  View* underlyingView() const { return underlying_; }
  FlippableView* flippableView() const;
  // Puts the overlay over the covered view again (after a layout change)
  // and takes its bounds.
  void placeOverUnderlyingView();
  void setContentBounds(const Rect& bounds);

  bool canBecomeKeyWindow() const override { return false; }
  bool canBecomeMainWindow() const override { return false; }

protected:
  bool isOpaque() const override { return false; }

private:
  QPointer<View> underlying_;
};

}  // namespace platform::gui
