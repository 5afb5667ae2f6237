#pragma once
// Tool 24, the object brush: a drag stamps copies of the brush's motif (a
// list of graphics) along the stroke, each centred on the stroke, scaled by
// pressure and brush width, turned along the stroke when the brush aligns
// to the path, and jittered in place, turn and size. At mouse-up the stroke
// becomes one object brush graphic: the motif copied once and centred on
// the origin, with the centre, angle and scale of every stamp.
//
// Stamps are painted one by one over the cached window image as they are
// placed; the stroke is never redrawn whole while dragging. During a stroke
// the motif graphics of the brush itself draw in the tool context's blend
// mode; they get their own modes back at mouse-up, and also when the tool
// ends or the next press comes first, so an unfinished stroke never leaves
// the shared brush altered.

#include "tools/creation/PVCreationTool.h"

#include "platform/values/AffineTransform.h"
#include "platform/values/BezierPath.h"

#include <cstdint>
#include <memory>
#include <vector>

class PVBrush;
class PVDisplayList;
class PVGraphic;

class PVObjectBrushTool : public PVCreationTool {
public:
  // One drag event places at most this many stamps (one more on the first
  // stamping step, which also stamps where the stroke began).
  static constexpr int kMaxStampsPerStep = 10;

  PVObjectBrushTool();

  bool isBrushTool() const override { return true; }
  bool allowsConstrainDragChangeMidDrag() const override { return false; }
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void suspendTool() override {}
  void mouseMoved(_ToolEngineEvent&) override {}
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  bool strokeUnderway() const { return !motif_.empty(); }
  // The stamps of the stroke so far, in stroke order.
  const std::vector<platform::Point>& stampCentres() const { return points_; }
  const std::vector<double>& stampAngles() const { return angles_; }
  const std::vector<double>& stampScales() const { return pressures_; }
  // The scale at which the motif is as tall as the brush is wide.
  double brushWidthScale() const { return brushWidthScale_; }
  // The stamp spacing before pressure and width: the brush's relative
  // spacing × 0.75 × the motif's diagonal.
  double motifSpacing() const { return motifSpacing_; }

private:
  double scaledPressure(double rawPressure) const;
  void placeStamps(platform::Point a, double s);
  void paintStamp(platform::Point centre, double angle, double scale);
  std::shared_ptr<PVGraphic> motifGroup() const;
  void finishSpine(platform::Point clickPoint, platform::BezierPath& spine,
                   std::optional<platform::BezierPath>& pressureCurve) const;
  void restoreMotifBlendModes();
  void switchCoalescingOn();
  void clearStroke();

  std::shared_ptr<PVBrush> currentBrush_;
  // The motif graphics themselves, and their own blend modes while a
  // stroke runs.
  std::vector<std::shared_ptr<PVGraphic>> motif_;
  std::vector<std::int32_t> savedBlendModes_;
  double motifSpacing_ = 0;
  double rawMotifSpacing_ = 0.001;
  double cumulativeDistance_ = 0;
  double pressureSplineDistance_ = 0;
  double lastScaledPressure_ = 0;
  double brushWidthScale_ = 0.001;
  double minBrushWidth_ = 0;
  double maxBrushWidth_ = 0.001;
  platform::Point selectionCenter_;
  platform::Point pointMinusOne_;
  platform::Point pointMinusTwo_;
  platform::Point lastUsedPoint_;
  bool alignObjects_ = false;
  bool atLeastOneDragEvent_ = false;
  bool noPointsYet_ = true;
  std::vector<platform::Point> points_;
  std::vector<double> angles_;
  std::vector<double> pressures_;
  platform::BezierPath hilitePath_;
  platform::BezierPath pressureSpline_;
  platform::AffineTransform selectionCenterXform_;
};
