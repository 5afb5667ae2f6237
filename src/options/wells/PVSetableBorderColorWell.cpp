/*
 * Draws a colour well in two layers: drawRect paints the border over the whole bounds, then the
 * interior on top. The border thickness is never stroked as such. It only sets how far
 * interiorRect pulls the interior in, and the border's fill left uncovered is the visible band.
 * Both layers restore the graphics state they change and draw nothing without a current context.
 */
#include "options/wells/PVSetableBorderColorWell.h"

#include "graphics/paint/PVGradientFill.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

#include <algorithm>

namespace {

const platform::Color kHiliteGrey = platform::Color::calibratedWhite(0.5);
const platform::Color kWindowBackground = platform::Color::calibratedWhite(0.93);
const platform::Color kControlShadow = platform::Color::calibratedWhite(0.53);
// How far the interior's edge darkens its colour towards black.
constexpr double kInteriorEdgeShadow = 0.2;

// The colour darkened towards black by `level`, keeping its alpha.
platform::Color shadowOf(const platform::Color& color, double level)
{
  // Works on the drawing RGBA, so a colour of any space can be darkened: level 0.2 turns a red of
  // 0.5 into 0.4.
  const platform::RGBA& c = color.toRGBA();
  const double keep = 1 - level;
  return platform::Color::calibratedRGB(c.red * keep, c.green * keep, c.blue * keep, c.alpha);
}

}  // namespace

PVSetableBorderColorWell::PVSetableBorderColorWell(const platform::Rect& frame, QWidget* parent)
    : ColorWell(frame, parent)
{
}

void PVSetableBorderColorWell::awakeFromNib()
{
  setBorderThickness(kDefaultBorderThickness);
}

void PVSetableBorderColorWell::setBorderThickness(std::int64_t thickness)
{
  borderThickness_ = std::max<std::int64_t>(thickness, 1);
  setNeedsDisplay(true);
}

platform::Rect PVSetableBorderColorWell::interiorRect() const
{
  // The half pixel puts the 1-wide edge stroke on whole pixels: thickness 3 insets by 3.5, so the
  // stroke covers 3 to 4.
  const double inset = static_cast<double>(borderThickness_) + 0.5;
  return platform::insetRect(bounds(), inset, inset);
}

void PVSetableBorderColorWell::drawRect(const platform::Rect&)
{
  drawBorderInRect(bounds(), isHilited());
  drawWellInside(interiorRect());
}

void PVSetableBorderColorWell::drawBorderInRect(const platform::Rect& r, bool hilite)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->saveGraphicsState();
  context->setFillColor(hilite ? kHiliteGrey : kWindowBackground);
  context->fillRect(r);
  context->setFillColor(hilite ? platform::Color::black() : kControlShadow);
  context->frameRect(r, 1);
  context->restoreGraphicsState();
}

platform::Color PVSetableBorderColorWell::interiorEdgeColor(const platform::Color& shown)
{
  return shadowOf(shown, kInteriorEdgeShadow);
}

void PVSetableBorderColorWell::drawWellInside(const platform::Rect& inside)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  const std::optional<platform::Color> shown = color();
  if (!context || !shown)
    return;
  context->saveGraphicsState();
  // The split must go down before the fill, which then blends over it; drawn later it would cover
  // the colour.
  if (shown->alphaComponent() < 1)
    PVGradientFill::drawDiagonalSplitSwatch(*context, inside);
  context->setFillColor(*shown);
  context->fillRect(inside);
  platform::BezierPath edge;
  edge.appendRect(inside);
  edge.setLineWidth(1);
  context->setStrokeColor(interiorEdgeColor(*shown));
  context->strokePath(edge);
  context->restoreGraphicsState();
}
