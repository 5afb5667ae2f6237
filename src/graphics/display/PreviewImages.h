#pragma once
// Small preview pictures for menus and lists (arrowheads, dashes): drawn
// into a transparent off-screen image and handed out as an image that the
// interface layer shows as it is.

#include "platform/drawing/GraphicsContext.h"
#include "platform/images/Image.h"

#include <functional>
#include <optional>

// An RGB image with alpha of `size` points at `backingScale` pixels per
// point, drawn by `draw` with (0, 0) at the bottom-left corner. Nothing for
// a size or scale that cannot make an image.
std::optional<platform::Image> drawPreviewImage(platform::Size size, double backingScale,
                                                const std::function<void(platform::GraphicsContext&)>& draw);
