#pragma once
// What the alignment guides read of the canvas they work for: the design
// and the area shown, the size of a screen pixel, and the tool engine's
// guides switch, which an allocation failure turns off.

#include "platform/values/Geometry.h"

class PVDesign;

class PVAlignmentGuidesView {
public:
  virtual ~PVAlignmentGuidesView() = default;
  // None while the canvas shows no design.
  virtual PVDesign* currentDesign() const = 0;
  virtual platform::Rect bounds() const = 0;
  virtual double oneScreenPixel() const = 0;
  // The part of the bounds on screen: guides are drawn only there.
  virtual platform::Rect shownRect() const { return bounds(); }
  virtual bool alignmentGuides() const = 0;
  virtual void setAlignmentGuides(bool on) = 0;
};
