#include "commands/PVGraphicViewDragAndDropHandler.h"

#include "commands/PVClipboardServices.h"
#include "commands/PVCommandStep.h"
#include "commands/PVCopiedForms.h"
#include "commands/PVPasteboardTypes.h"
#include "commands/PVPastedGraphicsReader.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/engine/PVTool.h"
#include "canvas/interfaces/PVToolDriver.h"

#include "model/PVDamageArea.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVGrid.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/transfer/InProcessObjects.h"
#include "platform/gui/transfer/Pasteboard.h"

#include <algorithm>
#include <cmath>

using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::Point;
using platform::Rect;
namespace gui = platform::gui;
using GraphicPtr = std::shared_ptr<PVGraphic>;

namespace {

// The drag's dictionary under the program's own type, when it is one.
std::optional<PlistDictionary> draggedDictionary(const gui::Pasteboard& pasteboard)
{
  std::optional<PlistValue> value = pasteboard.propertyListForType(PVGraphicObjectsPboardType);
  const PlistDictionary* dict = value ? value->asDictionary() : nullptr;
  if (!dict)
    return std::nullopt;
  return *dict;
}

// A number of the dictionary that must be finite to mean anything.
std::optional<double> finiteReal(const PlistDictionary& dict, const char* key)
{
  const std::optional<double> value = dict.number(key);
  return value && std::isfinite(*value) ? value : std::nullopt;
}

// A graphic still drawn in a design: deleting it takes it out of its owner
// and releases what it holds; the undo history keeps it alive regardless.
bool liesInDesign(const PVGraphic& graphic)
{
  const PVGraphicOwner* owner = graphic.owner();
  return owner && !graphic.resourcesReleased() && owner->positionOfGraphic(graphic) != PVGraphicOwner::kNotFound;
}

// The pasteboard types a canvas is registered for; those without a case
// below are refused until their drops are built.
const std::vector<std::string>& draggedTypes()
{
  static const std::vector<std::string> types{
      PVGraphicObjectsPboardType, "PVGradientPboardType", gui::kColorPboardType,  gui::kPDFPboardType,
      gui::kPostScriptPboardType, gui::kTIFFPboardType,   gui::kStringPboardType, gui::kFilenamesPboardType};
  return types;
}

// Makes a canvas's registry and colour table the current ones for a scope.
class CanvasNumbersAndColours {
public:
  explicit CanvasNumbersAndColours(const PVGraphicView& canvas)
  {
    PVSettingsHub::shared().pushSerialNumRegistry(canvas.objectSerialNumRegistry());
    PVSettingsHub::shared().pushColorwayManager(canvas.colorwayManager());
  }
  ~CanvasNumbersAndColours()
  {
    PVSettingsHub::shared().popColorwayManager();
    PVSettingsHub::shared().popSerialNumRegistry();
  }
  CanvasNumbersAndColours(const CanvasNumbersAndColours&) = delete;
  CanvasNumbersAndColours& operator=(const CanvasNumbersAndColours&) = delete;
};

}  // namespace

PVGraphicViewDragAndDropHandler::PVGraphicViewDragAndDropHandler(PVGraphicView& view) : owningView_(view)
{
  registerForDraggedTypes(view, draggedTypes());
}

PVTool* PVGraphicViewDragAndDropHandler::toolTakingDrag(const gui::DraggingInfo& info) const
{
  PVToolDriver* engine = owningView_.toolEngine();
  PVTool* tool = engine ? engine->currentTool() : nullptr;
  if (!tool || !tool->toolIsDragDestination() || !info.draggingPasteboard)
    return nullptr;
  const std::vector<std::string> types = tool->pboardTypesForTool();
  const bool shared = std::any_of(types.begin(), types.end(),
                                  [&](const std::string& type) { return info.draggingPasteboard->hasType(type); });
  return shared ? tool : nullptr;
}

bool PVGraphicViewDragAndDropHandler::creationLayerWriteable() const
{
  const PVDesign* design = owningView_.currentDesign();
  return design && design->creationLayer() && design->creationLayer()->writeable();
}

gui::DragOperation PVGraphicViewDragAndDropHandler::draggingEntered(gui::DraggingInfo& info)
{
  if (!owningView_.isMaster())
    return gui::kDragOperationNone;
  if (PVTool* tool = toolTakingDrag(info))
    tool->toolDraggingEntered(info);
  return gui::kDragOperationCopy;
}

gui::DragOperation PVGraphicViewDragAndDropHandler::draggingUpdated(gui::DraggingInfo& info)
{
  if (!info.draggingPasteboard)
    return gui::kDragOperationNone;
  if (PVTool* tool = toolTakingDrag(info))
    return tool->toolDraggingUpdated(info);
  if (info.draggingPasteboard->hasType(PVGraphicObjectsPboardType))
    return graphicObjCopyDraggingUpdated(info);
  return gui::kDragOperationNone;
}

void PVGraphicViewDragAndDropHandler::draggingExited(gui::DraggingInfo& info)
{
  if (PVTool* tool = toolTakingDrag(info))
    tool->toolDraggingExited(info);
}

bool PVGraphicViewDragAndDropHandler::performDragOperation(gui::DraggingInfo& info)
{
  if (!info.draggingPasteboard)
    return false;
  if (PVTool* tool = toolTakingDrag(info))
    return tool->toolPerformDragOperation(info);
  if (info.draggingPasteboard->hasType(PVGraphicObjectsPboardType))
    return graphicObjCopyPerformDragOperation(info);
  return false;
}

gui::DragOperation PVGraphicViewDragAndDropHandler::graphicObjCopyDraggingUpdated(gui::DraggingInfo& info) const
{
  // The tokens mean nothing on data from elsewhere: such a drag is refused.
  const bool ours = info.draggingPasteboard && info.draggingPasteboard->isInProcess();
  return ours && creationLayerWriteable() ? gui::kDragOperationCopy : gui::kDragOperationNone;
}

std::vector<GraphicPtr> PVGraphicViewDragAndDropHandler::draggedGraphics(const gui::DraggingInfo& info) const
{
  std::vector<GraphicPtr> graphics;
  const gui::Pasteboard& pasteboard = *info.draggingPasteboard;
  const std::optional<PlistDictionary> dict = draggedDictionary(pasteboard);
  const PlistArray* tokens = dict ? dict->array(PVPboardGraphicObjectsArrayKey) : nullptr;
  if (!tokens)
    return graphics;
  for (const PlistValue& token : *tokens) {
    const std::optional<std::int64_t> number = token.asInteger();
    if (!number)
      continue;
    if (GraphicPtr graphic = gui::InProcessObjects::shared().resolve<PVGraphic>(pasteboard, *number))
      if (liesInDesign(*graphic))
        graphics.push_back(std::move(graphic));
  }
  return graphics;
}

Point PVGraphicViewDragAndDropHandler::dropTranslation(const gui::DraggingInfo& info) const
{
  const std::optional<PlistDictionary> dict = draggedDictionary(*info.draggingPasteboard);
  const Point p = owningView_.convertPointFromView(info.draggingLocation, nullptr);
  const std::optional<double> x = dict ? finiteReal(*dict, PVPboardXPositionKey) : std::nullopt;
  const std::optional<double> y = dict ? finiteReal(*dict, PVPboardYPositionKey) : std::nullopt;
  if (!x || !y)
    return {0, 0};
  Point v(*x - p.x, *y - p.y);
  const PVGrid* grid = owningView_.grid();
  const std::optional<double> bx = finiteReal(*dict, PVPboardBboxXKey);
  const std::optional<double> by = finiteReal(*dict, PVPboardBboxYKey);
  const std::optional<double> bw = finiteReal(*dict, PVPboardBboxWidthKey);
  const std::optional<double> bh = finiteReal(*dict, PVPboardBboxHeightKey);
  // The grid puts a corner or the centre of the moved box on a snap point.
  if (grid && grid->snapToGrid() && bx && by && bw && bh)
    v = grid->snappedMoveVectorForRect(Rect(*bx, *by, *bw, *bh), v);
  return {-v.x, -v.y};
}

bool PVGraphicViewDragAndDropHandler::graphicObjCopyPerformDragOperation(gui::DraggingInfo& info)
{
  PVDesign* design = owningView_.currentDesign();
  PVUndoer* undoer = owningView_.undoer();
  if (!creationLayerWriteable() || !undoer || !info.draggingPasteboard || !info.draggingPasteboard->isInProcess())
    return false;
  const std::vector<GraphicPtr> dragged = draggedGraphics(info);
  if (dragged.empty())
    return false;

  // The copies are numbered and coloured in this canvas's document, which
  // may not be the one they were dragged from; they go the way pasted
  // graphics go, so that both take foreign colours alike.
  CanvasNumbersAndColours current(owningView_);
  PVClipboardServices* services = PVClipboardServices::installed();
  PVPasteDestination destination;
  destination.serialNumRegistry = owningView_.objectSerialNumRegistry();
  destination.colorTable = owningView_.colorwayManager();
  if (const PVDocumentColorInfo* colorInfo = design->owningDocument())
    destination.documentColorSpace = colorInfo->documentColorSpace();
  destination.shouldMatch = services ? services->shouldMatchQuestion() : [] { return false; };
  const std::vector<GraphicPtr> copies =
      PVPastedGraphicsReader::readGraphics(PVCopiedForms::graphicEntries(dragged), destination);
  if (copies.empty())
    return false;

  const Point t = dropTranslation(info);
  const std::shared_ptr<PVDesignLayer> layer = design->creationLayer();
  auto area = PVDamageArea::damageArea();
  PVCommandStep step(*undoer, area, "Copy Objects");
  for (const GraphicPtr& copy : copies) {
    copy->xformMe(platform::AffineTransform::translation(t.x, t.y), kXformMove);
    area->addDamageRect(copy->totalBbox());
    layer->addGraphic(copy);
    step.record([copy] { copy->deleteMe(); }, [copy] { copy->undeleteMe(); });
  }
  step.close();
  postDesignChanged(design, PVDesignChangeGraphicsChanged, area);
  return true;
}
