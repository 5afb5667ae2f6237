#include "canvas/view/PVRulerView.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/text/Font.h"
#include "platform/values/BezierPath.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using platform::Point;
using platform::Rect;

namespace {

constexpr double kLabelFontSize = 9;
// Far more ticks than any screen shows: a guard against a client scaled to
// nothing.
constexpr long kMostTicks = 20000;
constexpr int kMostTickLevels = 4;
// Tick lengths as parts of the rule thickness, by level.
constexpr double kTickLength[kMostTickLevels] = {1.0, 0.5, 0.35, 0.25};

platform::Color rulerInk()
{
  return platform::Color::deviceRGB(0.25, 0.25, 0.25, 1);
}

// The steps of a cycle in turn, for ever; a unit registered without one
// steps by `fallback`.
double cycleFactor(const std::vector<double>& cycle, std::size_t i, double fallback)
{
  return cycle.empty() ? fallback : cycle[i % cycle.size()];
}

// Shortest round-trip text of the number, never with grouping or a locale's
// decimal comma; rounding noise of the tick arithmetic is taken off first.
std::string labelText(double value)
{
  double rounded = std::round(value * 1e6) / 1e6;
  if (rounded == 0)
    rounded = 0;  // no "-0"
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, rounded);
  return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

platform::Color PVRulerView::backgroundColor()
{
  return platform::Color::deviceRGB(0.93, 0.93, 0.93, 1);
}

PVRulerView::PVRulerView(Orientation orientation, const Rect& frame)
    : View(frame), orientation_(orientation), unit_(*platform::gui::RulerUnits::unitNamed("Inches"))
{
}

bool PVRulerView::setMeasurementUnits(const std::string& unitName)
{
  std::optional<platform::gui::RulerUnit> unit = platform::gui::RulerUnits::unitNamed(unitName);
  if (!unit)
    return false;
  unit_ = std::move(*unit);
  setNeedsDisplay(true);
  return true;
}

void PVRulerView::setOriginOffset(double offset)
{
  if (offset == originOffset_)
    return;
  originOffset_ = offset;
  setNeedsDisplay(true);
}

void PVRulerView::setClientView(platform::gui::View* client)
{
  client_ = client;
  setNeedsDisplay(true);
}

void PVRulerView::moveRulerlineFromLocation(double oldLocation, double newLocation)
{
  (void)oldLocation;  // the whole ruler is drawn again, which erases the old line
  if (newLocation < 0)
    rulerline_.reset();
  else
    rulerline_ = newLocation;
  setNeedsDisplay(true);
}

double PVRulerView::along(Point p) const
{
  return orientation_ == Orientation::Horizontal ? p.x : p.y;
}

PVRulerView::AxisMapping PVRulerView::clientToRuler() const
{
  if (!client_)
    return {};
  const double at0 = along(client_->convertPointToView(Point{0, 0}, this));
  const double at1 = along(client_->convertPointToView(Point{1, 1}, this));
  return {at0, at1 - at0};
}

std::vector<PVRulerView::Tick> PVRulerView::ticks() const
{
  const AxisMapping map = clientToRuler();
  const double pixelsPerUnit = std::abs(map.scale) * unit_.pointsPerUnit;
  if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0 || !std::isfinite(map.offset))
    return {};

  // Labels step up until they stand far enough apart; ticks step down from
  // there while they stay apart.
  std::vector<double> steps{1.0};
  for (std::size_t i = 0; steps[0] * pixelsPerUnit < kMinimumLabelSpacing && i < 200; ++i)
    steps[0] *= cycleFactor(unit_.stepUpCycle, i, 10);
  for (std::size_t i = 0; steps.size() < kMostTickLevels; ++i) {
    const double finer = steps.back() * cycleFactor(unit_.stepDownCycle, i, 0.5);
    if (finer * pixelsPerUnit < kMinimumTickSpacing)
      break;
    steps.push_back(finer);
  }
  const double finest = steps.back();

  // The zero mark in client coordinates, then the visible values.
  const double clientOrigin = client_ ? along(client_->bounds().origin) : 0;
  const double zero = clientOrigin + originOffset_;
  const Rect visible = visibleRect();
  const double r0 = along(visible.origin);
  const double r1 = r0 + (orientation_ == Orientation::Horizontal ? visible.width() : visible.height());
  auto valueAt = [&](double r) { return ((r - map.offset) / map.scale - zero) / unit_.pointsPerUnit; };
  const double v0 = std::min(valueAt(r0), valueAt(r1));
  const double v1 = std::max(valueAt(r0), valueAt(r1));
  const double first = std::floor(v0 / finest);
  const double last = std::ceil(v1 / finest);
  if (!std::isfinite(first) || !std::isfinite(last) || last - first > kMostTicks)
    return {};

  std::vector<Tick> result;
  // Counted in whole steps, so that a far-away origin, where adding one step
  // no longer changes the number, still ends.
  const long count = static_cast<long>(last - first);
  for (long i = 0; i <= count; ++i) {
    const double value = (first + static_cast<double>(i)) * finest;
    Tick tick;
    tick.location = map.offset + map.scale * (zero + value * unit_.pointsPerUnit);
    tick.level = static_cast<int>(steps.size()) - 1;
    for (int level = 0; level < tick.level; ++level) {
      const double inSteps = value / steps[static_cast<std::size_t>(level)];
      if (std::abs(inSteps - std::round(inSteps)) < 1e-6) {
        tick.level = level;
        break;
      }
    }
    if (tick.level == 0)
      tick.label = labelText(value);
    result.push_back(std::move(tick));
  }
  return result;
}

void PVRulerView::drawRect(const Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->saveGraphicsState();
  context->setFillColor(backgroundColor());
  context->fillRect(dirtyRect);
  context->setStrokeColor(rulerInk());
  context->setFillColor(rulerInk());
  // The edge next to the client.
  const Rect b = bounds();
  platform::BezierPath edge;
  edge.setLineWidth(0);
  if (orientation_ == Orientation::Horizontal) {
    edge.moveTo({b.minX(), b.minY()});
    edge.lineTo({b.maxX(), b.minY()});
  } else {
    edge.moveTo({b.maxX(), b.minY()});
    edge.lineTo({b.maxX(), b.maxY()});
  }
  context->strokePath(edge);
  for (const Tick& tick : ticks()) {
    drawTick(tick);
    if (!tick.label.empty())
      drawLabel(tick);
  }
  drawRulerline();
  context->restoreGraphicsState();
}

void PVRulerView::drawTick(const Tick& tick) const
{
  const Rect b = bounds();
  const double length = kRuleThickness * kTickLength[std::min(tick.level, kMostTickLevels - 1)];
  platform::BezierPath line;
  line.setLineWidth(0);
  // Ticks grow from the edge next to the client.
  if (orientation_ == Orientation::Horizontal) {
    line.moveTo({tick.location, b.minY()});
    line.lineTo({tick.location, b.minY() + length});
  } else {
    line.moveTo({b.maxX(), tick.location});
    line.lineTo({b.maxX() - length, tick.location});
  }
  platform::GraphicsContext::current()->strokePath(line);
}

void PVRulerView::drawLabel(const Tick& tick) const
{
  platform::GraphicsContext::current()->fillPath(labelOutline(tick));
}

platform::BezierPath PVRulerView::labelOutline(const Tick& tick) const
{
  const platform::Font font = platform::Font::systemFont(kLabelFontSize);
  const Rect b = bounds();
  platform::BezierPath text;
  // Beside the tick, away from the client's edge.
  if (orientation_ == Orientation::Horizontal) {
    text.moveTo({tick.location + 2, b.maxY() - kLabelFontSize});
    for (char c : tick.label)
      platform::appendBezierPathWithGlyph(text, font.glyphForCharacter(static_cast<char32_t>(c)), font);
    return text;
  }
  // Across the vertical ruler while the label fits its width ("10"), else
  // one character above the other, the last one beside the tick ("150").
  double width = 0;
  for (char c : tick.label)
    width += font.advancementForGlyph(font.glyphForCharacter(static_cast<char32_t>(c))).x;
  const double room = kRuleThickness - 4;
  if (width <= room) {
    text.moveTo({b.minX() + 2, tick.location + 2});
    for (char c : tick.label)
      platform::appendBezierPathWithGlyph(text, font.glyphForCharacter(static_cast<char32_t>(c)), font);
    return text;
  }
  const std::size_t count = tick.label.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t glyph = font.glyphForCharacter(static_cast<char32_t>(tick.label[i]));
    const double advance = font.advancementForGlyph(glyph).x;
    const double lineAbove = static_cast<double>(count - 1 - i) * kLabelFontSize;
    text.moveTo({b.minX() + 2 + std::max(0.0, (room - advance) / 2), tick.location + 2 + lineAbove});
    platform::appendBezierPathWithGlyph(text, glyph, font);
  }
  return text;
}

void PVRulerView::drawRulerline() const
{
  if (!rulerline_)
    return;
  const Rect b = bounds();
  platform::BezierPath line;
  line.setLineWidth(0);
  if (orientation_ == Orientation::Horizontal) {
    line.moveTo({*rulerline_, b.minY()});
    line.lineTo({*rulerline_, b.maxY()});
  } else {
    line.moveTo({b.minX(), *rulerline_});
    line.lineTo({b.maxX(), *rulerline_});
  }
  platform::GraphicsContext::current()->strokePath(line);
}
