/*
 * Range-checks a stored integer before casting it, since the cast checks nothing.
 */
#include "platform/color/RenderingIntent.h"

namespace platform {

std::optional<RenderingIntent> renderingIntentFromInteger(long long value)
{
  if (value < 0 || value > 4)
    return std::nullopt;
  return static_cast<RenderingIntent>(value);
}

}  // namespace platform
