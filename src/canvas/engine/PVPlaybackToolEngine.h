#pragma once
// Drives one brush tool outside a document window: the brush sample
// palette records the user's strokes in its sample view and replays them
// when the brush changes, the stroke-image generator replays a stored
// stroke to draw brush previews, and the brush applicator replays
// synthetic events along a path. To the tool it offers what brush tools use
// of the tool engine; it forwards live mouse events unsnapped, recording
// them while recording is on, and replays a list of recorded events.

#include "canvas/engine/PVTool.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/engine/PVToolEngineEvent.h"

#include "platform/gui/events/Responder.h"
#include "platform/runtime/NotificationCenter.h"

#include <cstdint>
#include <memory>
#include <vector>

// Object: the engine. After each live mouse-up.
inline constexpr char PVPlaybackToolEngineMouseUp[] = "PVPlaybackToolEngineMouseUp";
// After each replay.
inline constexpr char PVPlaybackToolEnginePlaybackCompleted[] = "PVPlaybackToolEnginePlaybackCompleted";

class PVPlaybackToolEngine : public platform::gui::Responder, public PVToolDriver {
public:
  // `owner` (not owned) converts window points and answers this engine as
  // its toolEngine(). With `ignoreSerialNumRegistry`, graphics made at
  // mouse-ups and replays are numbered in no document; with
  // `forceNonColorway` they take plain colours.
  PVPlaybackToolEngine(PVToolOwner* owner, bool ignoreSerialNumRegistry, bool forceNonColorway,
                       platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());
  ~PVPlaybackToolEngine() override;

  // Restarts the current tool with the new attributes.
  void setToolContext(PVToolContext* toolContext);
  PVToolContext* toolContext() const { return toolContext_; }
  // A brush tool type (9, 24, 25, 26) or 0 for none makes a new tool; the
  // current type refreshes the tool's owner information; others are
  // ignored.
  void setTool(std::uint64_t toolType) override;
  void refreshTool() { setTool(currentToolType_); }
  PVTool* currentTool() const override { return currentTool_.get(); }
  std::uint64_t currentToolType() const { return currentToolType_; }

  // The driver's other services keep their empty defaults on purpose:
  // - pushTool(), popTool(), unlockTool(): one brush tool runs alone, never
  //   pushed over, and the engine takes no lock to release;
  // - setCoalescingMouseEvents(), addInterestingPoint(),
  //   resetDragConstrainStartPoint(), anySnappingOn() false: replayed points
  //   are used as recorded, nothing is snapped or constrained;
  // - flashGraphic(), alignmentGuides() false, alignmentGuidesEngine() none
  //   and the readout sprite: there is no canvas to flash on, guide or
  //   show a readout over.

  // None changes nothing.
  void setSelectionList(PVSelectionList* list);
  void setChangeNotificationObject(PVDesign* object);
  void setOverlayView(PVFlippableView* view);
  const PVToolOwnerInfo& ownerInfo() const { return ownerInfo_; }

  // --- Live events ---------------------------------------------------------------------
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;
  void setPlaybackEventFromSystemEvent(_playbackEvent& record, const platform::gui::Event& e) const;
  // Every point of the record is the playback point; nothing is snapped.
  void setToolEngineEventForPlaybackEvent(const _playbackEvent& record);
  const _ToolEngineEvent& toolEngineEvent() const { return event_; }

  // --- Recording and replay ---------------------------------------------------------------
  void setRecordingOn(bool on) { recordingOn_ = on; }
  bool recordingOn() const { return recordingOn_; }
  const std::vector<_playbackEvent>& playbackEvents() const { return playbackEvents_; }
  void setPlaybackEvents(std::vector<_playbackEvent> events) { playbackEvents_ = std::move(events); }
  void clearEvents() { playbackEvents_.clear(); }
  // Replays the list into the tool without live feedback: the overlay is
  // taken from the tool while it runs and cursor changes are held back.
  void playback();
  bool isInPlayback() const { return isInPlayback_; }

private:
  enum class Phase { Down, Dragged, Up };
  void deliver(Phase phase);
  void beginTool();

  platform::NotificationCenter& center_;
  std::vector<_playbackEvent> playbackEvents_;
  std::unique_ptr<PVTool> currentTool_;
  std::uint64_t currentToolType_ = 0;
  PVToolContext* toolContext_ = nullptr;
  PVToolOwner* owner_;
  PVToolOwnerInfo ownerInfo_;
  bool recordingOn_ = true;
  bool isInPlayback_ = false;
  bool ignoreSerialNumRegistry_;
  bool forceNonColorway_;
  _ToolEngineEvent event_;
};
