/*
 * The getters and setters work on one shared PVDrawOptions, which currentOptions() hands out as a
 * copy, so later changes do not reach a drawing holding one. Passing that copy to setOptions()
 * undoes temporary changes. The shadow scale is computed when set, not when read.
 */
#include "graphics/display/PVDrawingContext.h"

#include "graphics/services/PVSettingsHub.h"

namespace {

PVDrawOptions& switches()
{
  // Constructed on first use, with the switches off and the shadow scale 0.
  static PVDrawOptions s;
  return s;
}

}  // namespace

PVDrawOptions PVDrawingContext::currentOptions()
{
  return switches();
}

bool PVDrawingContext::suppressShadows() { return switches().suppressShadows; }
void PVDrawingContext::setSuppressShadows(bool on) { switches().suppressShadows = on; }
bool PVDrawingContext::suppressHilite() { return switches().suppressHilite; }
void PVDrawingContext::setSuppressHilite(bool on) { switches().suppressHilite = on; }
bool PVDrawingContext::suppressPageBounds() { return switches().suppressPageBounds; }
void PVDrawingContext::setSuppressPageBounds(bool on) { switches().suppressPageBounds = on; }
bool PVDrawingContext::suppressBackground() { return switches().suppressBackground; }
void PVDrawingContext::setSuppressBackground(bool on) { switches().suppressBackground = on; }
bool PVDrawingContext::selectedOnly() { return switches().selectedOnly; }
void PVDrawingContext::setSelectedOnly(bool on) { switches().selectedOnly = on; }
bool PVDrawingContext::drawingToPDF() { return switches().drawingToPDF; }
void PVDrawingContext::setDrawingToPDF(bool on) { switches().drawingToPDF = on; }
bool PVDrawingContext::drawingToBitmap() { return switches().drawingToBitmap; }
void PVDrawingContext::setDrawingToBitmap(bool on) { switches().drawingToBitmap = on; }

void PVDrawingContext::setShadowScaleFactor(double factor)
{
  switches().shadowScale = 72.0 / PVSettingsHub::shared().screenDPI() * factor;
}

void PVDrawingContext::setShadowScaleForPoints()
{
  // The ratio applies twice: at 144 dpi the factor is 0.5 and the stored scale 0.5 × 0.5 = 0.25.
  setShadowScaleFactor(72.0 / PVSettingsHub::shared().screenDPI());
}

double PVDrawingContext::shadowScale()
{
  return switches().shadowScale;
}

void PVDrawingContext::resetContext()
{
  // Saved first because the assignment below resets the whole struct, including the step,
  // highlights and plan pointers.
  const double scale = switches().shadowScale;
  switches() = PVDrawOptions{};
  switches().shadowScale = scale;
}

void PVDrawingContext::setOptions(const PVDrawOptions& options)
{
  // Copies those three pointers too, not their targets, which must outlive any use.
  switches() = options;
}
