#pragma once
// What display lists ask of a canvas: whether it shows guideline graphics,
// and what drawing a drag image of graphics at screen resolution needs. The
// canvas implements it; tests install a fake.
//
// The active canvas (the one the user works in) decides whether guidelines
// are drawn, offered as snap points and as alignment rectangles; the
// application sets it when a canvas becomes active and clears it when it
// resigns. Without one, guidelines are hidden.

#include "platform/values/Geometry.h"

#include <cstdint>

class PVColorwayManager;

class PVDisplayListView {
public:
  virtual ~PVDisplayListView() = default;

  virtual bool guidelinesVisible() const = 0;
  virtual double magnification() const = 0;
  // A size in model units converted to window units.
  virtual platform::Size convertSizeToWindow(platform::Size size) const = 0;
  // The colour table the canvas shows and the colorway it shows it in.
  virtual PVColorwayManager* colorwayManager() const = 0;
  virtual std::int64_t currentColorway() const = 0;

  // Not owned; none until a canvas becomes active.
  static PVDisplayListView* activeView();
  static void setActiveView(PVDisplayListView* view);
  // Whether the active canvas shows guidelines; false without one.
  static bool activeViewShowsGuidelines();
};
