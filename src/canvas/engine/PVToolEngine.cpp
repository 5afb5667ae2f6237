/*
 * Turns canvas input into calls on one current tool and keeps the state that outlives a tool, such
 * as the view, the snapping switches and the drag constraint. A mouse event first becomes the
 * shared record event_, where the constraint and the grid, path and point snaps refine the
 * position in turn; the tool then receives that record. A tool can be pushed over the current one,
 * which is suspended until the pop, and a change of tool requested meanwhile waits for that pop. A
 * press locks the tool until the release, and popOrDelay() respects the lock.
 */
#include "canvas/engine/PVToolEngine.h"

#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/interfaces/PVCursorMagnifierSink.h"
#include "canvas/interfaces/PVCursorReadoutVisibility.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVGraphicScrollView.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVOverlayWindow.h"
#include "canvas/view/PVReadoutSprite.h"
#include "canvas/view/PVRulerView.h"
#include "canvas/engine/PVToolRegistry.h"
#include "canvas/engine/ToolEventSnapping.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGrid.h"
#include "model/PVToolContext.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/PVInterestingPoint.h"
#include "geometry/PathHitTesting.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/windows/Window.h"
#include "platform/values/Utf8.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using platform::Point;
using platform::Rect;
using platform::gui::Event;
using platform::gui::EventType;

namespace {

constexpr std::uint64_t kMoveAndPickTool = PVCanvasToolEngine::kMoveAndPickTool;
// Trackball clicks zoom by these factors.
constexpr double kTrackballZoomIn = 1.25;
// The two factors cancel, since 1.25 times 0.8 is 1.
constexpr double kTrackballZoomOut = 0.8;
// A run of trackball scroll steps is undone as one step.
constexpr unsigned kCoalescedScrollUndo = 2;
// Snap squares and the magnifier's square, in screen pixels.
constexpr double kInterestingPointPixels = 10;
constexpr double kMagnifierPixels = 5;
// Path snapping asks the path for a point within this many units of an end.
constexpr double kPathSnapEndEpsilon = 1.0;

// One value for the whole process, so setting it through one engine changes the pause of the
// others too.
double flashPause = PVToolEngine::kFlashPauseSeconds;

bool isBrushToolType(std::uint64_t type)
{
  return type == 9 || type == 24 || type == 25 || type == 26;
}

bool isPathToolType(std::uint64_t type)
{
  return type >= 28 && type <= 33;
}

// The brush type a brush tool paints.
std::uint64_t brushTypeForTool(std::uint64_t toolType)
{
  // The caller asks isBrushToolType() first, so the default is reached by tool 26 alone and gives
  // brush type 4.
  switch (toolType) {
  case 9:
    return 1;
  case 24:
    return 2;
  case 25:
    return 3;
  default:
    return 4;
  }
}

// The first character of a key's text; 0 for none.
char32_t firstCharacter(const std::string& utf8)
{
  const std::u16string text = platform::utf8ToUtf16(utf8);
  return text.empty() ? 0 : text.front();
}

Point difference(Point a, Point b)
{
  return Point{a.x - b.x, a.y - b.y};
}

void setMouseCursorAssociated(bool associated)
{
  if (platform::gui::Application* app = platform::gui::Application::shared())
    app->setMouseCursorAssociated(associated);
}

}  // namespace

// Marks a stretch in which a tool's method may be running. Scopes nest: a mouse-up raises the
// depth to 1, a pop made by the tool itself raises it to 2, and the popped tool stays in
// retiredTools_ until the depth is back at 0. Without this the tool would be destroyed while its
// own method was still on the stack.
class PVToolEngine::DispatchScope {
public:
  explicit DispatchScope(PVToolEngine& engine) : engine_(engine) { ++engine_.dispatchDepth_; }
  ~DispatchScope()
  {
    if (--engine_.dispatchDepth_ == 0)
      engine_.retiredTools_.clear();
  }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

private:
  PVToolEngine& engine_;
};

// --- Construction and owner ------------------------------------------------------------------

PVToolEngine::PVToolEngine(platform::NotificationCenter& center)
    : center_(center), guides_(std::make_unique<PVAlignmentGuidesEngine>())
{
  // Read here because the observers below report later changes, not the present state.
  tabletAndTrackball_ = PVSettingsHub::shared().tabletAndTrackball();
  cursorReadoutActive_ = PVCursorReadoutVisibility::isVisible();
  interestingPoints_.reserve(10);
  tabletObserver_ = center_.addObserver(PVTabletAndTrackballFlagChangedName, nullptr, [this](const auto&) {
    tabletAndTrackball_ = PVSettingsHub::shared().tabletAndTrackball();
  });
  beginReadoutObserver_ =
      center_.addObserver(PVBeginCursorReadout, nullptr, [this](const auto&) { cursorReadoutActive_ = true; });
  endReadoutObserver_ =
      center_.addObserver(PVEndCursorReadout, nullptr, [this](const auto&) { cursorReadoutActive_ = false; });
}

PVToolEngine::~PVToolEngine()
{
  // A document closed mid-gesture: each tool ends once.
  if (currentTool_)
    currentTool_->endTool();
  // A suspended tool was begun as well, so it is owed its own end. Tools in retiredTools_ were
  // ended before they got there.
  if (suspendedTool_)
    suspendedTool_->endTool();
}

// Moves the engine to another view, or to none with null. The owner information is rebuilt before
// the current tool is refreshed, because the refresh ends the tool and begins it again with these
// new values. Passing the present view changes nothing.
void PVToolEngine::setOwningView(PVGraphicView* view)
{
  if (view == owningView_)
    return;
  owningView_ = view;
  graphicPicker_ = view ? std::make_unique<PVGraphicPicker>(*view) : nullptr;
  ownerInfo_.owner = view;
  ownerInfo_.undoer = view ? view->undoer() : nullptr;
  ownerInfo_.selectionList = view ? view->selectionList() : nullptr;
  ownerInfo_.tempGraphicsView =
      view && view->overlayWindow() ? view->overlayWindow()->contentFlippableView() : nullptr;
  if (currentTool_) {
    DispatchScope scope(*this);
    currentTool_->refreshOwnerInfo(ownerInfo_);
  }
  guides_->setOwningView(view);
  const platform::gui::Window* window = view ? view->window() : nullptr;
  // The sprite was made for one window, so another window drops it and readoutSprite() makes a new
  // one when next asked. Clearing the flag lets showReadoutSprite() act again.
  if (window != readoutWindow_) {
    readoutSprite_.reset();
    readoutSpriteVisible_ = false;
    readoutWindow_ = window;
  }
}

// --- Tools --------------------------------------------------------------------------------------

std::uint64_t PVToolEngine::currentToolType() const
{
  return currentTool_ ? currentTool_->toolType() : 0;
}

std::optional<platform::gui::Cursor> PVToolEngine::currentToolCursor() const
{
  if (!currentTool_)
    return std::nullopt;
  return currentTool_->toolCursor();
}

bool PVToolEngine::isToolType(std::uint64_t toolType) const
{
  return PVToolRegistry::hasTool(toolType);
}

// Keys are matched with their case: a small a gives tool 13, a capital A gives 17. The plus and
// equals keys share tool 30.
const std::map<std::string, std::uint64_t>& PVToolEngine::toolKeyboardShortcuts()
{
  static const std::map<std::string, std::uint64_t> shortcuts = {
      {"h", 1},  {"m", 2},  {"z", 3},  {"l", 4},  {"\\", 5}, {"d", 6},  {"q", 7},  {"e", 8},  {"b", 9},
      {"v", 10}, {"n", 12}, {"a", 13}, {"s", 14}, {"i", 15}, {"r", 16}, {"A", 17}, {"L", 18}, {"O", 19},
      {"F", 20}, {"t", 21}, {"w", 22}, {"P", 23}, {"o", 24}, {"j", 25}, {"k", 26}, {"c", 28}, {"x", 29},
      {"+", 30}, {"=", 30}, {"p", 31}, {"-", 32}, {"C", 33}, {"g", 34},
  };
  return shortcuts;
}

void PVToolEngine::retire(std::unique_ptr<PVTool> tool)
{
  // The tool may be the one whose call ended it (the pick tool pops itself
  // in its mouse-up): it is freed once that call has returned.
  if (tool)
    retiredTools_.push_back(std::move(tool));
  if (dispatchDepth_ == 0)
    retiredTools_.clear();
}

void PVToolEngine::showCursor(const platform::gui::Cursor& cursor)
{
  if (owningView_)
    owningView_->setCursor(cursor);
}

void PVToolEngine::showToolCursor()
{
  if (currentTool_)
    showCursor(currentTool_->toolCursor());
}

// The number sent depends on the message: the will-change carries the type about to come, the
// did-change the type that was replaced.
void PVToolEngine::postToolChange(const char* name, std::uint64_t toolType)
{
  center_.post(name, this, {{PVToolEngineToolTypeKey, static_cast<std::int64_t>(toolType)}});
}

// Replaces the current tool at once or, while a tool is pushed, keeps the request for popTool().
// There is one waiting place, so asking for 9 and then 24 during a push leaves 24 to be set. An
// unknown type is ignored and leaves an earlier request waiting.
void PVToolEngine::setTool(std::uint64_t toolType, PVToolDataPtr data, PVToolSelector selector)
{
  if (!isToolType(toolType))
    return;
  if (toolPushed_) {
    toolForDelayedSet_ = toolType;
    dataForDelayedSet_ = std::move(data);
    selectorForDelayedSet_ = std::move(selector);
    return;
  }
  setToolNow(toolType, std::move(data), std::move(selector));
}

void PVToolEngine::setToolAsNSNumber(double number)
{
  // Checked before the cast, because converting a negative, non-finite or too large double to an
  // unsigned integer is undefined. A fraction is cut off, so 9.7 asks for tool 9.
  if (std::isfinite(number) && number >= 0 && number <= PVToolRegistry::kMaxToolType)
    setTool(static_cast<std::uint64_t>(number));
}

// A null owningView_ beside a filled owner entry means the view went away without
// setOwningView(nullptr), which would have emptied that entry.
void PVToolEngine::forgetClosedView()
{
  // Everything in the owner information belongs to the canvas: none of it
  // may reach a tool once the canvas is gone.
  if (!owningView_ && ownerInfo_.owner)
    ownerInfo_ = PVToolOwnerInfo{};
}

// Ends the old tool, makes the new one, announces it, begins it and announces again. It expects
// that no tool is pushed, because it leaves suspendedTool_ alone; setTool() and popTool() see to
// that.
void PVToolEngine::setToolNow(std::uint64_t toolType, PVToolDataPtr data, PVToolSelector selector)
{
  DispatchScope scope(*this);
  forgetClosedView();
  if (owningView_ && owningView_->currentDesign())
    ownerInfo_.changeNotificationObject = owningView_->currentDesign();
  // Taken before the old tool goes, for the did-change message; 0 when there was no tool.
  const std::uint64_t previousType = currentToolType();
  if (currentTool_) {
    currentTool_->endTool();
    retire(std::move(currentTool_));
  }
  currentTool_ = PVToolRegistry::makeTool(toolType);
  postToolChange(PVToolEngineToolWillChange, toolType);
  if (!currentTool_)
    return;
  // Shown before the begin, so a cursor that the tool shows while beginning stays on screen.
  showToolCursor();
  currentTool_->beginToolWithToolContext(owningView_ ? owningView_->toolContext() : nullptr, ownerInfo_,
                                         std::move(data), std::move(selector));
  postToolChange(PVToolEngineToolDidChange, previousType);
}

// Lays a tool over the current one until popTool(). Unlike setToolNow() it posts no tool-change
// message.
void PVToolEngine::pushTool(std::uint64_t toolType, PVToolDataPtr data, PVToolSelector selector)
{
  // A push needs a tool to come back to, so it is refused when there is none.
  if (!isToolType(toolType) || !canPushTool() || !currentTool_)
    return;
  if (toolType == kMoveAndPickTool && currentToolIs(kTextTool))
    return;
  DispatchScope scope(*this);
  forgetClosedView();
  // Made before the current tool is suspended, so a failure leaves everything as it was.
  std::unique_ptr<PVTool> pushed = PVToolRegistry::makeTool(toolType);
  if (!pushed)
    return;
  currentTool_->suspendTool();
  suspendedTool_ = std::move(currentTool_);
  currentTool_ = std::move(pushed);
  // Set before the begin: if the new tool calls setTool() or popTool() while beginning, the engine
  // already treats it as pushed and delays the one or carries out the other.
  toolPushed_ = true;
  currentTool_->beginToolWithToolContext(owningView_ ? owningView_->toolContext() : nullptr, ownerInfo_,
                                         std::move(data), std::move(selector));
  showToolCursor();
}

// Ends the pushed tool, gives the suspended one back and then carries out a waiting setTool(). The
// suspended tool is resumed even if it is replaced a moment later, so its suspension is closed
// before its end.
void PVToolEngine::popTool()
{
  if (!toolPushed_)
    return;
  DispatchScope scope(*this);
  currentTool_->endTool();
  retire(std::move(currentTool_));
  currentTool_ = std::move(suspendedTool_);
  toolPushed_ = false;
  if (currentTool_) {
    currentTool_->resumeTool();
    showToolCursor();
  }
  if (toolForDelayedSet_ != 0) {
    const std::uint64_t type = toolForDelayedSet_;
    // Cleared before setToolNow(), whose tool code may push and pop in turn; a type still set
    // would then be carried out twice.
    toolForDelayedSet_ = 0;
    setToolNow(type, std::move(dataForDelayedSet_), std::move(selectorForDelayedSet_));
    dataForDelayedSet_ = nullptr;
    selectorForDelayedSet_ = {};
  }
}

// Pops for a released key or button. In the middle of a gesture the pop would take the tool away
// between its mouse-down and its mouse-up, so it is noted and mouseUp() carries it out.
void PVToolEngine::popOrDelay()
{
  if (toolLocked_)
    toolNeedsDelayedPop_ = true;
  else
    popTool();
}

// --- Switches -----------------------------------------------------------------------------------------

void PVToolEngine::setSnapToPoint(bool on)
{
  // Stored first, because resetInterestingPoints() does nothing while the switch is off.
  snapToPoint_ = on;
  if (on) {
    resetInterestingPoints();
  } else {
    interestingPoints_.clear();
    interestingPointGridFiled_ = false;
    interestingPointsStale_ = false;
  }
}

bool PVToolEngine::anySnappingOn() const
{
  const PVGrid* grid = owningView_ ? owningView_->grid() : nullptr;
  return snapToPoint_ || snapToPath_ || (grid && grid->snapToGrid());
}

// Posts its message on every call, also when the value stays the same, unlike
// setConstrainDragValue().
void PVToolEngine::setAlignmentGuides(bool on)
{
  alignmentGuides_ = on;
  if (on)
    guides_->resetGuideRects();
  else
    guides_->freeGuideRects();
  center_.post(PVAlignmentGuidesOnOff, this);
}

void PVToolEngine::resetGuideRects()
{
  guides_->resetGuideRects();
}

// Shift holds the constraint on while it is down, so a value set meanwhile goes to
// savedConstrainDrag_ and takes effect at the release. Setting false with Shift held therefore
// leaves the constraint on until then.
void PVToolEngine::setConstrainDrag(bool on)
{
  if (shiftKeyDown_)
    savedConstrainDrag_ = on;
  else
    setConstrainDragValue(on);
}

void PVToolEngine::setConstrainDragValue(bool on)
{
  if (on == constrainDrag_)
    return;
  constrainDrag_ = on;
  center_.post(PVConstrainDragChanged, this);
}

// --- Events --------------------------------------------------------------------------------------------

bool PVToolEngine::creationLayerRefusesTool() const
{
  // Tools that create graphics need a writeable layer to receive them. For them a missing view or
  // layer is a refusal too; other tools pass whatever the layer is.
  if (!currentTool_ || !currentTool_->isCreationTool())
    return false;
  const PVDesignLayer* layer = owningView_ ? owningView_->creationLayer() : nullptr;
  return !layer || !layer->writeable();
}

// Holds back window flushes while a tool draws. Each hold is closed by endFlushHold() as long as
// the view still exists after the tool's call.
void PVToolEngine::beginFlushHold()
{
  if (platform::gui::Window* window = owningView_ ? owningView_->window() : nullptr)
    window->disableFlushWindow();
}

void PVToolEngine::endFlushHold()
{
  platform::gui::Window* window = owningView_ ? owningView_->window() : nullptr;
  if (!window)
    return;
  window->enableFlushWindow();
  if (owningView_->hasRulers())
    updateRulers();
  else
    window->flushWindowIfNeeded();
}

void PVToolEngine::mouseDown(Event& e)
{
  // Restarts the alternation in mouseDragged(), so the first tablet drag after a press gets
  // through.
  skipThisDragEvent_ = false;
  // In trackball mode the left button zooms and the pen alone reaches the tool. The return comes
  // before lockTool() because mouseUp() also leaves early for such events and would not unlock the
  // tool.
  if (tabletAndTrackball_ && !e.isTabletPointerEvent()) {
    if (owningView_)
      owningView_->zoomViewByFactor(kTrackballZoomIn, true);
    return;
  }
  if (!owningView_)
    return;
  DispatchScope scope(*this);
  setToolEngineEvent(e);
  // Locked even if the layer then refuses the tool: wheel scrolling and the space bar stay ignored
  // until the release, as in other gestures.
  lockTool();
  if (creationLayerRefusesTool()) {
    showCursor(PVCursors::noWriteCursor());
    return;
  }
  showToolCursor();
  if (currentTool_)
    currentTool_->mouseDown(event_);
}

void PVToolEngine::mouseDragged(Event& e)
{
  if (e.isTabletPointerEvent() && !coalescingMouseEvents_) {
    // Drops every second tablet drag when events are not coalesced. After a press the flag is
    // false: the first drag turns it true and goes on, the second turns it false and is dropped,
    // the third goes on again.
    skipThisDragEvent_ = !skipThisDragEvent_;
    if (!skipThisDragEvent_)
      return;
  } else if (tabletAndTrackball_ && !e.isTabletPointerEvent()) {
    return;
  }
  if (!owningView_)
    return;
  DispatchScope scope(*this);
  // Undoes the detaching of the cursor that a trackball move may have left behind in mouseMoved().
  setMouseCursorAssociated(true);
  setToolEngineEvent(e);
  beginFlushHold();
  updateCursorMagnifier();
  if (creationLayerRefusesTool())
    showCursor(PVCursors::noWriteCursor());
  else if (currentTool_)
    currentTool_->mouseDragged(event_);
  // The tool's call may have closed the view, so the pointer is tested again before it is used.
  if (!owningView_)
    return;
  endFlushHold();
  owningView_->setNeedsDisplay(false);
}

void PVToolEngine::mouseUp(Event& e)
{
  if (tabletAndTrackball_ && !e.isTabletPointerEvent())
    return;
  DispatchScope scope(*this);
  // Without a view the tool hears nothing, but the lock and a delayed pop are still settled below.
  if (owningView_) {
    setToolEngineEvent(e);
    if (creationLayerRefusesTool())
      showCursor(PVCursors::noWriteCursor());
    else if (currentTool_)
      currentTool_->mouseUp(event_);
  }
  // Whatever happened above, the gesture is over.
  unlockTool();
  lastWasTablet_ = e.isTabletPointerEvent();
  // Comes after the tool's own mouse-up and the unlocking, so a pushed tool finishes its gesture
  // first. If it has popped itself there, popTool() finds nothing pushed and returns.
  if (toolNeedsDelayedPop_) {
    toolNeedsDelayedPop_ = false;
    popTool();
  }
}

void PVToolEngine::mouseMoved(Event& e)
{
  if (e.isTabletProximityEvent())
    return;
  // In trackball mode a move scrolls the view instead of reaching the tool. It is ignored during a
  // gesture or when both deltas are zero.
  if (tabletAndTrackball_ && !e.isTabletPointerEvent()) {
    if (toolLocked_ || (e.deltaX == 0 && e.deltaY == 0))
      return;
    if (lastWasTablet_) {
      // The cursor stays where the pen left it; this move only detaches.
      lastWasTablet_ = false;
      setMouseCursorAssociated(false);
      return;
    }
    scrollByEventDeltas(e);
    return;
  }
  if (!owningView_)
    return;
  DispatchScope scope(*this);
  beginFlushHold();
  setToolEngineEvent(e);
  updateCursorMagnifier();
  if (creationLayerRefusesTool())
    showCursor(PVCursors::noWriteCursor());
  else if (currentTool_)
    currentTool_->mouseMoved(event_);
  if (!owningView_)
    return;
  endFlushHold();
  owningView_->setNeedsDisplay(false);
  // A pen move ties the cursor to the pointer again and marks the next trackball move as the first
  // after the pen.
  if (tabletAndTrackball_) {
    setMouseCursorAssociated(true);
    lastWasTablet_ = true;
  }
}

// Scrolls by the deltas times the view's scale and the factor, with the sign of x reversed. Deltas
// of 2 and 1 at scale 1 and factor 3 give the offset (-6, 3).
void PVToolEngine::scrollByEventDeltas(const Event& e, double factor)
{
  if (!owningView_)
    return;
  const double scale = owningView_->scale() * factor;
  owningView_->scrollByOffset(Point{-e.deltaX * scale, e.deltaY * scale}, kCoalescedScrollUndo,
                              owningView_->bounds().origin);
}

// Ignored during a gesture, since the view would move under the tool. A desktop setting of 0 still
// scrolls one line per notch.
void PVToolEngine::scrollWheel(Event& e)
{
  if (toolLocked_)
    return;
  // A wheel event's deltas count lines of one notch; a notch moves the view
  // as many lines as the desktop asks of every program (three unless set).
  scrollByEventDeltas(e, std::max(1, QApplication::wheelScrollLines()));
}

// Borrows the move-and-pick tool while the button is down; in trackball mode the mouse's right
// button zooms out instead and the pen's keeps the borrowing.
void PVToolEngine::rightMouseDown(Event& e)
{
  if (!tabletAndTrackball_ || e.isTabletPointerEvent())
    pushTool(kMoveAndPickTool);
  else if (owningView_)
    owningView_->zoomViewByFactor(kTrackballZoomOut, true);
}

void PVToolEngine::rightMouseUp(Event& e)
{
  if (tabletAndTrackball_ && !e.isTabletPointerEvent())
    return;
  // The press may have been refused by pushTool(), or another tool may be pushed by now; in both
  // cases there is nothing here to take back.
  if (toolPushed_ && currentToolIs(kMoveAndPickTool))
    popOrDelay();
}

void PVToolEngine::keyDown(Event& e)
{
  const char32_t c = firstCharacter(e.characters);
  if (c == 0)
    return;
  // Delete and the arrows act also in the middle of a gesture, unless the
  // tool's change is not recorded yet.
  const bool editKey = c == platform::gui::DeleteCharacter ||
                       (c >= platform::gui::UpArrowFunctionKey && c <= platform::gui::RightArrowFunctionKey);
  if (editKey && currentTool_ && currentTool_->holdsSelectionEdits())
    return;
  if (c == platform::gui::DeleteCharacter) {
    if (platform::gui::Application* app = platform::gui::Application::shared())
      app->sendAction("deleteSelectedObjects:", nullptr, nullptr);
    return;
  }
  if (c >= platform::gui::UpArrowFunctionKey && c <= platform::gui::RightArrowFunctionKey) {
    if (PVCanvasActions* actions = owningView_ ? owningView_->actions() : nullptr)
      actions->handleArrowKeys(c);
    return;
  }
  // A held space bar repeats its key-down. The repeats find a tool already pushed and stop here.
  if (toolLocked_ || toolPushed_)
    return;
  if (e.characters == " ")
    pushTool(kDragScrollTool);
}

void PVToolEngine::keyUp(Event& e)
{
  if (e.characters.empty())
    return;
  // The text tool receives the release itself. The character and the system event are renewed,
  // while the points in the record stay those of the last event that went through
  // setToolEngineEvent().
  if (currentToolIs(kTextTool)) {
    DispatchScope scope(*this);
    event_.character = static_cast<char16_t>(firstCharacter(e.characters));
    event_.systemEvent = e;
    currentTool_->keyUp(event_);
    return;
  }
  // Only the tool the space bar pushed goes with its release. A tool pushed
  // otherwise (a command's pick, an image waiting to be placed, Command's
  // move-and-pick) stays: a space pressed meanwhile pushed nothing, and its
  // release must not abandon what the user is in the middle of.
  if (e.characters == " " && toolPushed_ && currentToolIs(kDragScrollTool))
    popOrDelay();
}

void PVToolEngine::flagsChanged(Event& e)
{
  using platform::gui::AlternateKeyMask;
  using platform::gui::CommandKeyMask;
  using platform::gui::ShiftKeyMask;
  const std::uint32_t flags = e.modifierFlags;
  // The bits that differ from the previous call. Going from Command alone to Shift alone sets both
  // bits, so the Command branch and the Shift branch each run once.
  const std::uint32_t changed = flags ^ lastModifierFlags_;
  lastModifierFlags_ = flags;
  DispatchScope scope(*this);

  if (currentToolIs(kTextTool)) {
    event_.systemEvent = e;
    currentTool_->flagsChanged(event_);
    return;
  }
  // A key pressed or let go changes one flag; the window's catch-up after
  // another window had the keyboard (Command and Shift let go in a dialog
  // that Command-Shift-S opened) may change several, each handled in turn.
  if (changed & CommandKeyMask) {
    if (flags & CommandKeyMask)
      pushTool(kMoveAndPickTool);
    else if (toolPushed_ && currentToolIs(kMoveAndPickTool))
      popOrDelay();
  }
  const bool lastWasDrag = event_.cameFrom(EventType::LeftMouseDragged);
  // Worked out after the Command branch, so that when both keys arrive together Shift acts on the
  // tool that Command has just pushed.
  const bool selectsByAdding = currentToolIs(kMoveAndPickTool) || currentToolIs(kNetPickTool);
  PVToolContext* context = owningView_ ? owningView_->toolContext() : nullptr;
  if (changed & ShiftKeyMask) {
    if (flags & ShiftKeyMask) {
      shiftKeyDown_ = true;
      if (selectsByAdding && context) {
        // The user's own mode is kept for the release, and the flag below records that there is
        // something to put back even if another tool is current by then.
        savedAddSelectMode_ = context->addSelectMode();
        shiftHoldsAddSelectMode_ = true;
        context->setAddSelectMode(true);
      }
      savedConstrainDrag_ = constrainDrag_;
      setConstrainDragValue(true);
      // The tool redraws at once under the constraint.
      if (!savedConstrainDrag_ && lastWasDrag) {
        // A copy is needed: mouseDragged() stores its argument in event_.systemEvent, which is
        // where this event comes from.
        Event drag = *event_.systemEvent;
        mouseDragged(drag);
      }
    } else {
      shiftKeyDown_ = false;
      // Whatever tool is current now: the pushed pick tool may have gone
      // (Command released, or a Command key) while Shift was held.
      if (shiftHoldsAddSelectMode_ && context)
        context->setAddSelectMode(savedAddSelectMode_);
      shiftHoldsAddSelectMode_ = false;
      setConstrainDragValue(savedConstrainDrag_);
      // A constraint still on here was on before Shift or was switched on meanwhile, so the last
      // drag stands as drawn and needs no repeat.
      if (!constrainDrag_ && lastWasDrag) {
        Event drag = *event_.systemEvent;
        mouseDragged(drag);
      }
    }
  }
  if ((changed & AlternateKeyMask) && currentTool_)
    currentTool_->optionKeyChanged((flags & AlternateKeyMask) != 0);
}

bool PVToolEngine::performNonCommandKeyEquivalent(const Event& e)
{
  const std::string& key = e.charactersIgnoringModifiers;
  if (key.empty())
    return false;
  const auto found = toolKeyboardShortcuts().find(key);
  if (found == toolKeyboardShortcuts().end() || !isToolType(found->second))
    return false;
  const std::uint64_t type = found->second;
  // Recorded before setTool(), so a tool that reads the context in its begin finds the new choice.
  // The key j gives tool 25 and with it brush type 3.
  if (PVToolContext* context = owningView_ ? owningView_->toolContext() : nullptr) {
    if (isBrushToolType(type))
      context->setCurrentBrushType(brushTypeForTool(type));
    else if (isPathToolType(type))
      context->setLastPathToolType(type);
  }
  setTool(type);
  showToolCursor();
  return true;
}

// --- The event record ---------------------------------------------------------------------------------

Point PVToolEngine::projectPointOnDragConstrainLine(Point point, Point lineEnd0, Point lineEnd1)
{
  // The leading colons matter: without them the name would find this member again and the call
  // would never end.
  return ::projectPointOnDragConstrainLine(point, lineEnd0, lineEnd1);
}

// Holds for drags and releases alone. A press sets the point that the constraint is measured from,
// so it cannot be constrained itself.
bool PVToolEngine::constraintEligible(EventType type) const
{
  return constrainDrag_ && currentTool_ && !currentTool_->wantsToIgnoreDragConstrain() &&
         (type == EventType::LeftMouseDragged || type == EventType::LeftMouseUp);
}

// Starts with the raw point and replaces it only if the event is eligible, the tool accepts a
// constraint now and the pointer is far enough from the start. Otherwise the later steps work from
// the unconstrained position.
void PVToolEngine::applyDragConstraint(EventType type, double onePixel)
{
  event_.dragConstrainedPoint = event_.point;
  event_.isDragConstrained = false;
  if (!constraintEligible(type))
    return;
  const bool toolAllowsChange = currentTool_->allowsConstrainDragChangeMidDrag();
  // A tool that forbids changes during a drag is constrained only if the constraint was on at the
  // press; Shift pressed later does not affect it.
  if (!(constrainDragOnAtMouseDown_ || toolAllowsChange) ||
      !isBeyondDragConstrainDistance(dragConstrainStartPoint_, event_.point, onePixel))
    return;
  // The last argument is true until a drag of this gesture has been constrained, and stays true
  // for tools that allow changes. The angle multiple goes in and the returned one is kept for the
  // next drag.
  const DragConstraint c = constrainToDragConstrainRay(dragConstrainStartPoint_, event_.point,
                                                       dragConstrainAngleMultiple_,
                                                       constrainedDragFirstDrag_ || toolAllowsChange);
  event_.dragConstrainedPoint = c.point;
  dragConstrainAngleMultiple_ = c.angleMultiple;
  event_.isDragConstrained = true;
  constrainedDragFirstDrag_ = false;
}

void PVToolEngine::snapToGridStep(bool eligible)
{
  const PVGrid* grid = owningView_->grid();
  // Filled even with the grid off, so a reader of this field finds a usable point whether or not a
  // snap took place.
  event_.gridSnappedPoint = event_.dragConstrainedPoint;
  event_.isGridSnapped = false;
  if (!grid || !grid->snapToGrid())
    return;
  Point gridPoint = snapPointToGrid(event_.dragConstrainedPoint, grid->snapSpacing(), grid->recipSSpacing());
  // Rounding to the grid can leave the constrained line, so the point is brought back onto it.
  if (eligible)
    gridPoint = bringGridPointOntoDragConstrainLine(gridPoint, dragConstrainStartPoint_,
                                                    event_.dragConstrainedPoint, dragConstrainAngleMultiple_);
  event_.gridSnappedPoint = event_.snappedPoint = gridPoint;
  event_.isGridSnapped = true;
}

void PVToolEngine::snapToPathStep(bool eligible, double onePixel)
{
  event_.pathSnappedPoint = event_.dragConstrainedPoint;
  event_.isPathSnapped = event_.hasPathSnapPoint = false;
  if (!snapToPath_ || !graphicPicker_)
    return;
  const Point at = event_.dragConstrainedPoint;
  graphicPicker_->pickAtPoint(at, pick_);
  const PVToolContext* context = owningView_->toolContext();
  const double tolerance = pathSnapTolerance(onePixel, context ? context->maxLineWidth() : 0);
  // The first picked path with a point within tolerance wins; later ones are not compared for a
  // nearer point.
  for (const std::shared_ptr<PVGraphic>& graphic : pick_.allPickedObjects) {
    const auto* path = dynamic_cast<const PVPathGraphic*>(graphic.get());
    const platform::BezierPath* bezier = path ? path->getPath() : nullptr;
    if (!bezier)
      continue;
    int segment = 0;
    Point found;
    double t = 0;
    if (!nearestPointOnPathTo(*bezier, at, tolerance, false, kPathSnapEndEpsilon, segment, found, t))
      continue;
    if (eligible)
      found = projectPointOnDragConstrainLine(found, dragConstrainStartPoint_, at);
    event_.pathSnappedPoint = event_.snappedPoint = found;
    event_.isPathSnapped = event_.hasPathSnapPoint = true;
    return;
  }
}

void PVToolEngine::snapToInterestingPointStep(bool eligible)
{
  event_.pointSnappedPoint = event_.dragConstrainedPoint;
  event_.isPointSnapped = event_.hasInterestingPoint = false;
  event_.interestingPoint = nullptr;
  if (!snapToPoint_)
    return;
  // This is where a reset is paid for. With the switch off the step has returned already and
  // collects nothing.
  collectStaleInterestingPoints();
  const Point at = event_.dragConstrainedPoint;
  const std::size_t found = firstInterestingPointHolding(at);
  if (found != InterestingPointGrid::kNone) {
    const std::shared_ptr<PVInterestingPoint>& candidate = interestingPoints_[found];
    Point snapped = candidate->point();
    if (eligible)
      snapped = projectPointOnDragConstrainLine(snapped, dragConstrainStartPoint_, at);
    event_.interestingPoint = candidate.get();
    event_.pointSnappedPoint = event_.snappedPoint = snapped;
    event_.isPointSnapped = event_.hasInterestingPoint = true;
  }
}

// Gives the index of a point whose square holds the position, or kNone. With 63 points the list is
// read from the front, so the earliest match wins; from 64 on a grid is built once and used until
// the list changes.
std::size_t PVToolEngine::firstInterestingPointHolding(Point at)
{
  // A short list is quicker to read through than to file.
  constexpr std::size_t kFiledFrom = 64;
  if (interestingPoints_.size() < kFiledFrom) {
    for (std::size_t i = 0; i < interestingPoints_.size(); ++i)
      if (platform::mouseInRect(at, interestingPoints_[i]->rect()))
        return i;
    return InterestingPointGrid::kNone;
  }
  if (!interestingPointGridFiled_) {
    interestingPointGrid_.build(interestingPoints_);
    interestingPointGridFiled_ = true;
  }
  return interestingPointGrid_.firstHolding(interestingPoints_, at);
}

// Fills the shared record from a mouse event. The three snap steps each start from
// dragConstrainedPoint, fill their own field and overwrite snappedPoint when they succeed. The
// last success decides, so an interesting point beats a path and a path beats the grid; changing
// the order of the calls changes that precedence.
void PVToolEngine::setToolEngineEvent(const Event& e)
{
  if (!owningView_)
    return;
  event_.systemEvent = e;
  event_.windowPoint = e.locationInWindow();
  event_.point = owningView_->convertPointFromView(event_.windowPoint, nullptr);
  event_.snappedPoint = event_.point;
  event_.pressure = e.type == EventType::MouseMoved ? 0 : e.pressure;
  const double onePixel = owningView_->oneScreenPixel();

  applyDragConstraint(e.type, onePixel);
  event_.snappedPoint = event_.dragConstrainedPoint;
  const bool eligible = constraintEligible(e.type);
  snapToGridStep(eligible);
  snapToPathStep(eligible, onePixel);
  snapToInterestingPointStep(eligible);

  if (e.type == EventType::LeftMouseDown) {
    // The gesture starts at the snapped press, not the raw one, so constraint lines and deltas
    // leave from the point the tool was given. This must follow the snap steps above.
    lastMouseDownViewPoint_ = dragConstrainStartPoint_ = event_.snappedPoint;
    constrainDragOnAtMouseDown_ = constrainDrag_;
    constrainedDragFirstDrag_ = true;
    mouseDragDelta_ = Point{0, 0};
  }
  // A press at (10, 10) and a release snapped to (25, 14) give the delta (15, 4). During the drag
  // the constrained point is measured instead, without the snaps.
  if (cursorReadoutActive_) {
    if (e.type == EventType::LeftMouseDragged)
      mouseDragDelta_ = difference(event_.dragConstrainedPoint, lastMouseDownViewPoint_);
    else if (e.type == EventType::LeftMouseUp)
      mouseDragDelta_ = difference(event_.snappedPoint, lastMouseDownViewPoint_);
    postCursorUpdate();
  }
}

void PVToolEngine::postCursorUpdate()
{
  // The sender is the view's PVActiveCanvas part. With several base classes its address can differ
  // from the view's own, so an observer has to compare against the same pointer type.
  center_.post(PVCursorUpdate, static_cast<const PVActiveCanvas*>(owningView_.data()),
               {{"cursorXPosition", event_.point.x},
                {"cursorYPosition", event_.point.y},
                {"mouseDownXPosition", lastMouseDownViewPoint_.x},
                {"mouseDownYPosition", lastMouseDownViewPoint_.y},
                {"mouseDragXDelta", mouseDragDelta_.x},
                {"mouseDragYDelta", mouseDragDelta_.y}});
}

void PVToolEngine::resetInterestingPoints()
{
  // With the switch off nothing is marked stale; switching it on resets the list in any case.
  if (!snapToPoint_)
    return;
  interestingPoints_.clear();
  interestingPointGridFiled_ = false;
  // Collected when a snap first needs them: a run of edits with no pointer
  // event between them (nudges, undo and redo, commands) pays nothing.
  interestingPointsStale_ = true;
}

const std::vector<std::shared_ptr<PVInterestingPoint>>& PVToolEngine::interestingPoints()
{
  collectStaleInterestingPoints();
  return interestingPoints_;
}

void PVToolEngine::collectStaleInterestingPoints()
{
  if (!interestingPointsStale_)
    return;
  // Cleared before the design is looked up, so without a design the list stays as it is until the
  // next reset.
  interestingPointsStale_ = false;
  const PVDesign* design = owningView_ ? owningView_->currentDesign() : nullptr;
  if (!design)
    return;
  // Converts ten screen pixels to the view's units: a recipMagnification() of 0.5 gives squares 5
  // units wide. Points keep the size they were collected with until the next reset.
  const double side = kInterestingPointPixels * owningView_->recipMagnification();
  const Rect bounds = owningView_->bounds();
  for (const PVDesign::LayerPtr& layer : design->graphicsLayers())
    if (layer->visible())
      layer->setInterestingPoints(interestingPoints_, bounds, platform::Size{side, side});
}

void PVToolEngine::addInterestingPoint(Point point)
{
  // The design's points come first, as when they were collected at once.
  collectStaleInterestingPoints();
  const double recip = owningView_ ? owningView_->recipMagnification() : 1;
  interestingPoints_.push_back(std::make_shared<PVInterestingPoint>(point, kInterestingPointPixels * recip));
  // The grid was built without this point and has to be built again before the next search uses
  // it.
  interestingPointGridFiled_ = false;
}

// --- Drawing aids ---------------------------------------------------------------------------------------

void PVToolEngine::updateCursorMagnifier()
{
  PVCursorMagnifierSink* magnifier = owningView_ ? owningView_->cursorMagnifier() : nullptr;
  if (!magnifier)
    return;
  const double pixel = owningView_->oneScreenPixel();
  const Point at = event_.point;
  // The square begins two pixels before the pointer and is five wide, which puts the pointer in
  // the third. With a pixel of 0.5 and x at 10 it runs from 9 to 11.5.
  magnifier->setImage(owningView_->imageFromRect(
      Rect(at.x - 2 * pixel, at.y - 2 * pixel, kMagnifierPixels * pixel, kMagnifierPixels * pixel)));
}

void PVToolEngine::updateRulers()
{
  PVGraphicScrollView* scroll = owningView_ ? owningView_->scrollView() : nullptr;
  if (!scroll)
    return;
  PVRulerView* horizontal = scroll->horizontalRulerView();
  PVRulerView* vertical = scroll->verticalRulerView();
  // Starts from the previous point, so a ruler that is absent leaves its coordinate unchanged.
  Point now = lastRulerPoint_;
  if (horizontal) {
    horizontal->setNeedsDisplay(true);
    now.x = horizontal->convertPointFromView(event_.windowPoint, nullptr).x;
    horizontal->moveRulerlineFromLocation(lastRulerPoint_.x, now.x);
  }
  if (vertical) {
    vertical->setNeedsDisplay(true);
    now.y = vertical->convertPointFromView(event_.windowPoint, nullptr).y;
    vertical->moveRulerlineFromLocation(lastRulerPoint_.y, now.y);
  }
  lastRulerPoint_ = now;
}

void PVToolEngine::setFlashPauseSeconds(double seconds)
{
  // Zero or less leaves out the pause, and flashGraphic() then draws without sleeping.
  flashPause = seconds;
}

// Draws the graphic in the opposite of its present selection look, then in its own look, and
// finally puts back the pixels saved beforehand. The calling thread sleeps after each of the two
// drawings.
void PVToolEngine::flashGraphic(PVGraphic* graphic)
{
  // Empties the entries of a closed view, so that the overlay read next is null and not a leftover
  // pointer.
  forgetClosedView();
  PVFlippableView* overlay = ownerInfo_.tempGraphicsView;
  platform::gui::Window* window = overlay ? overlay->window() : nullptr;
  if (!graphic || !window)
    return;
  PVGraphic* shown = graphic->highestLevelInstancingOwner();
  const Rect box = shown->totalBbox();
  // A negative inset grows the box by a twentieth on each side: 100 by 40 becomes 110 by 44. The
  // margin lets the restore also remove what is drawn slightly outside the box.
  const Rect grown = platform::insetRect(box, -box.width() * 0.05, -box.height() * 0.05);
  window->cacheImageInRect(overlay->convertRectToView(grown, nullptr));
  const bool selected = shown->isSelected();
  auto drawAndPause = [&](bool selectedLook) {
    if (overlay->lockFocus()) {
      platform::GraphicsContext& context = *platform::GraphicsContext::current();
      const PVDrawOptions options = PVDrawingContext::currentOptions();
      if (selectedLook)
        shown->selectedDrawMe(context, options, overlay->bounds());
      else
        shown->drawMe(context, options, overlay->bounds());
      overlay->unlockFocus();
    }
    // The pause must show what was drawn: flushed now, not at the next event.
    window->flushWindow();
    if (flashPause > 0)
      std::this_thread::sleep_for(std::chrono::duration<double>(flashPause));
  };
  drawAndPause(!selected);
  drawAndPause(selected);
  window->restoreCachedImage();
  window->flushWindow();
  window->setViewsNeedDisplay(false);
}

// --- Readout ----------------------------------------------------------------------------------------------

PVReadoutSprite* PVToolEngine::readoutSprite()
{
  // Made when first needed, because it takes a window. Without a view or a window no sprite is
  // made, and the callers test for null.
  if (!readoutSprite_ && owningView_ && owningView_->window())
    readoutSprite_ = std::make_unique<PVReadoutSprite>(*owningView_->window());
  return readoutSprite_.get();
}

void PVToolEngine::showReadoutSprite()
{
  if (readoutSpriteVisible_)
    return;
  // The flag is set only once there is a sprite, so a call made before the view has a window does
  // not block a later one.
  if (PVReadoutSprite* sprite = readoutSprite()) {
    sprite->show();
    readoutSpriteVisible_ = true;
  }
}

void PVToolEngine::hideReadoutSprite()
{
  if (!readoutSpriteVisible_)
    return;
  readoutSpriteVisible_ = false;
  // Tests the member instead of calling readoutSprite(), which could make a sprite just to hide
  // it.
  if (readoutSprite_)
    readoutSprite_->hide();
}

void PVToolEngine::readoutSpriteSetText(const std::string& text)
{
  if (PVReadoutSprite* sprite = readoutSprite())
    sprite->setSpriteText(text);
}

void PVToolEngine::readoutSpriteSetLocation(Point point)
{
  if (PVReadoutSprite* sprite = readoutSprite())
    sprite->setLocationBeforeOffset(point, *owningView_);
}

void PVToolEngine::readoutSpriteSetBackgroundColor(const platform::Color& color)
{
  if (PVReadoutSprite* sprite = readoutSprite())
    sprite->setSpriteBackgroundColor(color);
}

// --- The palettes' view of the engine ---------------------------------------------

std::int64_t PVToolEngine::PaletteView::currentToolType() const
{
  return static_cast<std::int64_t>(engine_.currentToolType());
}

// The palettes use signed types. Cast to unsigned, -1 would become a huge number, so zero and
// negative values stop here.
void PVToolEngine::PaletteView::setTool(std::int64_t type)
{
  // A negative type is no tool; the engine ignores types it does not know.
  if (type > 0) engine_.setTool(static_cast<std::uint64_t>(type));
}

bool PVToolEngine::PaletteView::currentToolIsBrushTool() const
{
  // False without a current tool. While a tool is pushed, the answer is about the pushed one and
  // not the suspended one.
  return engine_.currentTool() && engine_.currentTool()->isBrushTool();
}

bool PVToolEngine::PaletteView::currentToolIsPathTool() const
{
  return engine_.currentTool() && engine_.currentTool()->isPathTool();
}
