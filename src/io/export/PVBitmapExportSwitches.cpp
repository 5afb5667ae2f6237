/*
 * Ties the process-wide drawing state of a bitmap export to the lifetime of an object. The
 * constructor copies the old values in its initialiser list, before its body changes anything, and
 * the destructor writes them back. The object must therefore stay alive while the canvas draws and
 * end soon after, and the view must outlive it.
 */
#include "io/export/PVBitmapExportSwitches.h"

#include "canvas/view/PVGraphicView.h"
#include "graphics/services/PVSettingsHub.h"

namespace {

// The quality bitmap writers draw at.
constexpr std::uint64_t kBitmapRenderingQuality = 3;

// PVSettingsHub's forced-antialiasing codes.
constexpr std::uint8_t kAntialiasFollowsPreference = 0;
constexpr std::uint8_t kAntialiasForcedOn = 1;
constexpr std::uint8_t kAntialiasForcedOff = 2;

}  // namespace

PVBitmapExportSwitches::PVBitmapExportSwitches(PVGraphicView& view, bool antialias, bool selectionOnly,
                                               bool drawBackground, double resolution)
    : view_(view), quality_(PVSettingsHub::shared().renderingQuality()), options_(PVDrawingContext::currentOptions()),
      compositing_(view.drawByCompositingAllowed())
{
  PVSettingsHub& hub = PVSettingsHub::shared();
  hub.setRenderingQuality(kBitmapRenderingQuality);
  hub.setForceAntialiasedRendering(antialias ? kAntialiasForcedOn : kAntialiasForcedOff);
  PVDrawingContext::setSuppressHilite(true);
  PVDrawingContext::setSuppressPageBounds(true);
  PVDrawingContext::setSelectedOnly(selectionOnly);
  PVDrawingContext::setSuppressBackground(!drawBackground);
  PVDrawingContext::setDrawingToBitmap(true);
  // Shadows are scaled by output dots per screen dot: 144 dots per inch against a 72 dpi screen
  // gives 2.
  PVDrawingContext::setShadowScaleFactor(resolution / hub.screenDPI());
  view.setDrawByCompositingAllowed(false);
}

PVBitmapExportSwitches::~PVBitmapExportSwitches()
{
  view_.setDrawByCompositingAllowed(compositing_);
  PVSettingsHub& hub = PVSettingsHub::shared();
  hub.setRenderingQuality(quality_);
  // Forcing isn't saved at the start, so it ends at the preference whatever it was before.
  hub.setForceAntialiasedRendering(kAntialiasFollowsPreference);
  PVDrawingContext::setOptions(options_);
  PVDrawingContext::resetContext();
}
