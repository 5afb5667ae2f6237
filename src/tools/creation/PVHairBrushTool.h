#pragma once
// What the smooth, multi-hair and shaded brush tools share: the mapping of
// an event's raw pressure onto the brush's width range, the sampling of
// drag events into stroke samples with their normals, the spine and the
// pressure curve kept with the stroke, the live feedback painted over the
// cached window image, the coalescing switch, and the commit of one
// multi-path brush stroke. A tool below gives only its hairs' layout and
// where it places them.
//
// A stroke runs from mouse-down to mouse-up. A copy of its brush (without
// motif, name and file, as the stroke stores it), the brush colour and its
// hairs are held for that long, so a palette that changes the brush
// meanwhile does not change the stroke under way. Under a playback engine
// the tool has no overlay view: it caches and paints nothing, and the
// application holds cursor changes back.

#include "tools/creation/PVBrushHair.h"
#include "tools/creation/PVCreationTool.h"

#include "graphics/brushes/PVMultiPathBrushShader.h"

#include "platform/color/Color.h"
#include "platform/values/BezierPath.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PVBrush;

class PVHairBrushTool : public PVCreationTool {
public:
  // The brush's maximum width W, never below 0.001 (a non-finite width
  // counts as 0.001), and the fraction m of it present at zero pressure,
  // limited to 0 to 1: brushes come from files, and a width of 0 would
  // make every stroke NaN.
  struct BrushWidths {
    double maxWidth = 0.001;
    double minFraction = 0;
  };
  static BrushWidths widthsOf(const PVBrush& brush);
  // s = (1 − m) × p + m, with p limited to 0 to 1.
  static double scaledPressure(double rawPressure, double minFraction);
  // A brush's hair or shade count limited to 1 to 25.
  static int hairCountFor(std::int64_t count);

  bool isBrushTool() const override { return true; }
  bool allowsConstrainDragChangeMidDrag() const override { return false; }
  // The brush cursor stays whatever the pointer passes over.
  void mouseMoved(_ToolEngineEvent&) override {}
  // A stroke cut short leaves its feedback nowhere and creates nothing.
  void endTool() override;
  void suspendTool() override {}

  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  bool strokeUnderway() const { return brush_ != nullptr; }
  double maxPressure() const { return maxPressure_; }
  const std::vector<PVBrushHair>& hairs() const { return hairs_; }
  // The stroke's spine and pressure curve (distance, raw pressure) as they
  // grow, before the smoothing of mouse-up.
  const platform::BezierPath& spine() const { return hilitePath_; }
  const platform::BezierPath& pressureCurve() const { return pressureSpline_; }

  static constexpr int kMaxHairs = 25;

protected:
  PVHairBrushTool(std::uint64_t type, std::string name);

  // Makes the stroke's hairs for `brush` (W and m as above), starting them
  // at `downPoint` unless they start later.
  virtual void makeHairs(const PVBrush& brush, const BrushWidths& widths, platform::Point downPoint) = 0;
  // Samples closer than this times W × s to the newest one are ignored.
  virtual double spacingFactor() const = 0;
  virtual std::string undoActionName() const = 0;
  virtual PVShadingRule shadingRule() const { return PVShadingRule::kConstant; }
  // Whether the feedback also tells the window its views need no display.
  virtual bool feedbackLeavesViewsUndisplayed() const { return true; }
  // One sampling step after the first: by default every hair gets a
  // segment at the previous sample with the step's normal and pressure.
  virtual void extendHairs(platform::Point normal, double pressure, bool paint);
  // The tip at mouse-up lies on the centre line, at pressure 0.
  virtual platform::Point tipNormal() const { return {}; }
  virtual double tipPressure() const { return 0; }
  // Where the dots of a short stroke lie, and whether the widest dot
  // stands for the spine (with no pressure curve) or the spine and curve
  // are smoothed as for an outline.
  virtual platform::Point dotCentre(const _ToolEngineEvent& event) const { return event.dragConstrainedPoint; }
  virtual bool dotIsSpine() const { return true; }

  const platform::Color& brushColor() const { return brushColor_; }

  std::vector<PVBrushHair> hairs_;
  platform::Point pointMinusOne_;
  platform::Point pointMinusTwo_;
  platform::Point normalMinusOne_;
  double pressureMinusOne_ = 0;

private:
  void beginFeedback();
  void paintSegments(platform::Point normal, double pressure);
  void switchCoalescingOn();
  void finishOutlines(platform::Point end, std::vector<platform::BezierPath>& outlines);
  void finishDots(platform::Point centre, std::vector<platform::BezierPath>& outlines);
  void commitStroke(std::vector<platform::BezierPath> outlines, bool hasOutline);
  void dropStroke();

  std::shared_ptr<PVBrush> brush_;
  platform::Color brushColor_ = platform::Color::black();
  BrushWidths widths_;
  double maxPressure_ = 0;
  double cumulativeDistance_ = 0;
  platform::BezierPath hilitePath_;
  platform::BezierPath pressureSpline_;
  bool atLeastOneDragEvent_ = false;
};
