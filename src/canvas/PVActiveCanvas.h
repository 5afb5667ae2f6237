#pragma once
// What the application asks of the canvas the user is working in: the
// document it shows, the registry and colour table in which new graphics are
// numbered and coloured, and its scale on screen. The document window's view
// implements it; it announces itself with the two notifications below,
// posting itself (as a `const PVActiveCanvas*`) as the object.

#include <memory>

class PVGraphicsDocument;
class PVObjectSerialNumRegistry;
class PVColorwayManager;

// Posted by a canvas whose window became the main window.
inline constexpr const char* kPVViewBecameActiveView = "PVViewBecameActiveView";
// Posted by a canvas whose window stopped being the main window.
inline constexpr const char* kPVViewResignedActiveView = "PVViewResignedActiveView";

class PVActiveCanvas {
public:
  virtual ~PVActiveCanvas() = default;
  virtual PVGraphicsDocument* document() const = 0;
  virtual std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const = 0;
  virtual std::shared_ptr<PVColorwayManager> colorwayManager() const = 0;
  // One screen pixel in drawing units (1 / magnification on a standard screen).
  virtual double oneScreenPixel() const = 0;
  virtual double magnification() const = 0;
};
