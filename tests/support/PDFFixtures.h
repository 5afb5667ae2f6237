#pragma once
// PDF pictures for the drawing tests: writing them with cairo, and poppler's
// own drawing of a page to compare placed pages against.

#include "support/PixelTestSupport.h"

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace pdffixtures {

using Bytes = std::vector<std::uint8_t>;

// A cairo write function that appends to the Bytes at `closure`.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length);

// Poppler's drawing of the first page into a transparent width × height
// image, the page's top-left corner at (left, top) measured down from the
// image's top-left corner.
pixeltest::Pixels popplerRendering(const Bytes& pdf, int width, int height, double left = 0, double top = 0);

}  // namespace pdffixtures
