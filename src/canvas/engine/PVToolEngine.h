#pragma once
// Turns the mouse, tablet and key events of one document's canvas into
// calls on the current tool. It sits in the canvas's responder chain right
// after the canvas; what it leaves alone travels on to the command
// responder.
//
// It owns the current tool, at most one tool pushed over it (the space bar
// pushes the drag-scroll tool, Command and the right button the
// move-and-pick tool, commands the pick tool), the lock that forbids tool
// switching from mouse-down to mouse-up, the one event record it fills for
// every event by running the snapping chain (Shift constraint, grid, path,
// interesting points), the picker used by path snapping, the alignment
// guides and the readout beside the pointer.
//
// Tool switching: at most one tool is pushed. Pushes are refused while the
// mouse is down or a tool is pushed; a tool set while one is pushed takes
// effect at the pop; pops asked for while the mouse is down happen at the
// mouse-up. A tool type without a tool in the registry (or above 34) is
// ignored: the current tool stays.
//
// In tablet-and-trackball mode only the pen reaches the tools: a mouse click
// zooms in, a right click zooms out, and mouse or trackball motion scrolls.

#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/engine/PVAlignmentGuidesEngine.h"
#include "canvas/interfaces/PVCanvasToolEngine.h"
#include "canvas/engine/PVGraphicPicker.h"
#include "canvas/engine/PVGraphicPickerPick.h"
#include "canvas/engine/PVTool.h"
#include "canvas/engine/PVToolEngineEvent.h"

#include "geometry/InterestingPointGrid.h"

#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PVGraphicView;
class PVInterestingPoint;
class PVReadoutSprite;

// Object: the engine (a `const PVToolEngine*`); user info "type": the new
// tool type, before it begins (std::int64_t).
inline constexpr char PVToolEngineToolWillChange[] = "PVToolEngineToolWillChange";
// After the new tool began; "type": the previous tool type, 0 for none.
inline constexpr const char* PVToolEngineToolDidChange = kPVToolEngineToolDidChange;
inline constexpr char PVToolEngineToolTypeKey[] = "type";
// When the constrain switch changed value.
inline constexpr char PVConstrainDragChanged[] = "PVConstrainDragChanged";
// After every setAlignmentGuides().
inline constexpr const char* PVAlignmentGuidesOnOff = kPVAlignmentGuidesOnOff;
// Object: the owning canvas (as a `const PVActiveCanvas*`); posted after
// each event record while the cursor readout is open, with the numbers
// (double) below.
inline constexpr const char* PVCursorUpdate = kPVCursorUpdate;
// Posted by the cursor readout palette as it opens and closes.
inline constexpr const char* PVBeginCursorReadout = kPVBeginCursorReadout;
inline constexpr const char* PVEndCursorReadout = kPVEndCursorReadout;
// Posted by the application after the tablet-and-trackball command ran.
inline constexpr char PVTabletAndTrackballFlagChangedName[] = "PVTabletAndTrackballFlagChanged";

class PVToolEngine : public PVCanvasToolEngine {
public:
  static constexpr std::uint64_t kDragScrollTool = 1;
  static constexpr std::uint64_t kNetPickTool = 7;
  static constexpr std::uint64_t kTextTool = 21;
  // The pause of each half of a flash.
  static constexpr double kFlashPauseSeconds = 0.25;

  explicit PVToolEngine(platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());
  // Ends the current tool and the one under it, once each.
  ~PVToolEngine() override;

  // --- The owning canvas ------------------------------------------------------------
  void setOwningView(PVGraphicView* view) override;
  PVActiveToolEngine* activeToolEngine() override { return &paletteView_; }
  PVGraphicView* owningView() const { return owningView_; }
  const PVToolOwnerInfo& ownerInfo() const { return ownerInfo_; }

  // --- Tools --------------------------------------------------------------------------
  bool hasCurrentTool() const override { return currentTool_ != nullptr; }
  PVTool* currentTool() const override { return currentTool_.get(); }
  // 0 without a tool.
  std::uint64_t currentToolType() const;
  std::optional<platform::gui::Cursor> currentToolCursor() const override;
  void setTool(std::uint64_t toolType) override { setTool(toolType, nullptr, {}); }
  void setTool(std::uint64_t toolType, PVToolDataPtr data, PVToolSelector selector = {});
  // For delayed performs, which carry numbers; a number that is no tool
  // type is ignored.
  void setToolAsNSNumber(double number);
  void pushTool(std::uint64_t toolType, PVToolDataPtr data = nullptr, PVToolSelector selector = {}) override;
  void popTool() override;
  bool canPushTool() const { return !toolLocked_ && !toolPushed_; }
  void lockTool() { toolLocked_ = true; }
  void unlockTool() override { toolLocked_ = false; }
  bool toolLocked() const { return toolLocked_; }
  bool toolPushed() const { return toolPushed_; }
  void setToolNeedsDelayedPop() { toolNeedsDelayedPop_ = true; }
  // The tool type of each one-key shortcut ("+" and "=" both 30).
  static const std::map<std::string, std::uint64_t>& toolKeyboardShortcuts();

  // --- Switches -------------------------------------------------------------------------
  // Off: every second tablet drag is dropped.
  void setCoalescingMouseEvents(bool on) override { coalescingMouseEvents_ = on; }
  bool coalescingMouseEvents() const { return coalescingMouseEvents_; }
  bool snapToPoint() const override { return snapToPoint_; }
  void setSnapToPoint(bool on) override;
  bool snapToPath() const override { return snapToPath_; }
  void setSnapToPath(bool on) override { snapToPath_ = on; }
  bool anySnappingOn() const override;
  bool alignmentGuides() const override { return alignmentGuides_; }
  void setAlignmentGuides(bool on) override;
  PVAlignmentGuidesEngine* alignmentGuidesEngine() const override { return guides_.get(); }
  // The document window's switch: while Shift is held only the value
  // Shift's release restores changes.
  void setConstrainDrag(bool on);
  bool constrainDrag() const { return constrainDrag_; }
  bool tabletAndTrackball() const { return tabletAndTrackball_; }
  bool cursorReadoutActive() const { return cursorReadoutActive_; }

  // --- Events ---------------------------------------------------------------------------
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;
  void mouseMoved(platform::gui::Event& e) override;
  void rightMouseDown(platform::gui::Event& e) override;
  void rightMouseUp(platform::gui::Event& e) override;
  void scrollWheel(platform::gui::Event& e) override;
  void keyDown(platform::gui::Event& e) override;
  void keyUp(platform::gui::Event& e) override;
  void flagsChanged(platform::gui::Event& e) override;
  // The one-key tool shortcuts; false for a key that is none (it travels
  // on).
  bool performNonCommandKeyEquivalent(const platform::gui::Event& e);

  // --- The event record and snapping ------------------------------------------------------
  // Fills the record from `e`, running the snapping chain.
  void setToolEngineEvent(const platform::gui::Event& e);
  const _ToolEngineEvent& toolEngineEvent() const { return event_; }
  void resetDragConstrainStartPoint(platform::Point point) override { dragConstrainStartPoint_ = point; }
  platform::Point dragConstrainStartPoint() const { return dragConstrainStartPoint_; }
  static platform::Point projectPointOnDragConstrainLine(platform::Point point, platform::Point lineEnd0,
                                                         platform::Point lineEnd1);
  // Collects the snap points of the visible layers in the view's bounds,
  // while point snapping is on.
  void resetInterestingPoints() override;
  void addInterestingPoint(platform::Point point) override;
  // The snap points, collected first if a design change left them stale.
  const std::vector<std::shared_ptr<PVInterestingPoint>>& interestingPoints();
  void resetGuideRects() override;
  platform::Point lastMouseDownViewPoint() const { return lastMouseDownViewPoint_; }
  platform::Point mouseDragDelta() const { return mouseDragDelta_; }

  // --- Drawing aids ---------------------------------------------------------------------------
  void updateCursorMagnifier();
  void updateRulers();
  void setLastRulerPoint(platform::Point point) override { lastRulerPoint_ = point; }
  platform::Point lastRulerPoint() const { return lastRulerPoint_; }
  // Draws the graphic (its outermost instancing owner) in the other look,
  // then in its own, over the canvas, each for a pause; then puts the
  // overlay back as it was. Blocks the main thread for the pauses.
  void flashGraphic(PVGraphic* graphic) override;
  // The pause of each half (tests make it 0).
  static void setFlashPauseSeconds(double seconds);

  // --- Readout ------------------------------------------------------------------------------------
  void showReadoutSprite() override;
  void hideReadoutSprite() override;
  void readoutSpriteSetText(const std::string& text) override;
  void readoutSpriteSetLocation(platform::Point point) override;
  void readoutSpriteSetBackgroundColor(const platform::Color& color) override;
  // Made for the owning view's window on first use; none without one.
  PVReadoutSprite* readoutSprite();
  bool readoutSpriteVisible() const { return readoutSpriteVisible_; }

private:
  // What the palettes and the application's keys ask of the engine, in
  // their terms (signed tool types, a mutable key event).
  class PaletteView : public PVActiveToolEngine {
  public:
    explicit PaletteView(PVToolEngine& engine) : engine_(engine) {}
    std::int64_t currentToolType() const override;
    void setTool(std::int64_t type) override;
    bool currentToolIsBrushTool() const override;
    bool currentToolIsPathTool() const override;
    bool toolLocked() const override { return engine_.toolLocked(); }
    const void* notificationSender() const override { return &engine_; }
    void popTool() override { engine_.popTool(); }
    void pushTool(std::uint64_t toolType, PVToolDataPtr data, PVToolSelector selector) override
    {
      engine_.pushTool(toolType, std::move(data), std::move(selector));
    }
    bool performNonCommandKeyEquivalent(platform::gui::Event& e) override
    {
      return engine_.performNonCommandKeyEquivalent(e);
    }

  private:
    PVToolEngine& engine_;
  };

  // Marks a call into the tools: tools retired meanwhile are freed when
  // the outermost one ends.
  class DispatchScope;

  bool isToolType(std::uint64_t toolType) const;
  void setToolNow(std::uint64_t toolType, PVToolDataPtr data, PVToolSelector selector);
  void retire(std::unique_ptr<PVTool> tool);
  void forgetClosedView();
  void showToolCursor();
  void showCursor(const platform::gui::Cursor& cursor);
  // The current tool is a creation tool and its layer takes no graphics.
  bool creationLayerRefusesTool() const;
  bool currentToolIs(std::uint64_t toolType) const { return currentToolType() == toolType; }
  void popOrDelay();
  void beginFlushHold();
  void endFlushHold();
  // Scrolls by the event's deltas in window pixels, times `factor`.
  void scrollByEventDeltas(const platform::gui::Event& e, double factor = 1);
  void setConstrainDragValue(bool on);
  void postToolChange(const char* name, std::uint64_t toolType);
  void postCursorUpdate();
  bool constraintEligible(platform::gui::EventType type) const;
  void applyDragConstraint(platform::gui::EventType type, double onePixel);
  void snapToGridStep(bool eligible);
  void snapToPathStep(bool eligible, double onePixel);
  void snapToInterestingPointStep(bool eligible);
  // The first interesting point whose square holds `at`, or
  // InterestingPointGrid::kNone.
  std::size_t firstInterestingPointHolding(platform::Point at);
  void collectStaleInterestingPoints();

  platform::NotificationCenter& center_;
  platform::Point lastRulerPoint_{-1, -1};
  platform::Point lastMouseDownViewPoint_;
  platform::Point mouseDragDelta_;
  platform::Point dragConstrainStartPoint_;
  std::unique_ptr<PVTool> currentTool_;
  std::unique_ptr<PVTool> suspendedTool_;
  // Tools ended while one of their own calls may still be running: freed
  // once the event that ended them is handled.
  std::vector<std::unique_ptr<PVTool>> retiredTools_;
  int dispatchDepth_ = 0;
  QPointer<PVGraphicView> owningView_;
  bool toolLocked_ = false;
  bool toolPushed_ = false;
  PaletteView paletteView_{*this};
  bool toolNeedsDelayedPop_ = false;
  std::uint64_t toolForDelayedSet_ = 0;
  PVToolDataPtr dataForDelayedSet_;
  PVToolSelector selectorForDelayedSet_;
  bool lastWasTablet_ = false;
  bool tabletAndTrackball_ = false;
  bool snapToPoint_ = false;
  bool snapToPath_ = false;
  bool constrainDrag_ = false;
  bool savedConstrainDrag_ = false;
  std::int64_t dragConstrainAngleMultiple_ = 0;
  bool constrainedDragFirstDrag_ = false;
  bool constrainDragOnAtMouseDown_ = false;
  bool alignmentGuides_ = false;
  bool savedAddSelectMode_ = false;
  // Shift switched add-select mode on; its release gives back the saved value.
  bool shiftHoldsAddSelectMode_ = false;
  bool cursorReadoutActive_ = false;
  bool coalescingMouseEvents_ = true;
  bool skipThisDragEvent_ = false;
  bool shiftKeyDown_ = false;
  std::uint32_t lastModifierFlags_ = 0;
  std::unique_ptr<PVGraphicPicker> graphicPicker_;
  PVGraphicPickerPick pick_;
  PVToolOwnerInfo ownerInfo_;
  std::vector<std::shared_ptr<PVInterestingPoint>> interestingPoints_;
  // Filed from interestingPoints_ on the first snap after they changed.
  InterestingPointGrid interestingPointGrid_;
  bool interestingPointGridFiled_ = false;
  // Set by a design change; the next snap collects the points again.
  bool interestingPointsStale_ = false;
  std::unique_ptr<PVAlignmentGuidesEngine> guides_;
  std::unique_ptr<PVReadoutSprite> readoutSprite_;
  const platform::gui::Window* readoutWindow_ = nullptr;
  bool readoutSpriteVisible_ = false;
  _ToolEngineEvent event_;
  platform::ObserverToken tabletObserver_;
  platform::ObserverToken beginReadoutObserver_;
  platform::ObserverToken endReadoutObserver_;

};
