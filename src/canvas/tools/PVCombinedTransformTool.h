#pragma once
// The transform tool: moves, scales and rotates the selection on the
// canvas. A handle box surrounds the selection and a cross marks the
// rotation centre. Dragging a handle scales (the selected graphics change
// step by step and show translucently on the overlay), dragging inside the
// box moves, dragging outside it rotates about the centre (both with a
// screen image of the selection following the pointer), and dragging the
// cross moves the centre. Each gesture ends in one undo step; readouts
// beside the pointer show the centre, the size or the angle.
//
// Between gestures the tool keeps its rotation centre (the selection's
// centre when the tool began) and redraws the box whenever the selection,
// the undo history, the view or the drawing attributes change.

#include "canvas/interfaces/PVSelectionDragNotifications.h"
#include "canvas/engine/PVTool.h"

#include "graphics/display/PVAlignmentGuideRect.h"

#include "platform/color/Color.h"
#include "platform/images/Image.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

class PVHandleBox;
class PVHotPoint;

// Object: the owning canvas (a `const PVActiveCanvas*`); user info
// "scaleWidth" and "scaleHeight" (double): the size the selection's box
// is being scaled to.
inline constexpr char PVScaleChanged[] = "PVScaleChanged";
inline constexpr char PVScaleWidthKey[] = "scaleWidth";
inline constexpr char PVScaleHeightKey[] = "scaleHeight";

class PVCombinedTransformTool : public PVTool {
public:
  enum State : int { kIdle = 0, kMovingCenter = 1, kMoving = 2, kScaling = 3, kRotating = 4 };

  // Sizes in screen pixels.
  static constexpr double kGlyphSizePixels = 10;
  static constexpr double kHandleSizePixels = 5;
  // How near (screen pixels) an edge or centre must come to snap to a guide.
  static constexpr double kGuideTolerancePixels = 2.5;
  // A scaled box keeps at least this width and height: a step that would
  // make it thinner is not taken.
  static constexpr double kMinimumExtent = 0.01;
  // With the aspect constrained, a box flatter than this is not scaled.
  static constexpr double kMinimumAspectRatio = 1e-5;

  PVCombinedTransformTool();
  ~PVCombinedTransformTool() override;

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void resumeTool() override;
  void mouseMoved(_ToolEngineEvent& event) override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  // While scaling, the graphics are changed before the step that records
  // it: a delete or nudge then would leave them beyond undo.
  bool holdsSelectionEdits() const override { return toolState_ == kScaling; }

  // The rotation centre; undo and redo of the tool's steps set it.
  void setRotationCenter(platform::Point center) { rotationCenter_ = center; }
  platform::Point rotationCenter() const { return rotationCenter_; }
  const platform::Rect& dragBox() const { return dragBox_; }
  int toolState() const { return toolState_; }
  // The angle θ (radians, −π to π) rounded to the nearest whole multiple
  // of `increment`, a tie going to the even multiple; θ itself when the
  // increment is not a positive number.
  static double constrainedAngle(double theta, double increment);

private:
  struct Corners {
    platform::Point fixed;
    platform::Point moveable;
    bool followsX = true;
    bool followsY = true;
  };
  static Corners cornersForHandle(const platform::Rect& box, int handle);

  // --- Drawing and state between gestures ---------------------------------------------
  void observeChanges();
  void resetTmpGraphics();
  void resetDragBox();
  void initializeTmpGraphics();
  void drawTmpGraphics();
  int setToolCursor(platform::Point point);
  void setRotationCursor(platform::Point point);
  void setSnappingCursorForEvent(const _ToolEngineEvent& event);
  void chooseCursor(const platform::gui::Cursor& cursor);

  // --- Gestures -----------------------------------------------------------------------
  void startScaling();
  void makeDragImage();
  void drawDragImage(const platform::AffineTransform& placement) const;
  void showReadout(platform::Point at, const std::string& text) const;
  void showPointReadout(platform::Point at, const char* label, platform::Point value) const;
  void dragCenter(const _ToolEngineEvent& event);
  void dragMove(const _ToolEngineEvent& event);
  void dragScale(const _ToolEngineEvent& event);
  void dragRotate(const _ToolEngineEvent& event);
  void finishCenter(const _ToolEngineEvent& event);
  void finishMove(const _ToolEngineEvent& event);
  void finishScale(const _ToolEngineEvent& event);
  void finishRotate(const _ToolEngineEvent& event);
  // The box a scale reaches with the moveable corner at `corner`; none when
  // it would be thinner than kMinimumExtent on an axis the selection spans.
  std::optional<platform::Rect> scaledBox(platform::Point corner) const;
  void drawScaleFeedback();
  int scaleXformType() const;
  // Records the centre's move from `initialRotationCenter_` in the open
  // undo group.
  void recordRotationCenterChange();
  bool constrainAspect() const;

  // --- Fields ---------------------------------------------------------------------------
  platform::Point centerCorrection_;
  PVAlignmentGuideRect alignmentTestRect_;
  double aspectRatio_ = 0;
  Corners corners_;
  platform::Point currentMoveableCorner_;
  platform::Point initialUnsnappedMousePoint_;
  platform::Point lastMousePoint_;
  platform::Point initialRotationCenter_;
  platform::Point selectionCenter_;
  platform::Rect dragBox_;
  platform::Rect initialBbox_;
  platform::Rect lastBbox_;
  platform::Rect initialTotalBbox_;
  platform::gui::Cursor savedCursor_;
  std::unique_ptr<PVHandleBox> handleBox_;
  int activeHandle_ = -1;
  platform::Point rotationCenter_;
  std::unique_ptr<PVHotPoint> rotationCenterGlyph_;
  double imageScale_ = 1;
  platform::Point imageOrigin_;
  int toolState_ = kIdle;
  std::optional<platform::Image> dragImage_;
  bool inMouseUp_ = false;
  platform::Color tmpGraphicsColor_ = platform::Color::black();
  std::vector<platform::ObserverToken> observers_;
  // What the tool's undo entries reach it through: they outlive the tool in
  // the document's history, and find nothing once it is gone.
  std::shared_ptr<PVCombinedTransformTool*> undoHandle_;
};
