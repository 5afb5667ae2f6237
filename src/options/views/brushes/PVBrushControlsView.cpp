/*
 * Gives the brush rows one way to reach the current brush and one way to report edits. A row
 * changes the brush first and posts afterwards, since receivers read the brush's new state.
 */
#include "options/views/brushes/PVBrushControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "model/PVDocumentColorInfo.h"
#include "model/PVToolContext.h"
#include "platform/runtime/NotificationCenter.h"

std::shared_ptr<PVBrush> PVBrushControlsView::currentBrush() const
{
  PVToolContext* context = toolContext();
  return context ? context->currentBrush() : nullptr;
}

void PVBrushControlsView::postBrushSettingsChanged() const
{
  platform::NotificationCenter::defaultCenter().post(PVBrushUISettingsChanged,
                                                     static_cast<const PVActiveCanvas*>(owningCanvas()));
}

void PVBrushControlsView::postSingleParameterChanged() const
{
  postNeedsValidation();
  postBrushSettingsChanged();
}

void PVBrushControlsView::takeBrushColor(const platform::Color& chosen) const
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  if (const std::shared_ptr<PVBrush> brush = context->currentBrush()) {
    const platform::ColorSpacePtr space = context->document().documentColorSpace();
    // A document without a colour space, or a colour that cannot be converted, leaves the brush
    // with the colour as chosen.
    brush->setBrushColor(space ? chosen.colorUsingColorSpace(space).value_or(chosen) : chosen);
  }
  // Outside the brush test, so the fill colour changes even when there is no current brush.
  context->setFillColor(chosen);
}
