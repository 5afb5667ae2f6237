#pragma once
// The brush applicator the tools install: it paints a brush along existing
// paths by replaying, into the brush tool of the brush's type, the mouse
// events of a stroke that runs along each subpath from start to end, with
// pressures read from the pressure curve. The tool builds its stroke as for
// a hand-drawn one and hands it here instead of to a canvas; the stroke then
// takes the subpath itself as its spine and the given pressure curve.
//
// Its playback engine has no overlay view, no undoer and no change
// notification object: a replayed tool caches, paints, records and posts
// nothing, and cursor changes are held back while it runs. Whoever puts
// the strokes into a design records the undo step.

#include "canvas/interfaces/PVWindowlessToolOwner.h"

#include "graphics/brushes/PVBrushApplicator.h"
#include "graphics/brushes/PVYForXBezierPathEvaluator.h"

#include "geometry/PVPointsAlongBezierPathCalculator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PVPlaybackToolEngine;

class PVPlaybackBrushApplicator : public PVBrushApplicator, public PVWindowlessToolOwner {
public:
  // A subpath never asks for more events than this: a hair-thin brush on
  // a long path would otherwise replay millions.
  static constexpr std::int64_t kMaxEventsPerSubpath = 20000;
  static constexpr std::int64_t kMinEventsPerSubpath = 4;
  static constexpr double kFlatness = 0.6;

  PVPlaybackBrushApplicator();
  ~PVPlaybackBrushApplicator() override;
  PVPlaybackBrushApplicator(const PVPlaybackBrushApplicator&) = delete;
  PVPlaybackBrushApplicator& operator=(const PVPlaybackBrushApplicator&) = delete;

  // `brushing` must be the tool context the tools paint from; none for any
  // other, for a brush type without a tool, and while a call is under way
  // (a replayed tool calling back in). A pressure curve with points that
  // are not numbers counts as none.
  std::vector<std::shared_ptr<PVGraphic>> brushObjectsForPath(
      const platform::BezierPath& path, const std::optional<platform::BezierPath>& pressureSpline,
      const std::shared_ptr<PVBrush>& brush, PVBrushingContext& brushing) override;

  // The events a subpath of `length` is replayed with, before the minimum
  // of 4 and the cap: ⌊(⌊L ÷ max(0.001, step)⌋ + 1) × 1.5⌋ with the event
  // step of `brush` (W ÷ 3; for the object brush its absolute motif
  // spacing ÷ W, or L ÷ 10 when that is not positive). Never above the cap.
  static std::int64_t calculateNumberOfPoints(double length, const PVBrush& brush);

  // The events of the latest subpath replayed.
  const PVPlaybackToolEngine& playbackToolEngine() const { return *engine_; }

  // --- PVToolOwner ------------------------------------------------------------------
  // Keeps the stroke, with the current subpath (opened) as its spine and
  // the call's pressure curve.
  void acceptNewGraphic(std::shared_ptr<PVGraphic> graphic) override;
  PVToolDriver* toolEngine() const override;

private:
  void brushSubpath(const platform::BezierPath& subpath);
  double pressureAt(double fraction);

  std::unique_ptr<PVPlaybackToolEngine> engine_;
  PVPointsAlongBezierPathCalculator pointsCalculator_;
  PVYForXBezierPathEvaluator pressuresCalculator_;
  // The call under way.
  bool busy_ = false;
  bool hasPressureCurve_ = false;
  const PVBrush* currentBrush_ = nullptr;
  platform::BezierPath currentSubpath_;
  std::optional<platform::BezierPath> pressureSpline_;
  std::vector<std::shared_ptr<PVGraphic>> outputObjects_;
};
