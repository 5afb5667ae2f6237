#pragma once
// What the palettes and menus ask of the application: the canvas the user
// works in. The application's delegate answers it; it installs itself as the
// settings hub for its lifetime, and the canvas is found through that hub.

class PVActiveCanvas;

class PVActiveCanvasSource {
public:
  virtual ~PVActiveCanvasSource() = default;
  // Nothing once that canvas is gone, even without a resign notice.
  virtual const PVActiveCanvas* currentMainView() const = 0;

  // The canvas the user works in, if any (none without an application
  // delegate installed as the settings hub).
  static const PVActiveCanvas* activeCanvas();
};
