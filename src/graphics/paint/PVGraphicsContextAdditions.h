#pragma once
// Operations on the current graphics context for drawing code that has no
// context of its own at hand (graphics draw into whatever is current), and
// the PDF names of the blend modes for the writers. Each operation does
// nothing (or answers the neutral value) when no context is current.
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
  static void beginTransparencyLayer(const std::optional<platform::Rect>& bounds = std::nullopt);
  static void endTransparencyLayer();
  static void setBlendMode(int mode);
  static void setAlpha(double alpha);
  static void setImageInterpolation(platform::ImageInterpolation interpolation);
  // The current context, or nullptr.
  static platform::GraphicsContext* getGCContextRef();
  // The current transform; the identity without a context.
  static platform::AffineTransform getCTM();

  // "/Normal" ... "/Luminosity"; modes outside 0 to 15 draw as normal and
  // are named "/Normal".
  static const char* nameStringForBlendMode(int mode);
};
