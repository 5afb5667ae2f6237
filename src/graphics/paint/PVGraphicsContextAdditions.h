#pragma once
// Operations on a graphics context in the terms graphics store them, and
// the PDF names of the blend modes for the writers.
//
// Blend modes are the integers 0 (normal) to 15 (luminosity) that graphics
// and layers store; see platform::BlendMode.

#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"
#include "platform/drawing/GraphicsContext.h"

#include <optional>

class PVGraphicsContextAdditions {
public:
  PVGraphicsContextAdditions() = delete;

  // `bounds` (user space) limits the layer to where its drawing lies.
  static void beginTransparencyLayer(platform::GraphicsContext& context,
                                     const std::optional<platform::Rect>& bounds = std::nullopt);
  static void endTransparencyLayer(platform::GraphicsContext& context);
  static void setBlendMode(platform::GraphicsContext& context, int mode);
  static void setAlpha(platform::GraphicsContext& context, double alpha);
  static void setImageInterpolation(platform::GraphicsContext& context, platform::ImageInterpolation interpolation);
  static platform::AffineTransform getCTM(const platform::GraphicsContext& context);

  // "/Normal" ... "/Luminosity"; modes outside 0 to 15 draw as normal and
  // are named "/Normal".
  static const char* nameStringForBlendMode(int mode);
};
