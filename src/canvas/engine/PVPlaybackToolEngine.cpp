/*
 * Passes mouse events, live or recorded, to a single tool and keeps the live ones for replay. Both
 * routes turn a record into the shared event_ and go through deliver(), so the tool gets the same
 * kind of event either way. Tool context and owner information are held here and handed over when
 * a tool begins; owner information can also be refreshed later. Scope objects switch the colour
 * mode and the serial number registry around the steps that need it and put them back before
 * observers are notified.
 */
#include "canvas/engine/PVPlaybackToolEngine.h"

#include "canvas/interfaces/PVToolOwner.h"
#include "canvas/engine/PVToolRegistry.h"

#include "model/PVToolContext.h"

#include "graphics/services/PVSettingsHub.h"

#include <optional>

namespace {

bool isPlaybackToolType(std::uint64_t type)
{
  return type == 0 || type == 9 || type == 24 || type == 25 || type == 26;
}

// Forces plain colours on a tool context for its lifetime, when asked.
class NonColorwayScope {
public:
  // Without the request, or with no context, context_ stays null and the destructor has nothing to
  // restore.
  NonColorwayScope(PVToolContext* context, bool force) : context_(force ? context : nullptr)
  {
    if (!context_)
      return;
    // The earlier setting is saved rather than assumed false, so a context that already made plain
    // colours keeps doing so afterwards.
    saved_ = context_->createAsNonColorway();
    context_->setCreateAsNonColorway(true);
  }
  ~NonColorwayScope()
  {
    if (context_)
      context_->setCreateAsNonColorway(saved_);
  }
  NonColorwayScope(const NonColorwayScope&) = delete;
  NonColorwayScope& operator=(const NonColorwayScope&) = delete;

private:
  PVToolContext* context_;
  bool saved_ = false;
};

// Numbers new graphics in no document's registry for its lifetime, when
// asked.
class NoRegistryScope {
public:
  explicit NoRegistryScope(bool ignore) : active_(ignore)
  {
    if (active_)
      PVSettingsHub::shared().pushSerialNumRegistry(nullptr);
  }
  ~NoRegistryScope()
  {
    if (active_)
      PVSettingsHub::shared().popSerialNumRegistry();
  }
  // A copy would pop a second time for a single push.
  NoRegistryScope(const NoRegistryScope&) = delete;
  NoRegistryScope& operator=(const NoRegistryScope&) = delete;

private:
  bool active_;
};

}  // namespace

PVPlaybackToolEngine::PVPlaybackToolEngine(PVToolOwner* owner, bool ignoreSerialNumRegistry, bool forceNonColorway,
                                           platform::NotificationCenter& center)
    : center_(center),
      owner_(owner),
      ignoreSerialNumRegistry_(ignoreSerialNumRegistry),
      forceNonColorway_(forceNonColorway)
{
  playbackEvents_.reserve(200);
  ownerInfo_.owner = owner;
}

// The tool is ended here, while the owner information and event it may have been given still
// exist; members are destroyed only after this body.
PVPlaybackToolEngine::~PVPlaybackToolEngine()
{
  if (currentTool_)
    currentTool_->endTool();
}

void PVPlaybackToolEngine::beginTool()
{
  if (currentTool_)
    currentTool_->beginToolWithToolContext(toolContext_, ownerInfo_, nullptr, {});
}

// A tool receives its context only when it begins, so a running one is ended and begun again. With
// no tool, the context just waits for the next setTool.
void PVPlaybackToolEngine::setToolContext(PVToolContext* toolContext)
{
  toolContext_ = toolContext;
  if (!currentTool_)
    return;
  currentTool_->endTool();
  beginTool();
}

void PVPlaybackToolEngine::setTool(std::uint64_t toolType)
{
  // The same type keeps the tool and its state and passes on only the owner information. Type 0
  // has no tool, so it falls through and harmlessly sets none again.
  if (currentTool_ && toolType == currentToolType_) {
    currentTool_->refreshOwnerInfo(ownerInfo_);
    return;
  }
  // Checked before the old tool is ended, so an unsupported type leaves the current one running.
  if (!isPlaybackToolType(toolType))
    return;
  if (currentTool_)
    currentTool_->endTool();
  currentTool_ = toolType == 0 ? nullptr : PVToolRegistry::makeTool(toolType);
  currentToolType_ = toolType;
  beginTool();
}

void PVPlaybackToolEngine::setSelectionList(PVSelectionList* list)
{
  // Only stored here; the tool learns of it at its next begin or refresh, for instance through
  // refreshTool().
  if (list)
    ownerInfo_.selectionList = list;
}

void PVPlaybackToolEngine::setChangeNotificationObject(PVDesign* object)
{
  if (object)
    ownerInfo_.changeNotificationObject = object;
}

void PVPlaybackToolEngine::setOverlayView(PVFlippableView* view)
{
  if (view)
    ownerInfo_.tempGraphicsView = view;
}

// --- Live events ------------------------------------------------------------------------------

void PVPlaybackToolEngine::setPlaybackEventFromSystemEvent(_playbackEvent& record, const platform::gui::Event& e) const
{
  record.point = owner_ ? owner_->convertPointFromView(e.locationInWindow(), nullptr) : e.locationInWindow();
  record.pressure = e.pressure;
}

void PVPlaybackToolEngine::setToolEngineEventForPlaybackEvent(const _playbackEvent& record)
{
  event_.point = event_.windowPoint = event_.dragConstrainedPoint = event_.snappedPoint = record.point;
  event_.pressure = record.pressure;
  // Cleared for live events too, so a tool cannot depend on something a replay would lack.
  event_.systemEvent.reset();
  event_.hasInterestingPoint = false;
}

void PVPlaybackToolEngine::deliver(Phase phase)
{
  if (!currentTool_)
    return;
  switch (phase) {
  case Phase::Down:
    currentTool_->mouseDown(event_);
    break;
  case Phase::Dragged:
    currentTool_->mouseDragged(event_);
    break;
  case Phase::Up:
    currentTool_->mouseUp(event_);
    break;
  }
}

void PVPlaybackToolEngine::mouseDown(platform::gui::Event& e)
{
  _playbackEvent record;
  setPlaybackEventFromSystemEvent(record, e);
  setToolEngineEventForPlaybackEvent(record);
  deliver(Phase::Down);
  record.eventType = _playbackEvent::MouseDown;
  // Read after delivery, so a tool that switches recording during the call already affects this
  // event. Events are recorded even with no tool set.
  if (recordingOn_)
    playbackEvents_.push_back(record);
}

void PVPlaybackToolEngine::mouseDragged(platform::gui::Event& e)
{
  _playbackEvent record;
  setPlaybackEventFromSystemEvent(record, e);
  setToolEngineEventForPlaybackEvent(record);
  deliver(Phase::Dragged);
  record.eventType = _playbackEvent::MouseDragged;
  if (recordingOn_)
    playbackEvents_.push_back(record);
}

void PVPlaybackToolEngine::mouseUp(platform::gui::Event& e)
{
  _playbackEvent record;
  setPlaybackEventFromSystemEvent(record, e);
  setToolEngineEventForPlaybackEvent(record);
  {
    // Live strokes need these scopes only at the mouse-up. The block closes them before the
    // notification, so observers find the registry and colour mode restored.
    NoRegistryScope registry(ignoreSerialNumRegistry_);
    NonColorwayScope colours(toolContext_, forceNonColorway_);
    deliver(Phase::Up);
  }
  record.eventType = _playbackEvent::MouseUp;
  if (recordingOn_)
    playbackEvents_.push_back(record);
  // Posted after the mouse-up is recorded, so an observer that replays at once has the whole
  // stroke.
  center_.post(PVPlaybackToolEngineMouseUp, this);
}

// --- Replay ----------------------------------------------------------------------------------------

void PVPlaybackToolEngine::playback()
{
  PVSettingsHub& hub = PVSettingsHub::shared();
  hub.setCursorChangesLockedOut(true);
  isInPlayback_ = true;
  {
    NonColorwayScope colours(toolContext_, forceNonColorway_);
    // The tool draws no live feedback while it replays.
    PVFlippableView* overlay = ownerInfo_.tempGraphicsView;
    // Clearing the field is not enough: the refresh below is what tells the tool that the overlay
    // is gone, and a second one gives it back.
    ownerInfo_.tempGraphicsView = nullptr;
    if (currentTool_)
      currentTool_->refreshOwnerInfo(ownerInfo_);
    {
      NoRegistryScope registry(ignoreSerialNumRegistry_);
      // The list may grow while it replays (a tool that records); the
      // count is read anew each step.
      for (std::size_t i = 0; i < playbackEvents_.size(); ++i) {
        // Copied, because delivery may append to the list and move its storage, which would leave
        // a reference dangling.
        const _playbackEvent record = playbackEvents_[i];
        // Phase has just three values, and the cast below relies on the record types sharing them:
        // down 0, dragged 1, up 2. Higher types are skipped.
        if (record.eventType > _playbackEvent::MouseUp)
          continue;
        setToolEngineEventForPlaybackEvent(record);
        deliver(static_cast<Phase>(record.eventType));
      }
    }
    ownerInfo_.tempGraphicsView = overlay;
    if (currentTool_)
      currentTool_->refreshOwnerInfo(ownerInfo_);
  }
  // Playback state and the cursor lock are cleared before posting, so an observer sees an idle
  // engine and may start another replay.
  isInPlayback_ = false;
  hub.setCursorChangesLockedOut(false);
  center_.post(PVPlaybackToolEnginePlaybackCompleted, this);
}
