#pragma once
// Tool 34: edits the gradient fill of the selected closed paths on the
// canvas. The tool holds one gradient of its own (plain colours), shows it
// on every working graphic and draws its handles on the overlay: the line
// from start to end, the start point, a handle per stop and a mix point
// between neighbouring stops. The start handle moves the whole gradient,
// the end handle its length and direction; a stop slides along the line
// and is removed when dragged far from it; a click on the line adds a stop;
// a mix point moves where two colours mix equally. The option panel's
// angle, type and stop colours and colours dropped on the canvas edit the
// same gradient.
//
// Every finished change is one step of the document's history that gives
// back the tool's gradient and the graphics' fills together. The entries
// that restore the tool's own gradient are recorded through an undoer of
// the tool's and taken out when the tool ends, so the history keeps only
// the fills.

#include "canvas/engine/PVTool.h"
#include "tools/creation/PVRubberBand.h"
#include "tools/gradient/GradientHandleGeometry.h"
#include "tools/gradient/PVGradientToolNotifications.h"

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/NotificationQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {
class GraphicsContext;
class UndoManager;
}  // namespace platform
class PVDamageArea;
class PVGradientColor;
class PVGradientFill;
class PVGraphic;
class PVGraphicView;
class PVUndoer;

class PVGradientTool : public PVTool {
public:
  enum ToolState : std::int32_t {
    Idle = 0,
    DraggingStart = 1,
    DraggingEnd = 2,
    DraggingStop = 3,
    DraggingMixPoint = 4,
  };

  PVGradientTool();
  ~PVGradientTool() override;

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  // Handles are not drawn and redraw requests wait while another tool is
  // pushed over this one.
  void suspendTool() override;
  void resumeTool() override;

  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void mouseMoved(_ToolEngineEvent& event) override;

  // --- Colour drops ----------------------------------------------------------------
  // Colours only: a colour previews on the stop under the pointer or as a
  // new stop near the line, and a drop makes it one step.
  bool toolIsDragDestination() const override { return true; }
  std::vector<std::string> pboardTypesForTool() const override;
  platform::gui::DragOperation toolDraggingEntered(platform::gui::DraggingInfo& info) override;
  void toolDraggingExited(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation toolDraggingUpdated(platform::gui::DraggingInfo& info) override;
  bool toolPerformDragOperation(platform::gui::DraggingInfo& info) override;

  // --- The gradient ----------------------------------------------------------------------
  const std::shared_ptr<PVGradientFill>& gradientFill() const { return gradientFill_; }
  // Takes the gradient in plain colours and hands it to the tool context,
  // where the option panel reads it.
  void setGradientFill(std::shared_ptr<PVGradientFill> fill);
  void setIgnoresDesignChangedNotifications(bool ignore) { ignoresDesignChangedNotifications_ = ignore; }
  bool ignoresDesignChangedNotifications() const { return ignoresDesignChangedNotifications_; }

  // Adds a stop at t with the colour its neighbours give there, as the
  // step "New Gradient Fill Color".
  std::shared_ptr<PVGradientColor> addNewColorAtT(double t);
  // A stop of `components` (document colour space, alpha last) at t, as
  // the step "New Gradient Fill Color"; none when they make no colour.
  std::shared_ptr<PVGradientColor> undoableAddNewGradientColorAtTValue(double t, std::span<const double> components);
  // As the step "Remove Gradient Fill Color"; its undo puts the same stop back.
  void removeGradientColor(const std::shared_ptr<PVGradientColor>& stop);
  // The line test in canvas units: the clamped t of a point near the line.
  std::optional<double> closeToGradientLineForPoint(platform::Point p) const;
  // The first stop whose handle box holds `p`; −1 for none.
  std::int64_t isPointInColorHandle(platform::Point p) const;
  // PVGradientFillChanged with the canvas as object.
  void postChangeNotification();

  // Gives the tool's gradient to every working graphic but `skipped`, as
  // one "Set Gradient Fill" group on the canvas's undoer.
  void commitChangeToSelectedGraphicsSkipping(const PVGraphic* skipped);

  // --- Temporary graphics --------------------------------------------------------------
  void setUpTmpGraphics();
  void drawTmpGraphics();
  void cleanUpTmpGraphics();

  // --- What the tests read ----------------------------------------------------------------
  ToolState toolState() const { return toolState_; }
  const std::vector<std::shared_ptr<PVGraphic>>& workingList() const { return workingList_; }
  bool drawsWarningMarker() const { return drawWarningMarker_; }
  std::int64_t expandIndex() const { return expandIndex_; }
  bool drawsNewColorMarker() const { return drawDDNewColorMarker_; }
  double newColorMarkerTValue() const { return ddNewColorMarkerTValue_; }
  const std::shared_ptr<PVGradientColor>& draggingColor() const { return draggingColor_; }

private:
  // --- Set-up (PVGradientTool.cpp) ---
  void observeNotifications();
  void buildWorkingList();
  const PVGraphic* chooseGradient();
  void recordStartStep(const PVGraphic* chosen);
  bool isEligible(const PVGraphic& graphic) const;

  // --- Gestures ---
  void pressHandle(const gradient_handles::HandleHit& hit);
  void pressLine(double t);
  void dragStart(const _ToolEngineEvent& event);
  void dragEnd(const _ToolEngineEvent& event);
  void dragStop(const _ToolEngineEvent& event);
  void dragMixPoint(const _ToolEngineEvent& event);
  void showSnapFeedback(const _ToolEngineEvent& event);
  void setFinalStartPoint(const _ToolEngineEvent& event);
  void setFinalEndPoint(const _ToolEngineEvent& event);
  void setFinalTValue();
  void setFinalEqualMixFraction();

  // --- Undo ---
  // Bracket one step of the tool. Without working graphics no step is
  // opened: it would change only the tool's own gradient, yet count as a
  // change of the document.
  void beginLocalUndoWithActionName(const std::string& name);
  void endLocalUndoWithActionName(const std::string& name);
  // An entry of the open step; nothing when none is open.
  void recordInLocalStep(std::function<void()> undo, std::function<void()> redo);
  // An entry of the tool's undoer whose halves reach the tool only while
  // it lives.
  // An operation on `fill` that sets its end, then its start when given.
  static std::function<void()> setEndsOn(const std::shared_ptr<PVGradientFill>& fill,
                                         std::optional<platform::Point> start, platform::Point end);
  void recordOnTool(std::function<void(PVGradientTool&)> undo, std::function<void(PVGradientTool&)> redo);
  void commitChangeToGraphic(const std::shared_ptr<PVGraphic>& graphic, PVDamageArea& area);
  void designChanged();
  void selectionChanged();
  void redrawTmpGraphics();

  // --- Option panel (PVGradientToolPanel.cpp) ---
  void gradientAngleChanged(const platform::Notification& notification);
  void gradientAngleFinishedChanging();
  void gradientTypeChanged(const platform::Notification& notification);
  void gradientColorChanged(const platform::Notification& notification);
  void gradientColorFinishedChanging();
  std::optional<platform::Color> inDocumentSpace(const platform::Color& color) const;
  std::optional<platform::Color> draggedColor(const platform::gui::DraggingInfo& info) const;
  platform::Point dragPoint(const platform::gui::DraggingInfo& info) const;
  void restoreGradientSavedForDrag();

  // --- Drawing (PVGradientToolDrawing.cpp) ---
  void drawWorkingGraphics(platform::GraphicsContext& context);
  void drawHandles(platform::GraphicsContext& context);
  void clearOverlay();
  void flushOverlay();

  // --- Helpers ---
  gradient_handles::GradientLine line() const;
  std::vector<gradient_handles::StopHandle> stopHandles() const;
  void cacheEnds();
  double pixel() const;
  double recipMagnification() const;
  PVGraphicView* canvas() const;
  platform::Rect overlayBounds() const;

  std::vector<std::shared_ptr<PVGraphic>> workingList_;
  platform::Color tmpGraphicsColor_ = platform::Color::black();
  std::shared_ptr<PVGradientFill> gradientFill_;
  std::shared_ptr<PVGradientFill> gradientFillSavedForDD_;
  ToolState toolState_ = Idle;
  std::shared_ptr<PVGradientColor> draggingColor_;
  platform::Point startPoint_;
  platform::Point endPoint_;
  platform::Point startEndDelta_;
  platform::Point mouseDownStartPoint_;
  platform::Point mouseDownEndPoint_;
  double bandUpperT_ = 1;
  double bandLowerT_ = 0;
  double mouseDownTValue_ = 0;
  double mouseDownEqualMixFraction_ = 0.5;
  bool drawWarningMarker_ = false;
  platform::Point warningMarkerPoint_;
  std::unique_ptr<PVUndoer> localUndoer_;
  std::unique_ptr<platform::NotificationQueue> notificationQueue_;
  // A run of stop colours from the panel.
  std::optional<platform::Color> savedOldColor_;
  std::optional<platform::Color> savedNewColor_;
  std::int64_t savedColorIndex_ = -1;
  // A run of angle changes from the panel.
  std::optional<platform::Point> savedOldEndPoint_;
  std::optional<platform::Point> savedNewEndPoint_;
  std::optional<platform::Point> savedOldStartPoint_;
  std::optional<platform::Point> savedNewStartPoint_;
  bool isSuspended_ = false;
  std::int64_t expandIndex_ = -1;
  bool drawDDNewColorMarker_ = false;
  double ddNewColorMarkerTValue_ = 0;
  platform::ColorSpacePtr documentColorSpace_;
  std::int64_t numComponents_ = 4;
  platform::UndoManager* undoManager_ = nullptr;
  bool ignoresDesignChangedNotifications_ = false;
  bool localStepOpen_ = false;
  PVRubberBand windowCache_;
  std::vector<platform::ObserverToken> observers_;
  // Undo entries reach this tool only while it lives.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
