/*
 * Keeps the graphics state that all backends share, and builds rectangles, frames, hairlines and
 * dashed lines as paths handed to the backend's fillPath, strokePath and clipToPath. Saves and
 * transparency layers push onto one stack of states, and each open layer remembers how deep that
 * stack was when it began, so that a restore inside it cannot pop past it. The backend is told of
 * saves, restores and layers as they happen, so its transform and clip keep step with the state
 * here. The current context is held apart from this, in a stack for each thread.
 */
#include "platform/drawing/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform {

Shading Shading::axial(Point start, Point end, ColorSpacePtr space, ShadingFunction function, bool extendStart,
                       bool extendEnd)
{
  Shading s;
  s.kind = Kind::Axial;
  s.start = start;
  s.end = end;
  s.colorSpace = std::move(space);
  s.function = std::move(function);
  s.extendStart = extendStart;
  s.extendEnd = extendEnd;
  return s;
}

Shading Shading::radial(Point startCenter, double startRadius, Point endCenter, double endRadius,
                        ColorSpacePtr space, ShadingFunction function, bool extendStart, bool extendEnd)
{
  // Axial fills in the fields both kinds share, the centres standing as start and end; only the
  // kind and the radii are then added.
  Shading s = axial(startCenter, endCenter, std::move(space), std::move(function), extendStart, extendEnd);
  s.kind = Kind::Radial;
  s.startRadius = startRadius;
  s.endRadius = endRadius;
  return s;
}

bool ImageMask::isValid() const
{
  if (width <= 0 || height <= 0 || (bitsPerSample != 1 && bitsPerSample != 8))
    return false;
  // One-bit rows round up to whole bytes: a width of 10 needs (10 + 7) / 8 = 2.
  const std::size_t rowBytes = bitsPerSample == 8 ? static_cast<std::size_t>(width)
                                                  : (static_cast<std::size_t>(width) + 7) / 8;
  if (bytesPerRow < rowBytes)
    return false;
  // The last row may end without its padding: 3 rows of 2 used bytes, 4 bytes apart, need 4 * 2 +
  // 2 = 10 bytes, not 12.
  return samples.size() >= bytesPerRow * static_cast<std::size_t>(height - 1) + rowBytes;
}

BlendMode blendModeFromInteger(int mode)
{
  return mode >= 0 && mode < kBlendModeCount ? static_cast<BlendMode>(mode) : BlendMode::Normal;
}

void GraphicsContext::drawBitmapClearOutside(const Bitmap& bitmap, const Rect& into, double fraction)
{
  drawBitmap(bitmap, into, fraction);
}

void GraphicsContext::strokeHairlines(std::span<const LineSegment> lines, std::span<const double> dash)
{
  // One path, so that overlaps are painted once; each subpath starts its
  // dash afresh.
  BezierPath path;
  path.setLineWidth(0);
  path.setLineCapStyle(LineCap::Butt);
  path.setLineJoinStyle(LineJoin::Miter);
  path.setLineDash(std::vector<double>(dash.begin(), dash.end()), 0);
  for (const LineSegment& line : lines) {
    path.moveTo(line.from);
    path.lineTo(line.to);
  }
  if (!path.isEmpty())
    strokePath(path);
}

void GraphicsContext::strokeDashedOverSolid(const BezierPath& path, const Color& under, const Color& over,
                                            std::span<const double> dash)
{
  // A copy, because the caller's path is const and its dash has to be replaced twice.
  BezierPath line = path;
  line.setLineDash({}, 0);
  setStrokeColor(under);
  strokePath(line);
  line.setLineDash(std::vector<double>(dash.begin(), dash.end()), 0);
  setStrokeColor(over);
  strokePath(line);
}

// --- Graphics state --------------------------------------------------------

GraphicsContext::~GraphicsContext() = default;

void GraphicsContext::saveGraphicsState()
{
  stack_.push_back(state_);
  backendSave();
}

void GraphicsContext::restoreGraphicsState()
{
  // Inside a layer the floor is the depth recorded at its beginning. With one save before the
  // layer the depth is 2, so a restore with no save of its own inside finds 2 <= 2 and does
  // nothing.
  const std::size_t floor = layers_.empty() ? 0 : layers_.back().stackDepth;
  if (stack_.size() <= floor)
    return;
  state_ = std::move(stack_.back());
  stack_.pop_back();
  backendRestore();
}

void GraphicsContext::setColor(const Color& c)
{
  state_.fillColor = c;
  state_.strokeColor = c;
}

void GraphicsContext::setAlpha(double alpha)
{
  // NaN would pass through the clamp unchanged, so any non-finite value becomes opaque instead.
  state_.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
}

void GraphicsContext::fillRect(const Rect& r)
{
  BezierPath path;
  path.appendRect(r);
  path.setWindingRule(WindingRule::NonZero);
  fillPath(path);
}

void GraphicsContext::frameRect(const Rect& r, double width)
{
  // The frame is at most half the shorter side thick, so its inner edges never cross: a 10 by 4
  // rectangle with width 3 gets 2 and is filled whole.
  const double w = std::min({width, std::abs(r.width()) / 2, std::abs(r.height()) / 2});
  // Negated so that a NaN width returns here as well as a zero or negative one.
  if (!(w > 0))
    return;
  BezierPath path;
  path.appendRect(r);
  path.appendRect(insetRect(r, w, w));
  // Even-odd leaves the inner rectangle unpainted whichever way the two outlines run.
  path.setWindingRule(WindingRule::EvenOdd);
  fillPath(path);
}

void GraphicsContext::clipToRect(const Rect& r)
{
  BezierPath path;
  path.appendRect(r);
  path.setWindingRule(WindingRule::NonZero);
  clipToPath(path);
}

// --- Transparency layers ---------------------------------------------------

void GraphicsContext::beginTransparencyLayer(const std::optional<Rect>& bounds)
{
  backendBeginLayer(bounds);
  stack_.push_back(state_);
  // Taken after the push, so the depth counts the layer's own saved state and restores inside the
  // layer cannot remove it.
  layers_.push_back({stack_.size()});
  state_.alpha = 1;
  state_.blendMode = 0;
  state_.compositeOperation = CompositeOperation::SourceOver;
  state_.shadow.reset();
}

void GraphicsContext::endTransparencyLayer()
{
  if (layers_.empty())
    return;
  // Going through restoreGraphicsState undoes the backend's saves along with the states.
  while (stack_.size() > layers_.back().stackDepth)
    restoreGraphicsState();
  layers_.pop_back();
  // Popped directly, without backendRestore: beginTransparencyLayer pushed this state without a
  // backendSave to match.
  state_ = std::move(stack_.back());
  stack_.pop_back();
  backendEndLayer();
}

// --- The current context ---------------------------------------------------

namespace {

// One stack per thread: a drawing on one thread never sees another
// thread's context as current.
std::vector<GraphicsContext*>& currentStack()
{
  thread_local std::vector<GraphicsContext*> stack;
  return stack;
}

}  // namespace

GraphicsContext* GraphicsContext::current()
{
  return currentStack().empty() ? nullptr : currentStack().back();
}

void GraphicsContext::pushCurrent(GraphicsContext& context)
{
  // Only the address is kept, so the context must outlive its place on the stack; CurrentScope
  // pairs the push with its pop.
  currentStack().push_back(&context);
}

void GraphicsContext::popCurrent()
{
  if (!currentStack().empty())
    currentStack().pop_back();
}

bool isDrawableDash(std::span<const double> pattern)
{
  bool anyPositive = false;
  for (double d : pattern) {
    // Zero lengths are allowed beside a positive one: {0, 3} can be drawn, while {0, 0} and an
    // empty pattern cannot.
    if (!std::isfinite(d) || d < 0)
      return false;
    anyPositive = anyPositive || d > 0;
  }
  return anyPositive;
}

}  // namespace platform
