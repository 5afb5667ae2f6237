#pragma once
// What a graphic picker reads of the canvas it picks in: how the design is
// laid out for the object-ID pass, the canvas's scale, the registry that
// turns object-ID colours back into graphics, and the colour a pick over
// empty canvas reports.

#include "platform/color/Color.h"

#include <memory>

class PVObjectSerialNumRegistry;
class PVPlacementManager;

class PVGraphicPickerView {
public:
  virtual ~PVGraphicPickerView() = default;
  // None while the canvas shows no design.
  virtual PVPlacementManager* placementManager() const = 0;
  // View units per frame unit (1 / magnification on a standard screen).
  virtual double scale() const = 0;
  virtual std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const = 0;
  virtual platform::Color backgroundColor() const = 0;
};
