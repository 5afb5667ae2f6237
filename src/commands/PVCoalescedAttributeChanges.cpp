/*
 * Puts shadow, line width, alpha, fill and stroke changes on the selected graphics, either live
 * during a gesture or at once. A live change goes through changeLive, which opens a run for its
 * attribute family, keeps for each graphic the value before its first change and the latest one
 * after, and queues a notification for when the loop is idle. That notification reaches finish,
 * which records the run as one undo step. The immediate forms go through changeNow, which records
 * straight away and adds to the caller's damage area. Both paths wrap values in setter closures,
 * so the recorded change holds the same setter that was applied.
 */
#include "commands/PVCoalescedAttributeChanges.h"

#include "commands/PVCommandStep.h"
#include "commands/PVGraphicViewActions.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "graphics/paint/PVGradientFill.h"
#include "graphics/paint/PVFillBase.h"
#include "graphics/services/PVSettingsHub.h"

#include <utility>

using attribute_changes::Boxes;
using attribute_changes::Change;

namespace {

struct FamilyTraits {
  const char* actionName;
  const char* finishedNotification;
  // The colour palettes would rebuild at every step of a colour drag.
  bool freezesColorUI;
  // Groupable attributes go onto the top-level graphics, the rest onto leaves.
  bool onTopLevel;
  // Read for the top-level families alone; the leaf walk takes unlocked graphics whatever this
  // says.
  bool includesLocked;
};

// Indexed by Family, so the rows must stay in the order of the enumerators; a swapped row would
// give a change another family's undo name, notification and walk.
constexpr std::array<FamilyTraits, PVCoalescedAttributeChanges::kFamilyCount> kTraits = {{
    {"Change Shadow", PVGraphicViewActionsShadowFinishedChanging, true, true, true},
    {"Change Stroke Width", PVGraphicViewActionsLineWidthFinishedChanging, false, false, false},
    {"Change Alpha", PVGraphicViewActionsAlphaFinishedChanging, false, true, false},
    {"Change Fill", PVGraphicViewActionsFillFinishedChanging, true, false, false},
    {"Change Stroke", PVGraphicViewActionsStrokeFinishedChanging, true, false, false},
}};

std::optional<platform::Shadow> shadowOf(const PVShadow* shadow)
{
  return shadow ? std::optional(shadow->unscaledShadow()) : std::nullopt;
}

// The fill argument for one graphic: a special fill is copied and fitted
// to the graphic's box, so that each graphic has a gradient of its own.
std::shared_ptr<PVSpecialFill> fittedCopy(const PVSpecialFill& fill, const PVGraphic& graphic)
{
  // A fill that is not a gradient is copied without fitting. For a gradient the start and end
  // points are reset from the box, so the points of the fill passed in are lost in the copy.
  std::shared_ptr<PVSpecialFill> copy = fill.copyMe();
  if (auto gradient = std::dynamic_pointer_cast<PVGradientFill>(copy))
    gradient->setStartAndEndPointsFromRect(graphic.bbox());
  return copy;
}

}  // namespace

PVCoalescedAttributeChanges::PVCoalescedAttributeChanges(PVGraphicViewActions& actions, platform::RunLoop& loop)
    : actions_(actions), queue_(platform::NotificationCenter::defaultCenter(), loop)
{
  // One observer per family, limited to notifications sent by actions_, so another command
  // object's gesture does not finish a run here. The queue posts to the same default center that
  // the observers listen on.
  for (std::size_t family = 0; family < kFamilyCount; ++family)
    observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        kTraits[family].finishedNotification, &actions_,
        [this, family](const platform::Notification&) { finish(static_cast<Family>(family)); }));
}

// A gesture still waiting for idle leaves no step (its notification goes
// with the queue), but the colour palettes must not stay frozen.
PVCoalescedAttributeChanges::~PVCoalescedAttributeChanges()
{
  for (std::size_t family = 0; family < kFamilyCount; ++family)
    if (runs_[family].area && kTraits[family].freezesColorUI)
      PVSettingsHub::shared().thawColorUIUpdates();
}

// --- Values ----------------------------------------------------------------------------------

PVCoalescedAttributeChanges::Value PVCoalescedAttributeChanges::shadowValue(std::optional<platform::Shadow> shadow)
{
  // Read before the move below: the closure takes the shadow first, and testing it afterwards
  // would look at a moved-from optional.
  const bool none = !shadow;
  return {[shadow = std::move(shadow)](PVGraphic& graphic) { graphic.setShadow(shadow); }, none};
}

PVCoalescedAttributeChanges::Value PVCoalescedAttributeChanges::lineWidthValue(double width)
{
  return {[width](PVGraphic& graphic) { graphic.setMaxLineWidth(width); }, false};
}

PVCoalescedAttributeChanges::Value PVCoalescedAttributeChanges::alphaValue(double alpha)
{
  return {[alpha](PVGraphic& graphic) { graphic.setAlphaAsNSNumber(alpha); }, false};
}

// A colour, a special fill and no fill all become one setter. A null special fill counts as no
// fill, just as the empty alternative does, and gives a value with none set.
PVCoalescedAttributeChanges::Value PVCoalescedAttributeChanges::fillValue(const PVFillArgument& fill,
                                                                          const PVGraphic& graphic)
{
  if (const auto* color = std::get_if<platform::Color>(&fill)) {
    const std::optional<platform::Color> held = *color;
    return {[held](PVGraphic& target) { target.setFill(held); }, false};
  }
  if (const auto* special = std::get_if<std::shared_ptr<PVSpecialFill>>(&fill); special && *special) {
    // Made once, when the value is built, and held by the closure: running the setter again puts
    // back this same fitted object, not a new fit to a box that has since changed.
    std::shared_ptr<PVSpecialFill> own = fittedCopy(**special, graphic);
    return {[own](PVGraphic& target) { target.setFill(own); }, false};
  }
  const std::optional<platform::Color> none;
  return {[none](PVGraphic& target) { target.setFill(none); }, true};
}

// Colour and width together: a graphic that gains a stroke gains a width,
// and undoing that gives the width it had back.
PVCoalescedAttributeChanges::Value PVCoalescedAttributeChanges::strokeValue(std::optional<platform::Color> color,
                                                                            double width)
{
  const bool none = !color;
  return {[color = std::move(color), width](PVGraphic& graphic) {
            graphic.setStrokeColor(color);
            graphic.setMaxLineWidth(width);
          },
          none};
}

// Must be called before the graphic is changed, as it reads the present state and returns a setter
// that restores it. Stroke leaves the switch and is handled by the last line, which takes colour
// and width together.
PVCoalescedAttributeChanges::Value PVCoalescedAttributeChanges::currentValue(Family family, const PVGraphic& graphic)
{
  switch (family) {
  case kShadow:
    return shadowValue(shadowOf(graphic.shadow()));
  case kLineWidth:
    return lineWidthValue(graphic.maxLineWidth());
  case kAlpha:
    return alphaValue(graphic.alpha());
  case kFill:
    return currentFill(graphic);
  case kStroke:
  case kFamilyCount:
    break;
  }
  return strokeValue(graphic.strokeColor(), graphic.maxLineWidth());
}

// A gradient is kept as a plain (non-colorway) copy, so that the history
// holds no count on the colour table's colours.
PVCoalescedAttributeChanges::Value PVCoalescedAttributeChanges::currentFill(const PVGraphic& graphic)
{
  // Type 1 is read as a colour and type 2 as a special fill. A type whose value turns out to be
  // absent, and any other type, is remembered as no fill.
  switch (graphic.fillType()) {
  case 1:
    if (std::optional<platform::Color> color = graphic.fillColor())
      return fillValue(*color, graphic);
    break;
  case 2:
    if (const std::shared_ptr<PVSpecialFill> special = graphic.specialFill()) {
      // Does not go through fillValue, which would refit a gradient to the graphic's box; undo has
      // to bring back the start and end points the gradient really had.
      std::shared_ptr<PVSpecialFill> copy = special->copyMe();
      if (copy) {
        copy->convertToNonColorway();
        return {[copy](PVGraphic& target) { target.setFill(copy); }, false};
      }
    }
    break;
  default:
    break;
  }
  return fillValue(std::monostate{}, graphic);
}

// Decides whether applying, undoing and redoing the change must also refresh boxes. Alpha keeps
// them and shadow and line width do not. For fill and stroke it depends on both ends: red to blue
// keeps the boxes, while none to red or red to none goes to the owner and the selection list.
Change PVCoalescedAttributeChanges::changeOf(Family family, const GraphicPtr& graphic, const Value& before,
                                             const Value& after)
{
  Boxes boxes = Boxes::OwnerAndList;
  if (family == kAlpha)
    boxes = Boxes::Kept;
  // A colour for a colour covers what it covered; gaining or losing a fill
  // or a stroke may not.
  if ((family == kFill || family == kStroke) && !before.none && !after.none)
    boxes = Boxes::Kept;
  return {graphic, before.setting, after.setting, boxes};
}

// --- Walks -------------------------------------------------------------------------------------

std::vector<attribute_changes::GraphicPtr> PVCoalescedAttributeChanges::walk(Family family) const
{
  // Without a selection list the walk is empty, so callers loop over nothing.
  const PVSelectionList* selection = actions_.selectionList();
  if (!selection)
    return {};
  const FamilyTraits& traits = kTraits[family];
  return traits.onTopLevel ? attribute_changes::topLevelGraphics(*selection, traits.includesLocked)
                           : attribute_changes::unlockedLeaves(*selection);
}

void PVCoalescedAttributeChanges::setActionName(Family family) const
{
  if (PVUndoer* undoer = actions_.owningView().undoer())
    undoer->setActionName(platform::localized(kTraits[family].actionName));
}

// --- Live changes ------------------------------------------------------------------------------

void PVCoalescedAttributeChanges::setShadowSelectedObjects()
{
  const PVToolContext* context = actions_.toolContext();
  if (!context)
    return;
  const std::optional<platform::Shadow> shadow =
      context->hasShadow() ? std::optional(context->shadow().unscaledShadow()) : std::nullopt;
  changeLive(kShadow, [&shadow](const PVGraphic&) { return shadowValue(shadow); });
}

void PVCoalescedAttributeChanges::changeLineWidthSelectedObjects()
{
  const PVToolContext* context = actions_.toolContext();
  if (!context)
    return;
  const double width = context->maxLineWidth();
  changeLive(kLineWidth, [width](const PVGraphic&) { return lineWidthValue(width); });
}

void PVCoalescedAttributeChanges::changeAlphaSelectedObjects()
{
  const PVToolContext* context = actions_.toolContext();
  if (!context)
    return;
  const double alpha = context->alpha();
  changeLive(kAlpha, [alpha](const PVGraphic&) { return alphaValue(alpha); });
}

void PVCoalescedAttributeChanges::changeFillSelectedObjects(const PVFillArgument& fill)
{
  changeLive(kFill, [&fill](const PVGraphic& graphic) { return fillValue(fill, graphic); });
}

void PVCoalescedAttributeChanges::changeStrokeSelectedObjects(const std::optional<platform::Color>& color)
{
  changeLive(kStroke, [this, &color](const PVGraphic& graphic) { return newStroke(color, graphic); });
}

// The width comes from the tool context just when a graphic gains a stroke. With a context width
// of 4, a graphic without a stroke and with width 1 gets colour and width 4; the next colour of
// the drag finds a stroke there and keeps the 4. Removing a stroke leaves the width alone.
PVCoalescedAttributeChanges::Value PVCoalescedAttributeChanges::newStroke(const std::optional<platform::Color>& color,
                                                                          const PVGraphic& graphic) const
{
  const PVToolContext* context = actions_.toolContext();
  const bool gains = color && !graphic.strokeColor() && context;
  return strokeValue(color, gains ? context->maxLineWidth() : graphic.maxLineWidth());
}

void PVCoalescedAttributeChanges::changeLive(Family family, const NewValue& newValue)
{
  PVSelectionList* selection = actions_.selectionList();
  if (!selection || selection->count() == 0)
    return;
  const FamilyTraits& traits = kTraits[family];
  if (traits.freezesColorUI)
    PVSettingsHub::shared().freezeColorUIUpdates();

  // Each family has its own run, so an alpha gesture and a fill gesture can be open together and
  // are recorded as separate steps.
  Run& run = runs_[family];
  // The area doubles as the mark of an open run. It gathers damage for the undo step, starting
  // with the group boxes as they were before the gesture's first change.
  if (!run.area) {
    run.area = PVDamageArea::damageArea();
    if (!traits.onTopLevel)
      selection->addTopLevelGroupsToDamageArea(*run.area);
  }
  // Covers this application alone and is posted below for the redraw, while run.area lives on
  // until the gesture is recorded.
  auto area = PVDamageArea::damageArea();
  // Members changing can change their groups' boxes.
  if (!traits.onTopLevel)
    selection->addTopLevelGroupsToDamageArea(*area);
  for (const GraphicPtr& graphic : walk(family)) {
    // Computed before the graphic is touched, because a new stroke depends on the colour and width
    // the graphic has now.
    Value after = newValue(*graphic);
    // The index offered is the place push_back is about to fill. A graphic seen earlier in the run
    // keeps its old index and its first value. The raw pointer is a sound key because touched
    // holds a shared pointer to the graphic for as long as the run lasts.
    const auto [at, first] = run.indexOf.try_emplace(graphic.get(), run.touched.size());
    if (first) {
      run.touched.push_back({graphic, currentValue(family, *graphic), {}});
      run.area->addDamageRect(graphic->totalBbox());
    }
    Touched& touched = run.touched[at->second];
    // Added before and after the change, so that both the area the graphic leaves and the area it
    // now covers are redrawn.
    area->addDamageRect(graphic->totalBbox());
    attribute_changes::apply(*graphic, after.setting, changeOf(family, graphic, touched.before, after).boxes,
                             selection);
    area->addDamageRect(graphic->totalBbox());
    // Overwrites the previous application's value. A width dragged from 2 through 10 to 4 is
    // therefore kept as before 2 and after 4, with the 10 forgotten.
    touched.after = std::move(after);
  }
  if (!traits.onTopLevel)
    selection->addTopLevelGroupsToDamageArea(*area);

  // Alpha moves no edges, so the selection's box stays valid. The other families mark it dirty
  // before posting, so that observers asking for the box get a fresh one.
  if (family != kAlpha) {
    selection->setBboxDirty();
    platform::NotificationCenter::defaultCenter().post(PVSelectionListBboxChanged, selection);
  }
  postDesignChanged(actions_.owningView().currentDesign(), PVDesignChangeGraphicsChanged, area);

  // Repeated calls coalesce on name and sender into one pending notification per family. The run
  // stays open until it arrives, and the palettes of a colour family stay frozen with it.
  if (actions_.postsCoalescedUndos()) {
    queue_.enqueueWhenIdle({traits.finishedNotification, &actions_, {}},
                           platform::CoalesceOnName | platform::CoalesceOnSender);
    return;
  }
  // With coalesced undos off nothing is recorded, so the run is dropped at once and the next call
  // starts from fresh values.
  runs_[family] = Run{};
  if (traits.freezesColorUI)
    PVSettingsHub::shared().thawColorUIUpdates();
}

void PVCoalescedAttributeChanges::finish(Family family)
{
  // Taken out first, so the family has no open run while its changes are recorded.
  Run run = std::exchange(runs_[family], Run{});
  // Recording was switched off since the notification was queued.
  if (!run.area)
    return;
  const FamilyTraits& traits = kTraits[family];
  // Without an undoer the graphics keep their new values and no step is made, but the palettes are
  // still thawed below.
  if (PVUndoer* undoer = actions_.owningView().undoer()) {
    std::vector<Change> changes;
    changes.reserve(run.touched.size());
    for (const Touched& touched : run.touched) {
      // The run's area already has the box from before the first change; this adds the final one.
      // Boxes in between are left out, since undo and redo go straight from one end to the other.
      // Graphics deselected during the gesture are still in touched and are recorded too.
      run.area->addDamageRect(touched.graphic->totalBbox());
      changes.push_back(changeOf(family, touched.graphic, touched.before, touched.after));
    }
    // Shown already: the step posts nothing now; undo and redo redraw the
    // boxes before the first call and after the last.
    PVCommandStep step(*undoer, run.area, traits.actionName);
    attribute_changes::recordChanges(*undoer, std::move(changes), actions_.selectionList());
  }
  if (traits.freezesColorUI)
    PVSettingsHub::shared().thawColorUIUpdates();
}

// --- Immediate forms -----------------------------------------------------------------------------

bool PVCoalescedAttributeChanges::changeNow(Family family, const std::vector<GraphicPtr>& graphics,
                                            const NewValue& newValue, PVDamageArea& area)
{
  // Does nothing at all without an undoer or a selection list, unlike a live change, which goes
  // ahead without an undoer. It posts no notification and opens no step: the caller supplies the
  // area, and the result tells whether any change could have altered boxes.
  PVUndoer* undoer = actions_.owningView().undoer();
  PVSelectionList* selection = actions_.selectionList();
  if (!undoer || !selection)
    return false;
  std::vector<Change> changes;
  bool boxesChanged = false;
  for (const GraphicPtr& graphic : graphics) {
    // Both values are read before apply: the old one would otherwise describe the new state, and a
    // new stroke would see a colour already set.
    const Value before = currentValue(family, *graphic);
    const Value after = newValue(*graphic);
    Change change = changeOf(family, graphic, before, after);
    area.addDamageRect(graphic->totalBbox());
    attribute_changes::apply(*graphic, after.setting, change.boxes, selection);
    area.addDamageRect(graphic->totalBbox());
    boxesChanged = boxesChanged || change.boxes == Boxes::OwnerAndList;
    changes.push_back(std::move(change));
  }
  // Recorded in one call after the loop, in the order the graphics were changed.
  attribute_changes::recordChanges(*undoer, std::move(changes), selection);
  return boxesChanged;
}

void PVCoalescedAttributeChanges::setShadowNow(PVDamageArea& area)
{
  const PVToolContext* context = actions_.toolContext();
  const PVSelectionList* selection = actions_.selectionList();
  if (!context || !selection || selection->count() == 0)
    return;
  setActionName(kShadow);
  // Takes its own list in place of walk, leaving out what the instancing-aware walk excludes; the
  // live form uses the ordinary top-level walk.
  std::vector<GraphicPtr> graphics = attribute_changes::topLevelGraphicsOutsideInstancing(*selection, true);
  // No shadow onto no shadow is no change.
  if (!context->hasShadow())
    std::erase_if(graphics, [](const GraphicPtr& graphic) { return !graphic->hasShadow(); });
  const std::optional<platform::Shadow> shadow =
      context->hasShadow() ? std::optional(context->shadow().unscaledShadow()) : std::nullopt;
  changeNow(
      kShadow, graphics, [&shadow](const PVGraphic&) { return shadowValue(shadow); }, area);
}

void PVCoalescedAttributeChanges::changeLineWidthNow(PVDamageArea& area)
{
  const PVToolContext* context = actions_.toolContext();
  if (!context || !actions_.selectionList() || actions_.selectionList()->count() == 0)
    return;
  setActionName(kLineWidth);
  const double width = context->maxLineWidth();
  changeNow(
      kLineWidth, walk(kLineWidth), [width](const PVGraphic&) { return lineWidthValue(width); }, area);
}

void PVCoalescedAttributeChanges::changeAlphaNow(PVDamageArea& area)
{
  const PVToolContext* context = actions_.toolContext();
  if (!context || !actions_.selectionList() || actions_.selectionList()->count() == 0)
    return;
  setActionName(kAlpha);
  const double alpha = context->alpha();
  changeNow(
      kAlpha, walk(kAlpha), [alpha](const PVGraphic&) { return alphaValue(alpha); }, area);
}

// Sets no action name, unlike the shadow, line width and alpha forms; the stroke form below leaves
// it alone as well.
void PVCoalescedAttributeChanges::changeFillNow(const PVFillArgument& fill, PVDamageArea& area)
{
  if (!actions_.selectionList() || actions_.selectionList()->count() == 0)
    return;
  changeNow(
      kFill, walk(kFill), [&fill](const PVGraphic& graphic) { return fillValue(fill, graphic); }, area);
}

void PVCoalescedAttributeChanges::changeStrokeNow(const std::optional<platform::Color>& color, PVDamageArea& area)
{
  PVSelectionList* selection = actions_.selectionList();
  if (!selection || selection->count() == 0)
    return;
  const bool boxesChanged = changeNow(
      kStroke, walk(kStroke), [this, &color](const PVGraphic& graphic) { return newStroke(color, graphic); }, area);
  // True once a single graphic gained or lost its stroke. Recolouring stroked graphics from red to
  // blue leaves it false, and the selection's box is neither marked dirty nor announced.
  if (boxesChanged) {
    selection->setBboxDirty();
    platform::NotificationCenter::defaultCenter().post(PVSelectionListBboxChanged, selection);
  }
}
