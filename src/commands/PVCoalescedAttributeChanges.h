#pragma once
// The five attribute changes that sliders, steppers and colour wells drive,
// calling the same command dozens of times in one drag: shadow, stroke
// width, alpha, fill and stroke colour. Every call changes and redraws the
// selected graphics at once; the undo step is recorded once per gesture.
// The first call of a gesture starts a run that remembers each graphic's
// value from before the gesture, and queues a private "finished changing"
// notification that posts when the run loop is next idle with no mouse
// button held (later calls coalesce into it); its arrival records the run
// as one step, from the values before the first call to the last ones.
//
// Each family has its own run and its own damage area, so gestures on two
// families overlapping before idle (fill and stroke together) give two
// steps that each redraw what they changed. A run pairs every graphic with
// its own old value when it first changes it, so a selection changed
// before idle still gets each graphic's value back.
//
// A caller that records its own step for an edit switches recording off
// (PVGraphicViewActions::setPostsCoalescedUndos); calls made meanwhile
// change the graphics and record nothing.
//
// The immediate forms change the graphics inside an undo group the caller
// has opened (the eyedropper's), with the same walks, and leave the runs
// alone.

#include "canvas/interfaces/PVCanvasActions.h"

#include "commands/AttributeChanges.h"

#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/NotificationQueue.h"

#include <array>
#include <functional>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class PVDamageArea;
class PVGraphicViewActions;

namespace platform {
class RunLoop;
}

// The private notifications that end a gesture; the object is the command
// object that changes the graphics, with no user information.
inline constexpr char PVGraphicViewActionsShadowFinishedChanging[] = "PVGraphicViewActionsShadowFinishedChanging";
inline constexpr char PVGraphicViewActionsLineWidthFinishedChanging[] = "PVGraphicViewActionsLineWidthFinishedChanging";
inline constexpr char PVGraphicViewActionsAlphaFinishedChanging[] = "PVGraphicViewActionsAlphaFinishedChanging";
inline constexpr char PVGraphicViewActionsFillFinishedChanging[] = "PVGraphicViewActionsFillFinishedChanging";
inline constexpr char PVGraphicViewActionsStrokeFinishedChanging[] = "PVGraphicViewActionsStrokeFinishedChanging";

class PVCoalescedAttributeChanges {
public:
  enum Family : std::size_t { kShadow, kLineWidth, kAlpha, kFill, kStroke, kFamilyCount };

  // `actions` owns this object; the finishing notifications are queued on
  // `loop` and carry `actions` as their object.
  PVCoalescedAttributeChanges(PVGraphicViewActions& actions, platform::RunLoop& loop);
  ~PVCoalescedAttributeChanges();
  PVCoalescedAttributeChanges(const PVCoalescedAttributeChanges&) = delete;
  PVCoalescedAttributeChanges& operator=(const PVCoalescedAttributeChanges&) = delete;

  // --- Live changes: new values from the tool context or the argument ----------
  void setShadowSelectedObjects();
  void changeLineWidthSelectedObjects();
  void changeAlphaSelectedObjects();
  void changeFillSelectedObjects(const PVFillArgument& fill);
  // None removes the strokes; a graphic that gains one also takes the tool
  // context's line width.
  void changeStrokeSelectedObjects(const std::optional<platform::Color>& color);

  // Whether a gesture of the family waits for its step.
  bool gestureInProgress(Family family) const { return runs_[family].area != nullptr; }

  // --- Immediate forms -----------------------------------------------------------
  void setShadowNow(PVDamageArea& area);
  void changeLineWidthNow(PVDamageArea& area);
  void changeAlphaNow(PVDamageArea& area);
  void changeFillNow(const PVFillArgument& fill, PVDamageArea& area);
  void changeStrokeNow(const std::optional<platform::Color>& color, PVDamageArea& area);

private:
  using GraphicPtr = attribute_changes::GraphicPtr;

  // One value for one graphic, and whether it is "none" (no fill, no stroke).
  struct Value {
    attribute_changes::Setting setting;
    bool none = false;
  };
  using NewValue = std::function<Value(const PVGraphic&)>;

  struct Touched {
    GraphicPtr graphic;
    Value before;
    Value after;
  };
  // A gesture in progress: the graphics it changed, in the order it first
  // changed them, and what it redraws when undone or redone.
  struct Run {
    std::vector<Touched> touched;
    std::unordered_map<const PVGraphic*, std::size_t> indexOf;
    std::shared_ptr<PVDamageArea> area;
  };

  static Value shadowValue(std::optional<platform::Shadow> shadow);
  static Value lineWidthValue(double width);
  static Value alphaValue(double alpha);
  static Value fillValue(const PVFillArgument& fill, const PVGraphic& graphic);
  static Value strokeValue(std::optional<platform::Color> color, double width);
  static Value currentValue(Family family, const PVGraphic& graphic);
  static Value currentFill(const PVGraphic& graphic);
  // The stroke `color` gives `graphic`, with the width it keeps or gains.
  Value newStroke(const std::optional<platform::Color>& color, const PVGraphic& graphic) const;

  std::vector<GraphicPtr> walk(Family family) const;
  void changeLive(Family family, const NewValue& newValue);
  void finish(Family family);
  // Changes `graphics` at once inside the caller's group; whether any
  // change moved the selection's boxes.
  bool changeNow(Family family, const std::vector<GraphicPtr>& graphics, const NewValue& newValue, PVDamageArea& area);
  // The changes a finished run or an immediate form records.
  static attribute_changes::Change changeOf(Family family, const GraphicPtr& graphic, const Value& before,
                                            const Value& after);
  void setActionName(Family family) const;

  PVGraphicViewActions& actions_;
  platform::NotificationQueue queue_;
  std::array<Run, kFamilyCount> runs_;
  std::vector<platform::ObserverToken> observers_;
};
