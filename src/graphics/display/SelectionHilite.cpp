/*
 * Looks up the screen-dependent line width and dash length in the shared settings, then passes
 * them to the four-argument overload.
 */
#include "graphics/display/SelectionHilite.h"

#include "graphics/services/PVSettingsHub.h"

#include "geometry/PathDrawingAids.h"

void strokePathAsHilite(platform::BezierPath& path, platform::GraphicsContext& context)
{
  const PVSettingsHub& hub = PVSettingsHub::shared();
  strokePathAsHilite(path, context, hub.currentMainViewPixelWidth(), hub.scaledHiliteDashLength());
}
