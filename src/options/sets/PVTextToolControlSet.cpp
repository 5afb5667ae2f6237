/*
 * Shows the text tool's rows and draws its sample letter. The constructor prepares two lists that
 * differ by the line width row; attaching flattens the fill, picks a list by the context's stroke,
 * sets up the shared rows and only then stacks them. While the panel is up, the example row calls
 * back into drawExample, which builds the letter anew from the context's font. Each attach needs
 * its detach, because the ban on gradients sits on a fill well that other panels share.
 */
#include "options/sets/PVTextToolControlSet.h"

#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "options/framework/PVDisplayExampleControlsView.h"
#include "options/views/effects/PVEffectsControlsView.h"
#include "options/views/text/PVFontControlsView.h"
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"
#include "options/views/text/PVTextOptionViews.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/values/AffineTransform.h"

#include <algorithm>

PVTextToolControlSet::PVTextToolControlSet() : PVTitledControlSet("Draw Text")
{
  toolControlsViewsWithLineWidth_ = {row<PVLigatureControlsView>(),
                                     rule(),
                                     row<PVLineHeightControlsView>(),
                                     rule(),
                                     row<PVBaselineControlsView>(),
                                     rule(),
                                     row<PVKerningControlsView>(),
                                     rule(),
                                     row<PVEffectsControlsView>(),
                                     rule(),
                                     row<PVTextLineWidthControlsView>(),
                                     rule(),
                                     row<PVSFColorWellsAndButtonsControlsView>(),
                                     rule(),
                                     row<PVFontControlsView>(),
                                     rule(),
                                     example(),
                                     rule(),
                                     title()};
  // Without the line width row and the rule above it.
  toolControlsViewsWithoutLineWidth_ = toolControlsViewsWithLineWidth_;
  // The search compares pointers, so row() must return the same view here as it did when the list
  // was built. The row must also be present with its rule right after it, since the erase takes
  // two entries: 19 become 17, and the colour wells then follow the rule above the effects row.
  auto lineWidth = std::find(toolControlsViewsWithoutLineWidth_.begin(), toolControlsViewsWithoutLineWidth_.end(),
                             row<PVTextLineWidthControlsView>());
  toolControlsViewsWithoutLineWidth_.erase(lineWidth, lineWidth + 2);
}

void PVTextToolControlSet::makeFillFlatQuietly()
{
  PVToolContext* context = toolContext();
  // Only a gradient is replaced; any other fill type stays as the user set it.
  if (!context || context->fillType() != PVToolContext::kGradientFill)
    return;
  // The earlier setting is put back rather than plain true, so a caller that had already silenced
  // the context finds it still silent.
  const bool posted = context->postsChangeNotifications();
  context->setPostsChangeNotifications(false);
  context->setFillType(PVToolContext::kFlatColorFill);
  context->setPostsChangeNotifications(posted);
}

platform::Size PVTextToolControlSet::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  makeFillFlatQuietly();
  const PVToolContext* context = toolContext();
  // The stroke is looked at only here, so the list stays the same until the next attach. Without a
  // context the shorter list is used.
  chooseList(context && context->isStroked() ? toolControlsViewsWithLineWidth_ : toolControlsViewsWithoutLineWidth_);
  PVSFColorWellsAndButtonsControlsView& wells = PVSFColorWellsAndButtonsControlsView::sharedControlsView();
  // Holds until detachFromSuperview lifts it.
  wells.setFillColorWellAllowsGradients(false);
  wells.setValidateFromAttributeRecord(nullptr);
  PVEffectsControlsView& effects = PVEffectsControlsView::sharedControlsView();
  effects.setValidateFromAttributeRecord(nullptr);
  effects.setShowSoftEdges(false);
  effects.setShowShadows(true);
  effects.setShowBlendMode(true);
  // The callback keeps a bare pointer to this panel, so the panel must live until another callback
  // takes its place.
  PVDisplayExampleControlsView::sharedControlsView().setDrawInvocation(
      [this](platform::GraphicsContext& graphics, const PVDrawOptions& options) { drawExample(graphics, options); });
  return PVTitledControlSet::attachToSuperview(superview, point);
}

void PVTextToolControlSet::detachFromSuperview()
{
  // Other panels find the fill well taking gradients again.
  PVSFColorWellsAndButtonsControlsView::sharedControlsView().setFillColorWellAllowsGradients(true);
  PVTitledControlSet::detachFromSuperview();
}

void PVTextToolControlSet::drawExample(platform::GraphicsContext& context, const PVDrawOptions& options)
{
  PVToolContext* tool = toolContext();
  if (!tool)
    return;
  const platform::Font& font = tool->font();
  // A fresh outline replaces the last one at every draw, so the scaling and shifting below never
  // add up over repeated draws.
  textPath_ = font.glyphOutline(font.glyphForCharacter(U'T'));
  // The letter at the size it has on the canvas at magnification 1.
  const double scale = PVSettingsHub::shared().screenDPI() / 72;
  // At 144 dpi the factor is 2. Scaling has to come before the bounds are taken, or the letter
  // would be centred by its unscaled size.
  textPath_.transformUsing(platform::AffineTransform::scaling(scale, scale));
  const platform::Size size = PVDisplayExampleControlsView::sharedControlsView().exampleViewSize();
  const platform::Rect bounds = textPath_.bounds();
  // Subtracting the minimum cancels the outline's own offset. In a view 100 wide, a letter 20 wide
  // starting at x = 3 moves by 40 - 3 = 37 and covers 40 to 60.
  textPath_.transformUsing(platform::AffineTransform::translation((size.width - bounds.width()) / 2 - bounds.minX(),
                                                                  (size.height - bounds.height()) / 2 - bounds.minY()));
  // Shadow and colours are set on the graphics state, so the save and restore keep them from
  // reaching whatever is drawn next. The shadow is set first so that both fill and stroke cast it,
  // and the stroke comes last so that it lies over the fill.
  context.saveGraphicsState();
  if (tool->hasShadow() && !options.suppressShadows)
    tool->shadow().set(context, options.shadowScale);
  if (tool->isFilled()) {
    context.setFillColor(tool->fillColor());
    context.fillPath(textPath_);
  }
  if (tool->isStroked()) {
    textPath_.setLineWidth(tool->maxLineWidth());
    context.setStrokeColor(tool->strokeColor());
    context.strokePath(textPath_);
  }
  context.restoreGraphicsState();
}
