#pragma once
// What the graphics add to plain colours: the equality the colour table
// matches with, a contrasting colour for feedback drawn over a colour, and
// reinterpreting a colour's components in another colour space.

#include "platform/color/Color.h"

#include <optional>

// Same colour space and the same components bit for bit.
bool areColorsEqual(const platform::Color& a, const platform::Color& b);

// Black over a light colour (white component above 0.5 in device grey),
// white otherwise: for handles, page bounds and readouts drawn over it.
platform::Color contrastingUIColor(const platform::Color& color);

// The same component values in `space`: the colour itself when the space is
// already its own, nothing when the spaces have different colour models.
std::optional<platform::Color> assignColorSpace(const platform::Color& color, const platform::ColorSpacePtr& space);
