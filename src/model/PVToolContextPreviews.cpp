// The rubber-band previews of the creation tools and the examples of the
// option panels: a path drawn with the context's current attributes.

#include "model/PVToolContext.h"

#include "geometry/PVBezierUtilities.h"
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/paint/PVGraphicsContextAdditions.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using platform::BezierPath;
using platform::GraphicsContext;
using platform::Rect;

namespace {

// Stored numbers outside the platform's styles draw as the first style.
platform::LineCap lineCapFrom(std::uint64_t style)
{
  return style <= 2 ? static_cast<platform::LineCap>(style) : platform::LineCap::Butt;
}

platform::LineJoin lineJoinFrom(std::uint64_t style)
{
  return style <= 2 ? static_cast<platform::LineJoin>(style) : platform::LineJoin::Miter;
}

void applyDash(const std::optional<std::string>& name, BezierPath& path)
{
  PVLineDashManager* dashes = PVSettingsHub::shared().lineDashManager();
  if (name && dashes)
    dashes->setLineDashNamed(*name, path);
  else
    path.setLineDash({}, 0);
}

// How far the stroke of `path` reaches beyond its outline.
double strokeReach(const BezierPath& path)
{
  double factor = 1;
  if (path.lineJoinStyle() == platform::LineJoin::Miter)
    factor = std::max(factor, path.miterLimit());
  if (path.lineCapStyle() == platform::LineCap::Square)
    factor = std::max(factor, std::numbers::sqrt2);
  return path.lineWidth() / 2 * factor;
}

// Where a preview draws: the stroked path and its arrowheads, one pixel
// more for antialiasing. The transparency layer is limited to it.
Rect drawnBounds(const BezierPath& path, const std::vector<BezierPath>& arrowheads)
{
  const double reach = strokeReach(path) + 1;
  Rect bounds = platform::insetRect(path.bounds(), -reach, -reach);
  for (const BezierPath& arrowhead : arrowheads)
    bounds = platform::unionRect(bounds, platform::insetRect(arrowhead.bounds(), -1, -1));
  return bounds;
}

// The arrowheads the context's names give at the ends of `path`.
std::vector<BezierPath> arrowheadPaths(const std::optional<std::string>& startName,
                                       const std::optional<std::string>& endName, const BezierPath& path,
                                       double lineWidth)
{
  std::vector<BezierPath> paths;
  PVArrowheadManager* arrowheads = PVSettingsHub::shared().arrowheadManager();
  if ((!startName && !endName) || !arrowheads)
    return paths;
  platform::Point first, firstDirection, last, lastDirection;
  getFirstPoint(path, first, firstDirection, last, lastDirection);
  if (startName) {
    if (auto head = arrowheads->pathForArrowheadNamed(*startName, first, firstDirection, lineWidth, 0))
      paths.push_back(std::move(*head));
  }
  if (endName) {
    if (auto head = arrowheads->pathForArrowheadNamed(*endName, last, lastDirection, lineWidth, 1))
      paths.push_back(std::move(*head));
  }
  return paths;
}

}  // namespace

void PVToolContext::setPreviewEffects(GraphicsContext& context, const PVDrawOptions& options) const
{
  if (hasShadow_ && !options.suppressShadows)
    shadow_.set(context, options.shadowScale);
  PVGraphicsContextAdditions::setBlendMode(context, blendMode_);
  PVGraphicsContextAdditions::setAlpha(context, alpha_);
}

void PVToolContext::drawClosedPathWithCurrentState(GraphicsContext& context, const PVDrawOptions& options,
                                                   BezierPath& path, double overrideLineWidth)
{
  path.setLineWidth(overrideLineWidth > 0 ? overrideLineWidth : maxLineWidth_);
  // Closed shapes have no ends to cap.
  path.setLineCapStyle(platform::LineCap::Butt);
  path.setLineJoinStyle(lineJoinFrom(lineJoinStyle_));
  applyDash(lineDashName_, path);

  context.saveGraphicsState();
  setPreviewEffects(context, options);
  // Shadow, blend mode and alpha act on fill and stroke as one.
  context.beginTransparencyLayer(drawnBounds(path, {}));
  if (isFilled_ && fillType_ == kGradientFill) {
    gradientFill_->setStartAndEndPointsFromRect(path.bounds());
    context.saveGraphicsState();
    context.clipToPath(path);
    gradientFill_->drawMe(context, options);
    context.restoreGraphicsState();
  } else if (isFilled_ && fillType_ == kFlatColorFill) {
    context.setFillColor(fillColor_);
    context.fillPath(path);
  }
  if (isStroked_) {
    context.setStrokeColor(strokeColor_);
    context.strokePath(path);
  }
  context.endTransparencyLayer();
  context.restoreGraphicsState();
}

void PVToolContext::drawOpenPathWithCurrentState(GraphicsContext& context, const PVDrawOptions& options,
                                                 BezierPath& path, double overrideLineWidth)
{
  if (path.elementCount() < 2)
    return;
  const double width = overrideLineWidth > 0 ? overrideLineWidth : maxLineWidth_;
  applyDash(lineDashName_, path);
  path.setLineWidth(width);
  path.setLineCapStyle(lineCapFrom(lineCapStyle_));
  path.setLineJoinStyle(lineJoinFrom(lineJoinStyle_));

  context.saveGraphicsState();
  setPreviewEffects(context, options);
  // An open path previews its line whatever isStroked says: it is all the
  // shape there is to see.
  context.setColor(strokeColor_);
  const std::vector<BezierPath> arrowheads = arrowheadPaths(startArrowName_, endArrowName_, path, width);
  context.beginTransparencyLayer(drawnBounds(path, arrowheads));
  context.strokePath(path);
  for (const BezierPath& arrowhead : arrowheads)
    context.fillPath(arrowhead);
  context.endTransparencyLayer();
  context.restoreGraphicsState();
}

void PVToolContext::drawArrowheadsForPath(GraphicsContext& context, const BezierPath& path, double lineWidth)
{
  for (const BezierPath& arrowhead : arrowheadPaths(startArrowName_, endArrowName_, path, lineWidth))
    context.fillPath(arrowhead);
}

double PVToolContext::squaredSmoothingError() const
{
  const double p = static_cast<double>(smoothingPercent_);
  return 0.0001 * p * p * 50 * 50;
}
