#pragma once
// Draws the sample stroke of a brush that brush files and brush palettes
// show. The generator replays a recorded stroke through a brush tool, so it
// lives with the tools; graphics reach it through this interface, which the
// application installs at start-up. Until one is installed there is no
// stroke image, and brush files are written without one.
#include "platform/color/Color.h"
#include "platform/values/Geometry.h"
#include "platform/images/Image.h"

#include <optional>

class PVBrush;

class PVStrokeImageGenerator {
public:
  virtual ~PVStrokeImageGenerator() = default;

  // The stroke painted with `brush`, fitted into `size` enlarged by
  // `safetyFactor`, on `backgroundColor` (transparent when none); nothing
  // when the stroke made no graphics.
  virtual std::optional<platform::Image> strokeImageForBrush(const PVBrush& brush, platform::Size size,
                                                            double safetyFactor,
                                                            const std::optional<platform::Color>& backgroundColor) = 0;

  // The installed generator; none until the application installs one.
  static PVStrokeImageGenerator* sharedStrokeImageGenerator();
  // Installs `generator` (not owned; it must outlive its installation);
  // nullptr removes it.
  static void install(PVStrokeImageGenerator* generator);
};
