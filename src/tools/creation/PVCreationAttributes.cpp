/*
 * Copies the context's current drawing settings into attributes for a new path graphic. Both
 * public functions start from commonAttributes and then add the paint, caps, joins and arrowheads
 * that differ between closed and open paths.
 */
#include "tools/creation/PVCreationAttributes.h"

#include "model/PVToolContext.h"

#include "graphics/paint/PVGradientFill.h"

namespace {

constexpr std::uint64_t kFlatFill = 1;
constexpr std::uint64_t kGradientFill = 2;
constexpr std::uint64_t kRoundJoin = 1;

// What both sets share: width, dash, soft edges, shadow, blend, alpha.
PVPathGraphic::Attributes commonAttributes(const PVToolContext& context, const platform::BezierPath& path)
{
  PVPathGraphic::Attributes a;
  a.path = path;
  a.lineWidth = context.maxLineWidth();
  a.lineDashName = context.lineDashName();
  a.softEdges = context.softEdges();
  // Left unset when the context has no shadow.
  if (context.hasShadow())
    a.shadow = context.shadow().unscaledShadow();
  a.blendMode = context.blendMode();
  a.alpha = context.alpha();
  a.isNonColorway = context.createAsNonColorway();
  return a;
}

}  // namespace

PVPathGraphic::Attributes closedShapeAttributes(const PVToolContext& context, const platform::BezierPath& path)
{
  PVPathGraphic::Attributes a = commonAttributes(context, path);
  if (context.isStroked())
    a.strokeColor = context.strokeColor();
  if (context.isFilled() && context.fillType() == kFlatFill)
    a.fillColor = context.fillColor();
  // Any fill type other than these two, or a gradient type with no gradient present, leaves the
  // shape without a fill.
  if (context.isFilled() && context.fillType() == kGradientFill && context.gradientFill()) {
    // This changes the context's own gradient object, although the context is passed as const.
    context.gradientFill()->setStartAndEndPointsFromRect(path.bounds());
    a.specialFill = context.gradientFill();
  }
  a.isClosed = true;
  a.lineCapStyle = 0;
  a.lineJoinStyle = context.lineJoinStyle();
  return a;
}

PVPathGraphic::Attributes openPathAttributes(const PVToolContext& context, const platform::BezierPath& path)
{
  PVPathGraphic::Attributes a = commonAttributes(context, path);
  // Taken without asking isStroked, since an open path gets no fill and would otherwise have no
  // paint at all.
  a.strokeColor = context.strokeColor();
  a.isClosed = false;
  a.lineCapStyle = context.lineCapStyle();
  a.lineJoinStyle = kRoundJoin;
  a.startArrowName = context.startArrowName();
  a.endArrowName = context.endArrowName();
  return a;
}
