#include "tools/PVPlaybackBrushApplicator.h"

#include "canvas/engine/PVPlaybackToolEngine.h"
#include "canvas/engine/PVTool.h"
#include "canvas/engine/PVToolEngineEvent.h"

#include "model/PVToolContext.h"

#include "geometry/PVBezierUtilities.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/kinds/PVGraphic.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kShortestSubpath = 0.001;

// The distance between two synthetic events of a stroke of `length`.
double eventStepFor(const PVBrush& brush, double length)
{
  const double width = brush.maxBrushWidth();
  if (brush.brushType() != PVBrush::kObject)
    return width / 3;
  const double spacing = brush.absoluteMotifSpacing() / width;
  return spacing > 0 ? spacing : length / 10;
}

// A curve read from a file may hold points that are not numbers; such a
// curve counts as none, so that no stroke stores it.
std::optional<platform::BezierPath> usablePressureCurve(const std::optional<platform::BezierPath>& curve)
{
  if (!curve)
    return std::nullopt;
  for (const platform::Point& p : curve->elements().allPoints())
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return std::nullopt;
  return curve;
}

// Gives the context `brush` as its current brush for the length of a call,
// unless it is the current one already.
class CurrentBrushScope {
public:
  CurrentBrushScope(PVToolContext& context, const std::shared_ptr<PVBrush>& brush) : context_(context)
  {
    if (context_.currentBrush() == brush)
      usable_ = true;
    else
      usable_ = pushed_ = context_.pushCurrentBrush(brush);
  }
  ~CurrentBrushScope()
  {
    if (pushed_)
      context_.popCurrentBrush();
  }
  CurrentBrushScope(const CurrentBrushScope&) = delete;
  CurrentBrushScope& operator=(const CurrentBrushScope&) = delete;
  bool usable() const { return usable_; }

private:
  PVToolContext& context_;
  bool pushed_ = false;
  bool usable_ = false;
};

}  // namespace

PVPlaybackBrushApplicator::PVPlaybackBrushApplicator()
    : engine_(std::make_unique<PVPlaybackToolEngine>(this, false, false))
{
  engine_->setRecordingOn(false);
}

PVPlaybackBrushApplicator::~PVPlaybackBrushApplicator() = default;

PVToolDriver* PVPlaybackBrushApplicator::toolEngine() const
{
  return engine_.get();
}

std::int64_t PVPlaybackBrushApplicator::calculateNumberOfPoints(double length, const PVBrush& brush)
{
  double step = eventStepFor(brush, length);
  if (!(step >= kShortestSubpath))
    step = kShortestSubpath;
  // Counted in doubles and capped before the conversion: the quotient of a
  // long path by a tiny step does not fit an integer.
  const double count = std::floor((std::floor(length / step) + 1) * 1.5);
  if (!(count < static_cast<double>(kMaxEventsPerSubpath)))
    return kMaxEventsPerSubpath;
  return static_cast<std::int64_t>(count);
}

std::vector<std::shared_ptr<PVGraphic>> PVPlaybackBrushApplicator::brushObjectsForPath(
    const platform::BezierPath& path, const std::optional<platform::BezierPath>& pressureSpline,
    const std::shared_ptr<PVBrush>& brush, PVBrushingContext& brushing)
{
  auto* context = dynamic_cast<PVToolContext*>(&brushing);
  if (busy_ || !brush || !context)
    return {};
  const std::uint64_t toolType = PVTool::toolForBrushType(static_cast<std::uint64_t>(brush->brushType()));
  if (toolType == 0)
    return {};
  CurrentBrushScope current(*context, brush);
  if (!current.usable())
    return {};

  busy_ = true;
  currentBrush_ = brush.get();
  pressureSpline_ = usablePressureCurve(pressureSpline);
  outputObjects_.clear();
  engine_->setToolContext(context);
  engine_->setTool(toolType);
  hasPressureCurve_ = pressureSpline_ && pressuresCalculator_.setUpForPath(&*pressureSpline_, kFlatness);
  for (const platform::BezierPath& subpath : splitPathIntoSubpaths(path))
    brushSubpath(subpath);
  pressuresCalculator_.clear();
  // The tool goes with the call: it would otherwise hold the context past
  // it, and live on into the end of the process, after the application.
  engine_->setTool(0);
  engine_->setToolContext(nullptr);
  currentBrush_ = nullptr;
  pressureSpline_.reset();
  busy_ = false;
  return std::exchange(outputObjects_, {});
}

void PVPlaybackBrushApplicator::brushSubpath(const platform::BezierPath& subpath)
{
  const double length = pointsCalculator_.setUpForPath(subpath, kFlatness);
  if (!(length >= kShortestSubpath))
    return;
  currentSubpath_ = subpath;
  const std::int64_t count = std::max(kMinEventsPerSubpath, calculateNumberOfPoints(length, *currentBrush_));
  const double step = 1.0 / static_cast<double>(count - 1);
  std::vector<_playbackEvent> events;
  events.reserve(static_cast<std::size_t>(count));
  double fraction = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    // The sum may pass 1 by rounding at the end.
    const double at = std::clamp(fraction, 0.0, 1.0);
    _playbackEvent event;
    pointsCalculator_.getPoint(event.point, at);
    event.pressure = pressureAt(at);
    event.eventType = i == 0           ? _playbackEvent::MouseDown
                      : i + 1 == count ? _playbackEvent::MouseUp
                                       : _playbackEvent::MouseDragged;
    events.push_back(event);
    fraction += step;
  }
  engine_->setPlaybackEvents(std::move(events));
  engine_->playback();
  pointsCalculator_.clear();
}

double PVPlaybackBrushApplicator::pressureAt(double fraction)
{
  if (!hasPressureCurve_)
    return 1;
  return std::min(1.0, pressuresCalculator_.getYForNormalizedX(fraction));
}

void PVPlaybackBrushApplicator::acceptNewGraphic(std::shared_ptr<PVGraphic> graphic)
{
  if (!graphic)
    return;
  graphic->setPath(openPathFromClosedBezierPath(currentSubpath_));
  graphic->setPressureSpline(pressureSpline_);
  outputObjects_.push_back(std::move(graphic));
}
