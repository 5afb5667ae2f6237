#pragma once
// Rendering intents numbered as the stored preference "ColorMatchRenderingIntent"
// holds them (its default, 3, is perceptual).

#include <optional>

namespace platform {

enum class RenderingIntent : int {
  Default = 0,  // relative colorimetric, the usual choice for flat colours
  AbsoluteColorimetric = 1,
  RelativeColorimetric = 2,
  Perceptual = 3,
  Saturation = 4,
};

// Nothing for a number outside 0 to 4.
std::optional<RenderingIntent> renderingIntentFromInteger(long long value);

}  // namespace platform
