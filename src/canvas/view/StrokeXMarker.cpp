/*
 * Strokes two crossing diagonals centred on a point.
 */
#include "canvas/view/StrokeXMarker.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

void strokeXMarker(int size, double magnification, platform::Point p)
{
  // Set before the path is made, so that the path starts with it.
  platform::BezierPath::setDefaultLineWidth(0);
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context || !(magnification > 0))
    return;
  // Size 8 at magnification 2 gives 2: 4 units across, 8 pixels on screen.
  const double half = size / magnification / 2;
  platform::BezierPath cross;
  cross.moveTo({p.x - half, p.y - half});
  cross.lineTo({p.x + half, p.y + half});
  cross.moveTo({p.x + half, p.y - half});
  cross.lineTo({p.x - half, p.y + half});
  context->strokePath(cross);
}
