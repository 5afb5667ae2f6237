#pragma once
// Tool 31, the pen: builds a Bézier path point by point. A segment is a
// line (one press) or a curve (three presses: first handle, second handle,
// end point), its kind read from the path tools' options before each
// segment; every press can be dragged to place its point. While the path is
// built each placed point is a step of the document's undo history, so
// single points and handles can be undone and redone; the vertices and
// handles already placed, and the pending handles, can be grabbed and moved
// (each move one more step). When the path is finished its building steps
// leave the history and the path becomes one "Create Path" step.
//
// A path is finished by releasing a segment end on the first point in
// closed mode, by clicking an end vertex, by dragging one end vertex onto
// the other in closed mode, by choosing another tool, and early, before a
// save, export or print and before the creation layer becomes hidden or
// locked.
//
// The path in progress is drawn over a cached image of the window: the
// canvas itself is redrawn only when something else changed it (undo, zoom,
// scroll, layout, selection or design changes), and then the cache is
// taken again.

#include "tools/creation/PVCreationTool.h"
#include "tools/pen/PVPenDrawingRecord.h"

#include "geometry/PathHitTesting.h"

#include "platform/color/Color.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/values/BezierPath.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class GraphicsContext;
class UndoManager;
}  // namespace platform
namespace platform::gui {
struct DrawnArea;
class Window;
}  // namespace platform::gui
class PVPathGraphic;
class PVUndoer;

class PVBezierPathTool : public PVCreationTool {
public:
  // What the next press, drag or release does.
  enum State : std::int32_t {
    NoPath = 0,               // the next press starts a path
    PlacingFirstHandle = 1,   // a curve's first handle (C0)
    PlacingSecondHandle = 2,  // its second handle (C1)
    PlacingCurveEnd = 3,      // its end: the curve joins the path at the press
    PlacingLineEnd = 4,       // a line's end: the line joins the path at the press
    SegmentDone = 5,          // the next press reads the segment kind
    PlacingFirstPoint = 6,    // the first point is pressed; dragging moves it
    // Edits, from press to release; the state they interrupted comes back.
    MovingVertex = 7,
    MovingFirstHandle = 8,   // point 0 of a curve of the path
    MovingSecondHandle = 9,  // point 1 of a curve of the path
    MovingPendingFirstHandle = 10,
    MovingPendingSecondHandle = 11,
  };

  // Lengths in screen pixels.
  static constexpr double kCloseTolerancePixels = 10;
  static constexpr double kPendingHandleHitPixels = 2.5;
  static constexpr double kPathPointHitPixels = 5;
  static constexpr double kControlPointPixels = 4;

  PVBezierPathTool();
  ~PVBezierPathTool() override;

  bool isPathTool() const override { return true; }

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  // Commits (or, too short, discards) the path in progress; none of its
  // building steps stays in the history.
  void endTool() override;
  void resumeTool() override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void mouseMoved(_ToolEngineEvent& event) override;

  // --- The path in progress ----------------------------------------------------------------
  State toolState() const { return state_; }
  // How many pending handles are shown: 0, C0 alone (1), C0 and C1 (2).
  std::int64_t drawCurrentInteriorCP() const { return drawCurrentInteriorCP_; }
  const std::optional<platform::BezierPath>& currentPath() const { return currentPath_; }
  platform::Point interiorCP0() const { return controlPoints_[0]; }
  platform::Point interiorCP1() const { return controlPoints_[1]; }
  platform::Point firstPoint() const { return firstPoint_; }
  platform::Point previousSegmentEnd() const { return previousSegmentEnd_; }
  // The closing tolerance in view units: 10 screen pixels.
  double closeTol() const { return closeTol_; }

  // Finishes the path: commits it as one "Create Path" step, or discards it
  // when it is only its first point; its building steps leave the history
  // and the document's change count takes them back.
  void createGraphicObject();
  // Before a save, export or print, and before the creation layer becomes
  // unwriteable: the path is finished; a save then holds it, so the
  // document does not count its step again.
  // `save` says that a save, export or print asked.
  void earlyEndObjectCreation(bool save = true);
  // Draws the path, its points, the pending handles and the closing marker
  // over the window's cached image of the canvas.
  void drawCurveAndControlPointsInOwner();
  // The canvas was redrawn or has to be: redraws it under the path (shown
  // on the overlay meanwhile), caches it again and draws the path over it.
  void refeshCacheAndRedrawCurveAndControlPoints();

  // --- Replays of the building and edit steps -----------------------------------------------
  // An index that is no element of the path (or not of the kind a setter
  // needs) does nothing.
  void setPath(const std::optional<platform::BezierPath>& path);
  void createInteriorCP0(platform::Point p, bool undoing);
  void createInteriorCP1(platform::Point p, bool undoing);
  void setCP0AtIndex(std::int64_t index, platform::Point p);
  void setCP1AtIndex(std::int64_t index, platform::Point p);
  void setEndPointAtIndex(std::int64_t index, platform::Point p);
  void setFirstPoint(platform::Point p);
  void setPreviousSegmentEnd(platform::Point p);
  void setInteriorCP0(platform::Point p);
  void setInteriorCP1(platform::Point p);
  // Moves the grabbed vertex to `target` with its handles (and the pending
  // C0 when it hangs on the vertex); without `shouldSnap` the vertex keeps
  // the offset from the pointer it had when grabbed.
  void moveEndControlPointTo(platform::Point target, bool shouldSnap);

private:
  using Replay = std::function<void(PVBezierPathTool&)>;

  // --- Building (PVBezierPathTool.cpp) ---
  void observeRedrawsAndEarlyEnds();
  void takeAttributes(const _ToolEngineEvent& event);
  void pressByState(platform::Point p);
  void startPath(platform::Point p);
  void appendCurve(platform::Point p);
  void linePress(platform::Point p);
  void curveStart(platform::Point p);
  void dragByState(const _ToolEngineEvent& event);
  void releaseByState(const _ToolEngineEvent& event);
  void releaseSegmentEnd(platform::Point snapped);
  void closePathOntoFirstPoint();
  void finishPath();
  std::shared_ptr<PVPathGraphic> makeGraphic();
  // Takes the building steps out of the history; answers how many of them
  // the document had counted, for the caller to take back.
  std::int64_t dropBuildingSteps();
  void takeBackCountedSteps(std::int64_t n);
  void resetDragConstraint(platform::Point origin);
  void applyLineAttributes(platform::BezierPath& path) const;
  void smoothClosingJoin(platform::Point vertex);
  void grab(State editState);
  void setCursor(const _ToolEngineEvent& event, const platform::gui::Cursor& defaultCursor);

  // --- Drawing ---
  // `area`: the part of the canvas a clipped redraw repaints; the marks
  // far from it are left out. Without, everything is drawn.
  void drawPathInProgress(platform::GraphicsContext& context, const std::optional<platform::Rect>& area = {});
  PVPenDrawingRecord::Drawing describeDrawing() const;
  PVPenDrawingRecord::Style drawingStyle() const;
  // The rows of the canvas a repaint takes, on whole device pixels, in the
  // canvas's coordinates and in the window's; nothing when none is seen.
  struct RepaintArea {
    platform::Rect inView;
    platform::Rect inWindow;
  };
  std::optional<RepaintArea> repaintArea(const PVPenDrawingRecord::Repaint& rows) const;
  // Whether anything else drew over the canvas since the pen last drew.
  bool othersDrewOverCanvas(platform::gui::Window& window);
  void drawCurveAndControlPointsInOverlay();
  void clearOverlay();

  // --- Undo entries ---
  // Opens a step of the history: counts it for the change count the
  // document takes back when the path is finished.
  void beginStep(const char* actionName);
  void record(Replay undo, Replay redo);
  std::function<void()> onThisTool(Replay replay);

  // --- Edits (PVBezierPathToolEdits.cpp) ---
  bool hitTest(platform::Point p);
  void dragEdit(const _ToolEngineEvent& event);
  void releaseEdit(const _ToolEngineEvent& event);
  void releaseVertex(const _ToolEngineEvent& event);
  bool closeByVertexRelease();
  void completeVertexMove(platform::Point snapped);
  void releaseHandle();
  void releasePendingHandle();
  void turnOppositeHandle(platform::Point handleAtPress, platform::Point handleNow, platform::Point vertex,
                          platform::Point oppositeAtPress, const std::function<void(platform::Point)>& place);

  // --- Path access ---
  bool isCurveAt(std::int64_t index) const;
  bool lastSegmentIsCurve() const;
  platform::Point pointOf(std::int64_t index, int n) const;
  void setPointOf(std::int64_t index, int n, platform::Point p);
  platform::Point endPointOf(std::int64_t index) const;
  void setEndPointOf(std::int64_t index, platform::Point p);
  bool smoothJoinApplies() const;
  void mirrorPreviousHandle();
  double pixels(double n) const;
  bool withinHalfCloseTol(platform::Point p, platform::Point of) const;

  State state_ = NoPath;
  State pushedToolState_ = NoPath;
  std::optional<platform::BezierPath> currentPath_;
  platform::Point firstPoint_;
  platform::Point previousSegmentEnd_;
  std::int64_t previousSegment_ = 0;
  std::int64_t currentSegmentType_ = 0;
  std::array<platform::Point, 3> controlPoints_{};
  std::int64_t drawCurrentInteriorCP_ = 0;
  platform::Point previousInteriorCP0_;
  platform::Point previousInteriorCP1_;
  double otherCPDistance_ = 0;
  // The curve being placed mirrors the previous curve's second handle.
  bool smoothJoinActive_ = false;
  // Set while the pen itself redraws the canvas or commits: the design
  // change it causes needs no redraw of its own.
  bool redrawsHeld_ = false;
  platform::Point mouseDownUnconstrained_;
  platform::Point currentConstrained_;
  double closeTol_ = kCloseTolerancePixels;
  bool drawInitialPointClosureMarker_ = false;
  bool drawFinalPointClosureMarker_ = false;
  // What the window shows of the path in progress, and what others drew
  // into the window since.
  PVPenDrawingRecord drawn_;
  std::shared_ptr<platform::gui::DrawnArea> drawnByOthers_;
  const platform::gui::Window* watchedWindow_ = nullptr;

  // What an edit found at its press: its undo values.
  platform::Point mouseDownVertexPoint_;
  bool dragOccurred_ = false;
  BezierVertexInfo vertexInfo_;
  BezierInteriorCPInfo cpInfo_;
  bool keepJoinAngleOnEdit_ = false;
  platform::Point firstPointAtPress_;
  std::array<platform::Point, 2> pendingAtPress_{};

  // The attributes of the last press.
  bool isClosed_ = false;
  bool isFilled_ = false;
  bool isStroked_ = true;
  std::optional<platform::Color> strokeColor_;
  std::optional<platform::Color> fillColor_;
  std::uint64_t lineCapStyle_ = 0;
  std::uint64_t lineJoinStyle_ = 0;
  double maxLineWidth_ = 1;
  bool hasShadow_ = false;

  platform::Color closurePointColor_ = platform::Color::black();
  platform::Color tmpGraphicsColor_ = platform::Color::black();
  platform::UndoManager* undoManager_ = nullptr;
  std::unique_ptr<PVUndoer> localUndoer_;
  // Building steps of this path now done in the history, each counted by
  // the document once; taken back when the path is finished.
  std::int64_t stepsCounted_ = 0;
  // Replays reach this tool only while it lives.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<platform::ObserverToken> observers_;
};
