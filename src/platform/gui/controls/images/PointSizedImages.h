#pragma once
// Images made by the model (brush thumbnails, stroke images, motif previews)
// as the window system shows them.

#include "platform/images/Image.h"

#include <QImage>

#include <optional>

namespace platform::gui {

// The image's first bitmap at the image's size in points, its pixels at
// whatever density they were made; a null image for none.
QImage qImageAtPointSize(const std::optional<Image>& image);

}  // namespace platform::gui
