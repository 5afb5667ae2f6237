#pragma once
// Brush images as the shell's views draw them.

#include "platform/images/Image.h"

#include <QImage>

#include <optional>

// The image at its size in points, its pixels at whatever density they were
// made; a null image for none.
QImage qImageOfBrushImage(const std::optional<platform::Image>& image);
