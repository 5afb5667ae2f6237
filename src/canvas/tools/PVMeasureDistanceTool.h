#pragma once
// Measures the length of a dragged line without changing the design: the
// line and its end markers go on the overlay, the length in the user's
// unit into the readout beside the pointer, and the length in points to
// the option panel through PVMeasuredDistanceChanged. Snapping applies to
// both ends.

#include "canvas/engine/PVTool.h"

#include "platform/color/Color.h"
#include "platform/values/Geometry.h"

// Object: the owning canvas (a `const PVActiveCanvas*`); user info
// "distance": the length in points (double).
inline constexpr char PVMeasuredDistanceChanged[] = "PVMeasuredDistanceChanged";
inline constexpr char PVMeasuredDistanceKey[] = "distance";

class PVMeasureDistanceTool : public PVTool {
public:
  PVMeasureDistanceTool();

  // Posts a length of 0.
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void mouseMoved(_ToolEngineEvent& event) override;
  // Both hide the readout and clear the overlay.
  void endTool() override;
  void suspendTool() override;

  // Measures from the start to `endPoint`: the construction is drawn and
  // the length posted.
  void drawMarkersAndReportDistanceForEndPoint(platform::Point endPoint);
  double distance() const { return distance_; }

private:
  void postDistance() const;
  void setReadoutText() const;
  void hideFeedback();

  platform::Point initialPoint_;
  platform::Color tmpGraphicsColor_ = platform::Color::black();
  double distance_ = 0;
};
