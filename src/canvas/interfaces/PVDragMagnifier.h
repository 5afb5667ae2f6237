#pragma once
// The cursor magnifier palette as a drag over a canvas reaches it. While a
// canvas is the active view the palette already follows it; while another
// program is active nothing feeds it, so a canvas that a drag comes over
// attaches the palette for the drag's length. The application installs
// the finder; without one no drag grabs a magnifier.

#include <functional>

class PVActiveCanvas;

class PVDragMagnifier {
public:
  // The magnifier to grab for a drag, or none.
  using Finder = std::function<PVDragMagnifier*()>;

  virtual ~PVDragMagnifier() = default;
  // The canvas feeds this magnifier until it is detached.
  virtual void attachToView(const PVActiveCanvas* canvas) = 0;
  virtual void detachFromView() = 0;

  // An empty finder uninstalls.
  static void installFinder(Finder finder);
  // When the application has no current main view, the magnifier palette
  // if it was ever made and is shown; none otherwise.
  static PVDragMagnifier* magnifierToGrab();
};
