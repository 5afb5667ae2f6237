/*
 * Draws a colour swatch inside a bevel 2 points wide. The base class's drawWithFrame() fills the
 * background and calls this class's drawInteriorWithFrame() for the swatch; the edges are stroked
 * afterwards, in the ring the swatch leaves free.
 */
#include "platform/gui/controls/cells/PVColorButtonCell.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

namespace platform::gui {
namespace {

const Color kLightGray = Color::calibratedWhite(2.0 / 3.0);

void strokeEdges(GraphicsContext& context, Point a, Point b, Point c, const Color& color)
{
  BezierPath edges;
  edges.moveTo(a);
  edges.lineTo(b);
  edges.lineTo(c);
  edges.setLineWidth(2);
  context.setStrokeColor(color);
  context.strokePath(edges);
}

}  // namespace

PVColorButtonCell::PVColorButtonCell() : backgroundColor_(kLightGray) {}

void PVColorButtonCell::drawWithFrame(const Rect& frame, View& view)
{
  PVButtonCell::drawWithFrame(frame, view);
  GraphicsContext* context = GraphicsContext::current();
  // A transparent cell already has its swatch by now and goes without the bevel only.
  if (isTransparent() || !context)
    return;
  // A line is centred on its path, so a 2-point stroke needs a path 1 point inside the frame: in a
  // frame 20 wide from x 0 the path runs from 1 to 19, and the swatch from 2 to 18.
  const double x = frame.minX() + 1, y = frame.minY() + 1;
  const double w = frame.width() - 2, h = frame.height() - 2;
  const bool on = state() == 1;
  context->saveGraphicsState();
  // Lower and right edges, then upper and left ones: light on the side the
  // light falls on, dark on the other, swapped while pressed in.
  strokeEdges(*context, {x, y + h}, {x + w, y + h}, {x + w, y}, on ? kLightGray : Color::black());
  // Stroked second, so this pair lies on top at the lower-left and upper-right corners, which both
  // paths share.
  strokeEdges(*context, {x + w, y}, {x, y}, {x, y + h}, on ? Color::black() : kLightGray);
  context->restoreGraphicsState();
}

void PVColorButtonCell::drawInteriorWithFrame(const Rect& frame, View&)
{
  GraphicsContext* context = GraphicsContext::current();
  if (!context)
    return;
  context->saveGraphicsState();
  context->setFillColor(backgroundColor_);
  context->fillRect(Rect(frame.minX() + 2, frame.minY() + 2, frame.width() - 4, frame.height() - 4));
  context->restoreGraphicsState();
}

}  // namespace platform::gui
