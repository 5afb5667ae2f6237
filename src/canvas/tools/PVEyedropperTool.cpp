/*
 * A click copies the look of the graphic under the pointer to the tool context and to the selected
 * graphics. mouseUp picks the graphic, takeAttributes stores what it reports in two records, and
 * the apply methods read those records, so they must run after it. Each of them filters by the
 * user's eyedropper choices, loads the context and then issues the matching selection command. The
 * commands share one undo group and one damage area, and observers are notified once the group is
 * closed.
 */
#include "canvas/tools/PVEyedropperTool.h"

#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVGraphicPickerView.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"
#include "canvas/engine/PVToolRegistry.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVEyedropperPick.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "model/PVUndoer.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/paint/PVShadow.h"

#include "platform/runtime/NotificationCenter.h"

namespace {

// These values are compared with the fill type a graphic reports and are handed back to the tool
// context; a fill type outside the three changes nothing in applyFill.
constexpr std::uint64_t kNoFill = 0;
constexpr std::uint64_t kFlatFill = 1;
constexpr std::uint64_t kGradientFill = 2;
constexpr std::int32_t kNormalBlendMode = 0;

}  // namespace

PVEyedropperTool::PVEyedropperTool()
{
  toolType_ = PVToolRegistry::kEyedropperTool;
  toolName_ = "Eyedropper Tool";
  toolCursor_ = PVCursors::pixelPickCursor();
}

// The picker needs an owner that is also a PVGraphicPickerView. With any other owner it stays
// null, and clicks then pick nothing.
void PVEyedropperTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  const auto* view = dynamic_cast<const PVGraphicPickerView*>(owner_);
  graphicPicker_ = view ? std::make_unique<PVGraphicPicker>(*view) : nullptr;
}

void PVEyedropperTool::endTool()
{
  graphicPicker_.reset();
  // An empty pick lets go of the graphics held since the last click.
  pick_ = PVGraphicPickerPick{};
}

void PVEyedropperTool::mouseUp(_ToolEngineEvent& event)
{
  // Starting from an empty pick means a click that hits nothing, or has no picker, returns below
  // without changing the context or the selection.
  pick_ = PVGraphicPickerPick{};
  if (graphicPicker_)
    graphicPicker_->pickAtPoint(event.point, pick_);
  // Held for the click: the flash and the commands may drop the design's hold.
  const std::shared_ptr<PVGraphic> primitive = pick_.primitiveGraphic;
  // Falling back to the primitive makes both references name the same object, which takeAttributes
  // reads as "not inside a group".
  const std::shared_ptr<PVGraphic> topLevel = pick_.graphic ? pick_.graphic : primitive;
  if (!primitive || !toolContext_)
    return;
  if (toolEngine_)
    toolEngine_->flashGraphic(primitive.get());
  // The records must be filled before the commands run: their fill type decides the order of fill
  // and stroke below.
  takeAttributes(*primitive, *topLevel);

  // A copy, so the choices stay fixed while the context they came from is being loaded.
  const PVEyedropperPick choices = *toolContext_->eyedropperPick();
  PVCanvasActions* actions = owner_ ? owner_->actions() : nullptr;
  // The context is loaded piece by piece; its panels hear of it once, below.
  toolContext_->setPostsChangeNotifications(false);
  // One area gathers the damage of all the commands and serves undo, redo and the design
  // notification alike.
  const std::shared_ptr<PVDamageArea> area = PVDamageArea::damageArea();
  if (undoer_)
    undoer_->beginUndoGroupingWithUndoDamageArea(area);
  // Filling first keeps a path that trades its stroke for a fill from ever
  // being without both, which it would refuse; likewise the other way.
  if (primitiveAttributeRecord_.fillType != kNoFill) {
    applyFill(choices, actions, *area);
    applyStroke(choices, actions, *area);
  } else {
    // For example, a selected path with only a fill, given the look of a graphic with only a
    // stroke, gains the stroke before it loses the fill.
    applyStroke(choices, actions, *area);
    applyFill(choices, actions, *area);
  }
  applyLineAttributes(choices, actions, *area);
  applyGroupableAttributes(choices, actions, *area);
  // The step keeps the name the last command gave it.
  if (undoer_)
    undoer_->endUndoGroupingWithRedoDamageArea(area);
  // No path returns between switching the notifications off and on again. An early return added
  // there would leave the context silent and the undo group open.
  toolContext_->setPostsChangeNotifications(true);

  // The design is reported as changed only if there was a selection to change; the context is
  // announced after every successful pick, since it is loaded even with nothing selected.
  if (selectionList_ && selectionList_->count() > 0)
    postDesignChanged(owner_ ? owner_->currentDesign() : changeNotificationObject_, PVDesignChangeGraphicsChanged,
                      area);
  platform::NotificationCenter::defaultCenter().post(PVToolContextChanged, toolContext_);
}

// The primitive supplies every kind of attribute, the top-level graphic only the groupable ones.
// Whether the pick lies inside a group is decided by comparing addresses, so the caller must pass
// the same object twice for a graphic picked on its own.
void PVEyedropperTool::takeAttributes(const PVGraphic& primitive, const PVGraphic& topLevel)
{
  primitiveAttributeRecord_ = AttributeRecord{};
  primitive.reportGroupableAttributes(primitiveAttributeRecord_);
  primitive.reportOtherAttributes(primitiveAttributeRecord_);
  // Cleared at every click, so that a group picked earlier never speaks
  // for a graphic picked on its own.
  groupAttributeRecord_ = AttributeRecord{};
  pickedInsideGroup_ = &topLevel != &primitive;
  if (pickedInsideGroup_)
    topLevel.reportGroupableAttributes(groupAttributeRecord_);
}

// A picked graphic that cannot have a fill leaves context and selection as they are, which differs
// from one that can but has none: that one removes the fill.
void PVEyedropperTool::applyFill(const PVEyedropperPick& choices, PVCanvasActions* actions, PVDamageArea& area)
{
  const AttributeRecord& picked = primitiveAttributeRecord_;
  if (!choices.pickFillColor() || !picked.allowsFill)
    return;
  switch (picked.fillType) {
  case kGradientFill: {
    if (!picked.gradientFill)
      return;
    // The conversion below alters the gradient, so it works on a copy and the picked graphic keeps
    // its own.
    auto gradient = std::dynamic_pointer_cast<PVGradientFill>(picked.gradientFill->copyMe());
    if (!gradient)
      return;
    gradient->convertToNonColorway();
    toolContext_->setIsFilled(true);
    toolContext_->setGradientFill(gradient);
    toolContext_->setFillType(kGradientFill);
    if (actions)
      actions->_changeFillSelectedObjects(PVFillArgument(std::shared_ptr<PVSpecialFill>(gradient)), area);
    return;
  }
  case kFlatFill:
    if (!picked.fillColor)
      return;
    toolContext_->setIsFilled(true);
    toolContext_->setFillColor(*picked.fillColor);
    toolContext_->setFillType(kFlatFill);
    if (actions)
      actions->_changeFillSelectedObjects(PVFillArgument(*picked.fillColor), area);
    return;
  // Only the filled flag is cleared; the context's fill colour, gradient and fill type are not
  // touched here.
  case kNoFill:
    toolContext_->setIsFilled(false);
    if (actions)
      actions->_changeFillSelectedObjects(PVFillArgument(std::monostate{}), area);
    return;
  default:
    return;
  }
}

// A stroke flag without a colour counts as no stroke and removes the selection's stroke, unlike a
// flat fill without a colour, which is skipped.
void PVEyedropperTool::applyStroke(const PVEyedropperPick& choices, PVCanvasActions* actions, PVDamageArea& area)
{
  const AttributeRecord& picked = primitiveAttributeRecord_;
  if (!choices.pickStrokeColor() || !picked.allowsStroke)
    return;
  if (picked.isStroked && picked.strokeColor) {
    toolContext_->setIsStroked(true);
    toolContext_->setStrokeColor(*picked.strokeColor);
    if (actions)
      actions->_changeStrokeSelectedObjects(picked.strokeColor, area);
    return;
  }
  toolContext_->setIsStroked(false);
  if (actions)
    actions->_changeStrokeSelectedObjects(std::nullopt, area);
}

// An attribute passes two gates: the user's choice and the bit saying that the picked graphic
// reported it. Caps and arrowheads depend on the open-stroke bit, while width, join and dash
// depend on the common one. The width, dash and arrow commands are passed no value, only the area,
// so keep the context loaded before them.
void PVEyedropperTool::applyLineAttributes(const PVEyedropperPick& choices, PVCanvasActions* actions,
                                           PVDamageArea& area)
{
  const AttributeRecord& picked = primitiveAttributeRecord_;
  const bool commonStroke = picked.isSet.commonStrokeAttributes();
  const bool openStroke = picked.isSet.openStrokeOnlyAttributes();
  if (choices.pickMaxLineWidth() && commonStroke) {
    toolContext_->setMaxLineWidth(picked.maxLineWidth);
    if (actions)
      actions->_changeLineWidthSelectedObjects(area);
  }
  if (choices.pickLineJoin() && commonStroke) {
    toolContext_->setLineJoinStyle(picked.lineJoinStyle);
    if (actions)
      actions->_changeLineJoinStyleSelectedObjects(picked.lineJoinStyle, area);
  }
  if (choices.pickLineCap() && openStroke) {
    toolContext_->setLineCapStyle(picked.lineCapStyle);
    if (actions)
      actions->_changeLineCapStyleSelectedObjects(picked.lineCapStyle, area);
  }
  if (choices.pickLineDash() && commonStroke) {
    toolContext_->setLineDashName(picked.lineDashName);
    if (actions)
      actions->_changeLineDashNameSelectedObjects(area);
  }
  // One choice covers both ends, so two commands run; the caller's undo group keeps them in a
  // single step.
  if (choices.pickArrowheads() && openStroke) {
    toolContext_->setStartArrowName(picked.startArrowName);
    toolContext_->setEndArrowName(picked.endArrowName);
    if (actions) {
      actions->_changeStartArrowNameSelectedObjects(area);
      actions->_changeEndArrowNameSelectedObjects(area);
    }
  }
  if (choices.pickSoftEdges() && picked.isSet.softEdgesAttributes()) {
    toolContext_->setSoftEdges(picked.softEdges);
    if (actions)
      actions->_setSoftEdgesSelectedObjects(picked.softEdges, area);
  }
}

// Shadow, blend mode and alpha can come from the group or from the member inside it, and either
// one reporting the attribute is enough. Which of them wins is settled separately for each
// attribute.
void PVEyedropperTool::applyGroupableAttributes(const PVEyedropperPick& choices, PVCanvasActions* actions,
                                                PVDamageArea& area)
{
  const AttributeRecord& picked = primitiveAttributeRecord_;
  const AttributeRecord& group = groupAttributeRecord_;
  const auto reported = [&](bool (_isSetStruct::*bit)() const) {
    return (picked.isSet.*bit)() || (group.isSet.*bit)();
  };

  if (choices.pickShadow() && reported(&_isSetStruct::shadowAttributes)) {
    // The group's shadow wins if it has one; otherwise the member's state is taken, including
    // having no shadow, which switches the context's shadow off but keeps its settings.
    if (pickedInsideGroup_ && group.hasShadow && group.shadow) {
      toolContext_->setHasShadow(true);
      toolContext_->setShadow(*group.shadow);
    } else {
      toolContext_->setHasShadow(picked.hasShadow);
      if (picked.hasShadow && picked.shadow)
        toolContext_->setShadow(*picked.shadow);
    }
    if (actions)
      actions->_setShadowSelectedObjects(area);
  }
  if (choices.pickBlendMode() && reported(&_isSetStruct::blendModeAttributes)) {
    // A group in normal mode lets its member's own mode show.
    const std::int32_t mode =
        pickedInsideGroup_ && group.blendMode != kNormalBlendMode ? group.blendMode : picked.blendMode;
    // A group in mode 3 with a member in mode 5 gives 3; a group in mode 0 gives the member's 5.
    toolContext_->setBlendMode(mode);
    if (actions)
      actions->_setBlendModeSelectedObjects(mode, area);
  }
  if (choices.pickAlpha() && reported(&_isSetStruct::alphaAttributes)) {
    // Inside a group the group's alpha replaces the member's and is not multiplied with it: group
    // 0.5 and member 0.8 give 0.5, not 0.4.
    toolContext_->setAlpha(pickedInsideGroup_ ? group.alpha : picked.alpha);
    if (actions)
      actions->_changeAlphaSelectedObjects(area);
  }
}
