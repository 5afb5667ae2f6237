#pragma once
// The shear tool: shears the selection horizontally or vertically about a
// centre marked on the overlay with an axis line through it. Dragging the
// marker moves the centre; dragging anywhere else shears the selection live
// (no undo yet, shown translucently on the overlay) and the release records
// the whole shear as one "Shear Objects" step through the canvas's command
// object. The angle goes to the option panel through PVMeasuredAngleeChanged.

#include "canvas/engine/PVTool.h"

#include "platform/color/Color.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class PVHotPoint;

class PVShearTool : public PVTool {
public:
  enum State : int { kMovingCenter = 0, kShearing = 1 };
  // The steepest factor taken (about 89°): a steeper shear stops there.
  static constexpr double kMaximumTangent = 57;
  static constexpr double kGlyphSizePixels = 10;

  PVShearTool();
  ~PVShearTool() override;

  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  // While shearing, the graphics are changed before the step that records
  // it: a delete or nudge then would leave them beyond undo.
  bool holdsSelectionEdits() const override { return pressed_ && state_ == kShearing; }

  platform::Point shearCenter() const { return shearCenter_; }
  int toolState() const { return state_; }

  static double clampTangent(double tangent);
  // The shear of factor `k` about `center`: horizontal (x' = x + k y) when
  // `horizontal`, else vertical (y' = y + k x); points on the axis through
  // `center` stay put.
  static platform::AffineTransform shearAbout(platform::Point center, double k, bool horizontal);
  // The angle the readout and the option panel show for a shear angle α
  // (radians, −π to π): α itself within a right angle, π − |α| beyond.
  static double displayedAngle(double alpha);

private:
  void setShearCenter();
  void drawTmpGraphics();
  void refreshOverlay();
  void resetTmpGraphics();
  void observeChanges();
  void setSnappingCursorForEvent(const _ToolEngineEvent& event);
  void chooseCursor(const platform::gui::Cursor& cursor);
  void showReadout(platform::Point at, const std::string& text) const;
  // The shear angle α from the press to `p`, in the direction of the
  // gesture.
  double shearAngle(platform::Point p) const;
  bool horizontal() const { return shearDirection_ == 1; }
  void dragCenter(const _ToolEngineEvent& event);
  void dragShear(const _ToolEngineEvent& event);
  void drawShearPreview();
  void finishShear(const _ToolEngineEvent& event);

  platform::Point shearCenter_;
  platform::Point initialMousePoint_;
  platform::Point lastMousePoint_;
  platform::Point currentMousePoint_;
  platform::Rect initialTotalBbox_;
  std::unique_ptr<PVHotPoint> shearCenterGlyph_;
  std::uint64_t shearDirection_ = 1;
  platform::Color tmpGraphicsColor_ = platform::Color::black();
  double lastTangent_ = 0;
  int state_ = kMovingCenter;
  // Between a press and its release.
  bool pressed_ = false;
  std::vector<platform::ObserverToken> observers_;
};
