// The attribute commands of PVGraphicViewActions. The five that continuous
// controls drive (shadow, stroke width, alpha, fill, stroke colour) go
// through PVCoalescedAttributeChanges, which records one step per gesture;
// the seven that pop-ups and menu items choose once (join, cap, arrowheads,
// dash, soft edges, blend mode) record one step per call here.
//
// Every command has an immediate form that changes the graphics inside an
// undo group its caller has opened (the eyedropper takes several attributes
// from one graphic as one step).

#include "commands/PVGraphicViewActions.h"

#include "commands/AttributeChanges.h"
#include "commands/PVCoalescedAttributeChanges.h"
#include "commands/PVCommandStep.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "platform/runtime/Localization.h"

#include <optional>
#include <string>

using attribute_changes::Boxes;

namespace {

// How one of the seven direct attributes is read, written and walked.
template <typename T>
struct DirectAttribute {
  // Set by the immediate form; none keeps the caller's name (the cap: the
  // eyedropper's step keeps its own).
  const char* actionName;
  // The public command's name for its step.
  const char* stepName;
  bool onTopLevel;
  Boxes boxes;
  T (*read)(const PVGraphic&);
  void (*write)(PVGraphic&, const T&);
};

const DirectAttribute<std::uint64_t> kLineJoin{
    .actionName = "Change Line Join",
    .stepName = "Change Line Join",
    .onTopLevel = false,
    .boxes = Boxes::OwnerDirty,
    .read = [](const PVGraphic& g) { return g.lineJoinStyle(); },
    .write = [](PVGraphic& g, const std::uint64_t& join) { g.setLineJoinStyle(join); },
};

const DirectAttribute<std::uint64_t> kLineCap{
    .actionName = nullptr,
    .stepName = "Change Line Cap",
    .onTopLevel = false,
    .boxes = Boxes::OwnerDirty,
    .read = [](const PVGraphic& g) { return g.lineCapStyle(); },
    .write = [](PVGraphic& g, const std::uint64_t& cap) { g.setLineCapStyle(cap); },
};

const DirectAttribute<std::optional<std::string>> kStartArrow{
    .actionName = "Change Start Arrow",
    .stepName = "Change Start Arrow",
    .onTopLevel = false,
    .boxes = Boxes::OwnerDirty,
    .read = [](const PVGraphic& g) { return g.startArrowName(); },
    .write = [](PVGraphic& g, const std::optional<std::string>& name) { g.setStartArrowName(name); },
};

const DirectAttribute<std::optional<std::string>> kEndArrow{
    .actionName = "Change End Arrow",
    .stepName = "Change End Arrow",
    .onTopLevel = false,
    .boxes = Boxes::OwnerDirty,
    .read = [](const PVGraphic& g) { return g.endArrowName(); },
    .write = [](PVGraphic& g, const std::optional<std::string>& name) { g.setEndArrowName(name); },
};

const DirectAttribute<std::optional<std::string>> kLineDash{
    .actionName = "Change Line Dash",
    .stepName = "Change Line Dash",
    .onTopLevel = false,
    .boxes = Boxes::Kept,
    .read = [](const PVGraphic& g) { return g.lineDashName(); },
    .write = [](PVGraphic& g, const std::optional<std::string>& name) { g.setLineDashName(name); },
};

// Soft edges widen what a graphic paints, and the graphic leaves its box
// as it was: the box is worked out again here so that the redraw covers
// the edges.
const DirectAttribute<bool> kSoftEdges{
    .actionName = "Set Soft Edges",
    .stepName = "Set Soft Edges",
    .onTopLevel = false,
    .boxes = Boxes::OwnerDirty,
    .read = [](const PVGraphic& g) { return g.softEdges(); },
    .write =
        [](PVGraphic& g, const bool& on) {
          g.setSoftEdges(on);
          g.resetBounds();
        },
};

// Carried by a group itself, like shadow and alpha.
const DirectAttribute<std::int32_t> kBlendMode{
    .actionName = "Set Blend Mode",
    .stepName = "Set Blend Mode",
    .onTopLevel = true,
    .boxes = Boxes::Kept,
    .read = [](const PVGraphic& g) { return g.blendMode(); },
    .write = [](PVGraphic& g, const std::int32_t& mode) { g.setBlendMode(mode); },
};

// The immediate form of a direct attribute: every unlocked graphic of the
// walk takes `value`, its boxes before and after are redrawn, and one entry
// puts the old values back.
template <typename T>
void changeDirectly(PVUndoer& undoer, PVSelectionList& selection, const DirectAttribute<T>& attribute, const T& value,
                    PVDamageArea& area)
{
  if (selection.count() == 0)
    return;
  if (attribute.actionName)
    undoer.setActionName(platform::localized(attribute.actionName));
  const std::vector<attribute_changes::GraphicPtr> graphics =
      attribute.onTopLevel ? attribute_changes::topLevelGraphicsOutsideInstancing(selection, false)
                           : attribute_changes::unlockedLeaves(selection);
  const auto write = attribute.write;
  const attribute_changes::Setting after = [write, value](PVGraphic& graphic) { write(graphic, value); };
  std::vector<attribute_changes::Change> changes;
  changes.reserve(graphics.size());
  for (const attribute_changes::GraphicPtr& graphic : graphics) {
    const T old = attribute.read(*graphic);
    area.addDamageRect(graphic->totalBbox());
    attribute_changes::apply(*graphic, after, attribute.boxes, &selection);
    area.addDamageRect(graphic->totalBbox());
    changes.push_back({graphic, [write, old](PVGraphic& target) { write(target, old); }, after, attribute.boxes});
  }
  attribute_changes::recordChanges(undoer, std::move(changes), &selection);
}

}  // namespace

// --- Live changes --------------------------------------------------------------------------------

PVCoalescedAttributeChanges& PVGraphicViewActions::coalescedAttributes()
{
  if (!coalescedAttributes_)
    coalescedAttributes_ = std::make_unique<PVCoalescedAttributeChanges>(*this, runLoop_);
  return *coalescedAttributes_;
}

void PVGraphicViewActions::setShadowSelectedObjects()
{
  coalescedAttributes().setShadowSelectedObjects();
}

void PVGraphicViewActions::changeLineWidthSelectedObjects()
{
  coalescedAttributes().changeLineWidthSelectedObjects();
}

void PVGraphicViewActions::changeAlphaSelectedObjects()
{
  coalescedAttributes().changeAlphaSelectedObjects();
}

void PVGraphicViewActions::changeFillSelectedObjects(const PVFillArgument& fill)
{
  coalescedAttributes().changeFillSelectedObjects(fill);
}

void PVGraphicViewActions::changeStrokeSelectedObjects(const std::optional<platform::Color>& color)
{
  coalescedAttributes().changeStrokeSelectedObjects(color);
}

void PVGraphicViewActions::_setShadowSelectedObjects(PVDamageArea& area)
{
  coalescedAttributes().setShadowNow(area);
}

void PVGraphicViewActions::_changeLineWidthSelectedObjects(PVDamageArea& area)
{
  coalescedAttributes().changeLineWidthNow(area);
}

void PVGraphicViewActions::_changeAlphaSelectedObjects(PVDamageArea& area)
{
  coalescedAttributes().changeAlphaNow(area);
}

void PVGraphicViewActions::_changeFillSelectedObjects(const PVFillArgument& fill, PVDamageArea& area)
{
  coalescedAttributes().changeFillNow(fill, area);
}

void PVGraphicViewActions::_changeStrokeSelectedObjects(const std::optional<platform::Color>& color, PVDamageArea& area)
{
  coalescedAttributes().changeStrokeNow(color, area);
}

// --- One step per call ---------------------------------------------------------------------------

namespace {

// Join, cap, arrowheads and dash: members changing can change their
// groups' boxes, so the groups are redrawn before and after, and the
// selection's boxes are worked out again.
template <typename T>
void changeInStepWithBoxes(PVUndoer& undoer, PVSelectionList& selection, const DirectAttribute<T>& attribute,
                           const T& value, const std::shared_ptr<PVDamageArea>& area)
{
  PVCommandStep step(undoer, area, attribute.stepName);
  selection.addTopLevelGroupsToDamageArea(*area);
  changeDirectly(undoer, selection, attribute, value, *area);
  selection.addTopLevelGroupsToDamageArea(*area);
  PVSelectionList* list = &selection;
  step.record([list] { list->setBboxDirty(); }, [list] { list->setBboxDirty(); });
  step.close();
  selection.setBboxDirty();
}

}  // namespace

void PVGraphicViewActions::changeLineJoinStyleSelectedObjects(std::uint64_t join)
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  changeInStepWithBoxes(*undoer(), *selectionList_, kLineJoin, join, area);
  postSelectionBboxChanged();
  postDesignChanged(area);
}

void PVGraphicViewActions::changeLineCapStyleSelectedObjects(std::uint64_t cap)
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  changeInStepWithBoxes(*undoer(), *selectionList_, kLineCap, cap, area);
  postSelectionBboxChanged();
  postDesignChanged(area);
}

void PVGraphicViewActions::changeStartArrowNameSelectedObjects()
{
  if (!hasSelection() || !toolContext_)
    return;
  auto area = PVDamageArea::damageArea();
  changeInStepWithBoxes(*undoer(), *selectionList_, kStartArrow, toolContext_->startArrowName(), area);
  postSelectionBboxChanged();
  postDesignChanged(area);
}

void PVGraphicViewActions::changeEndArrowNameSelectedObjects()
{
  if (!hasSelection() || !toolContext_)
    return;
  auto area = PVDamageArea::damageArea();
  changeInStepWithBoxes(*undoer(), *selectionList_, kEndArrow, toolContext_->endArrowName(), area);
  postSelectionBboxChanged();
  postDesignChanged(area);
}

void PVGraphicViewActions::changeLineDashNameSelectedObjects()
{
  if (!hasSelection() || !toolContext_)
    return;
  auto area = PVDamageArea::damageArea();
  changeInStepWithBoxes(*undoer(), *selectionList_, kLineDash, toolContext_->lineDashName(), area);
  postSelectionBboxChanged();
  postDesignChanged(area);
}

void PVGraphicViewActions::setSoftEdgesSelectedObjects(bool on)
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  {
    PVCommandStep step(*undoer(), area, kSoftEdges.stepName);
    changeDirectly(*undoer(), *selectionList_, kSoftEdges, on, *area);
  }
  postDesignChanged(area);
}

void PVGraphicViewActions::setBlendModeSelectedObjects(std::int32_t mode)
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  {
    PVCommandStep step(*undoer(), area, kBlendMode.stepName);
    changeDirectly(*undoer(), *selectionList_, kBlendMode, mode, *area);
  }
  postDesignChanged(area);
}

// --- Immediate forms of the direct attributes ---------------------------------------------------------

void PVGraphicViewActions::_changeLineJoinStyleSelectedObjects(std::uint64_t join, PVDamageArea& area)
{
  if (undoer() && selectionList_)
    changeDirectly(*undoer(), *selectionList_, kLineJoin, join, area);
}

void PVGraphicViewActions::_changeLineCapStyleSelectedObjects(std::uint64_t cap, PVDamageArea& area)
{
  if (undoer() && selectionList_)
    changeDirectly(*undoer(), *selectionList_, kLineCap, cap, area);
}

void PVGraphicViewActions::_changeStartArrowNameSelectedObjects(PVDamageArea& area)
{
  if (undoer() && selectionList_ && toolContext_)
    changeDirectly(*undoer(), *selectionList_, kStartArrow, toolContext_->startArrowName(), area);
}

void PVGraphicViewActions::_changeEndArrowNameSelectedObjects(PVDamageArea& area)
{
  if (undoer() && selectionList_ && toolContext_)
    changeDirectly(*undoer(), *selectionList_, kEndArrow, toolContext_->endArrowName(), area);
}

void PVGraphicViewActions::_changeLineDashNameSelectedObjects(PVDamageArea& area)
{
  if (undoer() && selectionList_ && toolContext_)
    changeDirectly(*undoer(), *selectionList_, kLineDash, toolContext_->lineDashName(), area);
}

void PVGraphicViewActions::_setSoftEdgesSelectedObjects(bool on, PVDamageArea& area)
{
  if (undoer() && selectionList_)
    changeDirectly(*undoer(), *selectionList_, kSoftEdges, on, area);
}

void PVGraphicViewActions::_setBlendModeSelectedObjects(std::int32_t mode, PVDamageArea& area)
{
  if (undoer() && selectionList_)
    changeDirectly(*undoer(), *selectionList_, kBlendMode, mode, area);
}
