#pragma once
// What brush strokes ask of the brush tools when their centre line was
// edited: a stroke never edits its own outlines or instances, it has the
// applicator paint a new stroke along the new line with its brush copy, and
// the editing tool swaps that new stroke in. The tools layer installs the
// shared applicator; the graphics only see this interface.

#include "graphics/brushes/PVBrushingContext.h"

#include "platform/values/BezierPath.h"

#include <memory>
#include <optional>
#include <vector>

class PVBrush;
class PVGraphic;

class PVBrushApplicator {
public:
  virtual ~PVBrushApplicator() = default;

  // One new stroke per subpath of `path`, in subpath order, painted with
  // `brush` made the brushing context's current brush for the call (and
  // taken off again before it returns). Pressures come from `pressureSpline` at
  // the fraction of each subpath's length, 1 everywhere without one. Empty
  // when no stroke was made.
  virtual std::vector<std::shared_ptr<PVGraphic>> brushObjectsForPath(
      const platform::BezierPath& path, const std::optional<platform::BezierPath>& pressureSpline,
      const std::shared_ptr<PVBrush>& brush, PVBrushingContext& brushing) = 0;

  // None until the tools install one.
  static PVBrushApplicator* sharedBrushApplicator();
  static void setSharedBrushApplicator(std::shared_ptr<PVBrushApplicator> applicator);
};

// Gives the first of `strokes` the blend mode, alpha and shadow of `original`
// (the stroke being replaced) and answers it; none when there is none.
std::shared_ptr<PVGraphic> takeOverStrokeLook(const std::vector<std::shared_ptr<PVGraphic>>& strokes,
                                              const PVGraphic& original);
