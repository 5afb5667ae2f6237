#pragma once
// Dragging a colour out of a view: the colour on a drag pasteboard (which
// other programs read too) under a small swatch of it. Colour wells and the
// colour panel's swatch drag their colours this way.

#include "platform/color/Color.h"
#include "platform/gui/transfer/DragOperation.h"

#include <QImage>

namespace platform::gui {

class DraggingSource;
class Event;
class View;

class ColorDrag {
public:
  static constexpr int kSwatchSize = 12;

  // The dragged image: the colour over a black-and-white split when it is
  // translucent, in a black frame.
  static QImage swatchImage(const Color& color);
  // Drags `color` from `view`, the swatch centred on the pointer of
  // `event`. Answers the operation the destination took.
  static DragOperation dragColor(const Color& color, const Event& event, View& view, DraggingSource* source);
};

}  // namespace platform::gui
