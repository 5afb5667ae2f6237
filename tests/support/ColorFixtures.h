#pragma once
// Colour spaces the tests need that the platform has no constructor for.

#include "platform/color/ColorSpace.h"

namespace pellmark::testing {

// A scanner's space that colours can come from but not go to: it has a
// table into the connection space and none back.
platform::ColorSpacePtr inputOnlyRGBSpace();

}  // namespace pellmark::testing
