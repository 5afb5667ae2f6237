/*
 * Carries a drag over a canvas from entry to drop: updates answer whether a drop would be taken,
 * and the drop changes the design. A current tool that shares a type with the drag goes first;
 * otherwise the pasteboard's types choose the branch, in the same order for updates and drops.
 * Colour drops depend on an earlier update, which leaves the graphic and serial number under the
 * pointer in currentGraphic_ and currentSerialNum_. The handler's own branches record their
 * changes for undo and then post a design change. A magnifier grabbed on entry is held until the
 * exit, the drop or the handler's end.
 */
#include "commands/PVGraphicViewDragAndDropHandler.h"

#include "commands/PVClipboardServices.h"
#include "commands/PVCommandStep.h"
#include "commands/PVCopiedForms.h"
#include "commands/PVDropNotifications.h"
#include "commands/PVPasteboardTypes.h"
#include "commands/PVPastedGraphicsReader.h"
#include "commands/PVPictureGraphicsMaker.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVProgressPanel.h"
#include "canvas/engine/PVTool.h"
#include "canvas/interfaces/PVCursorMagnifierSink.h"
#include "canvas/interfaces/PVDragMagnifier.h"
#include "canvas/interfaces/PVGradientPboardType.h"
#include "canvas/interfaces/PVToolDriver.h"

#include "model/PVDamageArea.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVGrid.h"
#include "model/PVUndoer.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/panels/Alert.h"
#include "platform/gui/transfer/InProcessObjects.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using platform::Color;
using platform::PlistArray;
using platform::PlistData;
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
  // An entry of this type that holds something other than a dictionary counts as absent. The
  // result is a copy, because `value` ends with this function.
  std::optional<PlistValue> value = pasteboard.propertyListForType(PVGraphicObjectsPboardType);
  const PlistDictionary* dict = value ? value->asDictionary() : nullptr;
  if (!dict)
    return std::nullopt;
  return *dict;
}

// A number of the dictionary that must be finite to mean anything.
std::optional<double> finiteReal(const PlistDictionary& dict, const char* key)
{
  // A missing key, a NaN and an infinity all come back empty, so one test in the caller keeps all
  // three out of the geometry.
  const std::optional<double> value = dict.number(key);
  return value && std::isfinite(*value) ? value : std::nullopt;
}

// A graphic still drawn in a design: deleting it (or a group holding it)
// takes it out of its owner and releases what it holds; the undo history
// keeps it alive regardless.
bool liesInDesign(const PVGraphic& graphic)
{
  // Climbs from the graphic through the groups around it until an owner is no graphic itself. Each
  // link is checked, so a path still listed in its group gives false once the group has been taken
  // out of its own owner: the first round passes and the second finds the broken link.
  const PVGraphic* member = &graphic;
  for (;;) {
    PVGraphicOwner* owner = member->owner();
    if (!owner || member->resourcesReleased() || owner->positionOfGraphic(*member) == PVGraphicOwner::kNotFound)
      return false;
    const PVGraphic* group = owner->ownerAsGraphic();
    if (!group)
      return true;
    member = group;
  }
}

// The outermost object-brush stroke holding `target`, or none: a change
// inside its motif shows in every instance.
PVGraphic* outermostInstancingOwner(PVGraphic* target)
{
  // A colour drop on the background arrives here with a null target.
  if (!target)
    return nullptr;
  // An answer equal to the target means that nothing encloses it. Turning that into null lets
  // callers fall back to the target's own bounds.
  PVGraphic* highest = target->highestLevelInstancingOwner();
  return highest == target ? nullptr : highest;
}

bool listHas(const std::vector<std::string>& list, const std::string& item)
{
  // The comparison is exact, case included: "PS" is not found in a list that holds only "ps".
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The text after the last dot of the file's name, as written; none for a
// name without one.
std::string extensionOf(const std::string& path)
{
  // The library keeps the dot, so "a.tar.gz" gives ".gz" and then "gz", and "plan." gives "." and
  // then an empty string. A name that only starts with a dot, such as ".ps", has no extension.
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension.empty() ? extension : extension.substr(1);
}

// A dropped file is read only when it is a regular file: a FIFO would wait
// for a writer, a device could give endless data.
bool isRegularFile(const std::string& path)
{
  // With an error_code a missing or unreachable path gives false instead of an exception. Links
  // are followed, so a symbolic link to a regular file passes.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && !error;
}

// The pasteboard types a canvas is registered for.
const std::vector<std::string>& draggedTypes()
{
  // Strings are registered although the handler has no branch for them: a drag that carries only
  // text can then still reach a tool that lists the type.
  static const std::vector<std::string> types{
      PVGraphicObjectsPboardType, PVGradientPboardType,  gui::kColorPboardType,  gui::kPDFPboardType,
      gui::kPostScriptPboardType, gui::kTIFFPboardType, gui::kStringPboardType, gui::kFilenamesPboardType};
  return types;
}

// Makes a canvas's registry and colour table the current ones for a scope,
// however the scope is left.
class CanvasNumbersAndColours {
public:
  explicit CanvasNumbersAndColours(const PVGraphicView& canvas)
  {
    PVSettingsHub::shared().pushSerialNumRegistry(canvas.objectSerialNumRegistry());
    PVSettingsHub::shared().pushColorwayManager(canvas.colorwayManager());
  }
  // Pops in the reverse order of the pushes. As a destructor it also covers the early returns of
  // the drop methods, which would otherwise leave this canvas's registry and colour table current
  // for whatever runs next.
  ~CanvasNumbersAndColours()
  {
    PVSettingsHub::shared().popColorwayManager();
    PVSettingsHub::shared().popSerialNumRegistry();
  }
  // A copy would pop a second time for a single push.
  CanvasNumbersAndColours(const CanvasNumbersAndColours&) = delete;
  CanvasNumbersAndColours& operator=(const CanvasNumbersAndColours&) = delete;
};

}  // namespace

PVGraphicViewDragAndDropHandler::PVGraphicViewDragAndDropHandler(PVGraphicView& view)
    : owningView_(view), graphicPicker_(view)
{
  registerForDraggedTypes(view, draggedTypes());
}

// A drag can end without an exit or a drop reaching this handler; the magnifier must not stay
// attached on its behalf after that.
PVGraphicViewDragAndDropHandler::~PVGraphicViewDragAndDropHandler()
{
  releaseGrabbedMagnifier();
}

// Null sends the caller on to the handler's own branches. The tool is looked up afresh at each
// stage of the drag, so the answer follows a change of tool made in between.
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

// Drops that add graphics test this first. Once it is true, they and their helpers use
// currentDesign() and creationLayer() without further null checks.
bool PVGraphicViewDragAndDropHandler::creationLayerWriteable() const
{
  const PVDesign* design = owningView_.currentDesign();
  return design && design->creationLayer() && design->creationLayer()->writeable();
}

Point PVGraphicViewDragAndDropHandler::canvasPoint(Point windowPoint) const
{
  return owningView_.convertPointFromView(windowPoint, nullptr);
}

// --- The steps of a drag -----------------------------------------------------------------------

gui::DragOperation PVGraphicViewDragAndDropHandler::draggingEntered(gui::DraggingInfo& info)
{
  // While another program is active no canvas feeds the magnifier.
  if (!grabbedCursorMagnifier_)
    if (PVDragMagnifier* magnifier = PVDragMagnifier::magnifierToGrab()) {
      magnifier->attachToView(&owningView_);
      // Remembered so that the release detaches only a magnifier that this handler attached
      // itself.
      grabbedCursorMagnifier_ = magnifier;
    }
  if (!owningView_.isMaster())
    return gui::kDragOperationNone;
  // The tool is told of the entry but does not decide the answer here.
  if (PVTool* tool = toolTakingDrag(info))
    tool->toolDraggingEntered(info);
  // A provisional yes, whatever the drag holds: types, target and layer are judged in
  // draggingUpdated.
  return gui::kDragOperationCopy;
}

gui::DragOperation PVGraphicViewDragAndDropHandler::draggingUpdated(gui::DraggingInfo& info)
{
  // Needs only the drag's location, so it runs ahead of the pasteboard check and for refused drags
  // too.
  updateCursorMagnifier(info);
  if (!info.draggingPasteboard)
    return gui::kDragOperationNone;
  const gui::Pasteboard& pasteboard = *info.draggingPasteboard;
  // A pasteboard can carry several types and the first match wins: a drag with both graphic
  // objects and TIFF is copied as graphics, not read as a picture. performDragOperation must test
  // in the same order, or the drop would do something other than what the updates answered.
  if (PVTool* tool = toolTakingDrag(info))
    return tool->toolDraggingUpdated(info);
  if (pasteboard.hasType(gui::kColorPboardType) || pasteboard.hasType(PVGradientPboardType))
    return colorDraggingUpdated(info);
  if (pasteboard.hasType(PVGraphicObjectsPboardType))
    return graphicObjCopyDraggingUpdated(info);
  if (pasteboard.hasType(gui::kFilenamesPboardType))
    return fileCopyDraggingUpdated(info);
  if (pasteboard.hasType(gui::kTIFFPboardType) || pasteboard.hasType(gui::kPDFPboardType) ||
      pasteboard.hasType(gui::kPostScriptPboardType))
    return imageCopyDraggingUpdated(info);
  return gui::kDragOperationNone;
}

void PVGraphicViewDragAndDropHandler::draggingExited(gui::DraggingInfo& info)
{
  // The tool gets to clean up its own drag state before the magnifier is let go.
  if (PVTool* tool = toolTakingDrag(info))
    tool->toolDraggingExited(info);
  releaseGrabbedMagnifier();
}

bool PVGraphicViewDragAndDropHandler::performDragOperation(gui::DraggingInfo& info)
{
  // Stays false when there is no pasteboard or no branch matches; the magnifier is still brought
  // up to date and released below.
  bool done = false;
  if (info.draggingPasteboard) {
    const gui::Pasteboard& pasteboard = *info.draggingPasteboard;
    if (PVTool* tool = toolTakingDrag(info))
      done = tool->toolPerformDragOperation(info);
    else if (pasteboard.hasType(gui::kColorPboardType) || pasteboard.hasType(PVGradientPboardType))
      done = colorPerformDragOperation(info);
    else if (pasteboard.hasType(PVGraphicObjectsPboardType))
      done = graphicObjCopyPerformDragOperation(info);
    else if (pasteboard.hasType(gui::kFilenamesPboardType))
      done = fileCopyPerformDragOperation(info);
    else if (pasteboard.hasType(gui::kTIFFPboardType) || pasteboard.hasType(gui::kPDFPboardType) ||
             pasteboard.hasType(gui::kPostScriptPboardType))
      done = imageCopyPerformDragOperation(info);
  }
  // Taken after the drop has been carried out and before the release, since the view may have no
  // magnifier to feed afterwards.
  updateCursorMagnifier(info);
  releaseGrabbedMagnifier();
  return done;
}

// --- The magnifier ------------------------------------------------------------------------------

void PVGraphicViewDragAndDropHandler::updateCursorMagnifier(const gui::DraggingInfo& info)
{
  PVCursorMagnifierSink* magnifier = owningView_.cursorMagnifier();
  if (!magnifier)
    return;
  const Point p = canvasPoint(info.draggingLocation);
  // One screen pixel measured in canvas units, so the sampled square stays 5 by 5 pixels at any
  // zoom. With q = 0.5 and p = (100, 40) the rectangle starts at (99, 39) and is 2.5 wide and
  // high: two pixels on either side of the one that starts at p.
  const double q = owningView_.oneScreenPixel();
  magnifier->setImage(owningView_.imageFromRect(Rect(p.x - 2 * q, p.y - 2 * q, 5 * q, 5 * q)));
}

// Clearing the pointer makes a repeated call do nothing, so the exit, the drop and the destructor
// can each call it without knowing of the others.
void PVGraphicViewDragAndDropHandler::releaseGrabbedMagnifier()
{
  if (!grabbedCursorMagnifier_)
    return;
  grabbedCursorMagnifier_->detachFromView();
  grabbedCursorMagnifier_ = nullptr;
}

// --- Colours and gradients ------------------------------------------------------------------

void PVGraphicViewDragAndDropHandler::serialNumAndObjectUnderDrag(const gui::DraggingInfo& info)
{
  // The picker fills two parallel lists, and the first entry of each is kept, so the number
  // belongs to the graphic stored with it. Number 0 with no graphic stands for an empty spot,
  // which the colour methods treat as the background.
  graphicPicker_.pickAtPoint(canvasPoint(info.draggingLocation), pick_);
  if (pick_.numAllPickedObjects() > 0) {
    currentGraphic_ = pick_.allPickedObjects.front();
    currentSerialNum_ = pick_.allPickedObjectsSerialNums.front();
  } else {
    currentGraphic_.reset();
    currentSerialNum_ = 0;
  }
}

bool PVGraphicViewDragAndDropHandler::takesColor(const PVGraphic* graphic)
{
  // Null is the background, which takes a plain colour.
  return !graphic || (graphic->canChangeColor() && !graphic->isGuideline() && !graphic->lockedOrLayerIsLocked());
}

bool PVGraphicViewDragAndDropHandler::takesGradient(const PVGraphic* graphic)
{
  // Null fails here, unlike in takesColor: a gradient needs a closed path to fill, so the
  // background refuses it.
  return graphic && graphic->isPath() && graphic->isClosed() && !graphic->ownerIsTextGroup();
}

gui::DragOperation PVGraphicViewDragAndDropHandler::colorDraggingUpdated(gui::DraggingInfo& info)
{
  if (!info.draggingPasteboard)
    return gui::kDragOperationNone;
  // Picks again on every update. colorPerformDragOperation does not pick for itself but acts on
  // the last result stored here.
  serialNumAndObjectUnderDrag(info);
  // A number whose graphic is gone names nothing to colour.
  if (currentSerialNum_ != 0 && !currentGraphic_)
    return gui::kDragOperationNone;
  if (!takesColor(currentGraphic_.get()))
    return gui::kDragOperationNone;
  // These tests come on top of takesColor. Over the background takesColor passes and takesGradient
  // refuses. The gradient is read as well, so that one which can no longer be had is refused while
  // the drag still moves.
  if (info.draggingPasteboard->hasType(PVGradientPboardType))
    if (!takesGradient(currentGraphic_.get()) || !PVGradientPboard::readGradient(*info.draggingPasteboard))
      return gui::kDragOperationNone;
  return gui::kDragOperationCopy;
}

bool PVGraphicViewDragAndDropHandler::colorPerformDragOperation(gui::DraggingInfo& info)
{
  PVDesign* design = owningView_.currentDesign();
  if (!design || !owningView_.undoer() || !info.draggingPasteboard)
    return false;
  // The drop acts on what the last update found: it must still be drawn
  // and take colour, or the change would land on a graphic nobody sees.
  if (currentSerialNum_ != 0 && !currentGraphic_)
    return false;
  // No graphic and number 0 pass both this test and the one before: that is a drop on the
  // background.
  if (currentGraphic_ && (!liesInDesign(*currentGraphic_) || !takesColor(currentGraphic_.get())))
    return false;

  bool done = false;
  {
    // The inner block ends this scope before the notification goes out, so observers run with the
    // registry and colour table that were current before the drop.
    CanvasNumbersAndColours current(owningView_);
    PVGraphic* instancing = outermostInstancingOwner(currentGraphic_.get());
    done = info.draggingPasteboard->hasType(PVGradientPboardType) ? dropGradient(info, instancing)
                                                                  : dropColor(info, instancing);
  }
  // Sent only when the drop was carried out, after the change and its undo entry are in place.
  if (done)
    platform::NotificationCenter::defaultCenter().post(PVAttributeChangedByDragAndDrop, &owningView_);
  return done;
}

bool PVGraphicViewDragAndDropHandler::dropGradient(const gui::DraggingInfo& info, PVGraphic* outermostInstancing)
{
  PVGraphic* target = currentGraphic_.get();
  if (!takesGradient(target))
    return false;
  // Only a gradient of this process's own drag, still alive, is read.
  const std::shared_ptr<PVGradientFill> dragged = PVGradientPboard::readGradient(*info.draggingPasteboard);
  if (!dragged)
    return false;
  // A design without an owning document, or a document without a colour space, leaves `space`
  // null, and the gradient is then copied as it is.
  const PVDocumentColorInfo* colorInfo = owningView_.currentDesign()->owningDocument();
  const platform::ColorSpacePtr space = colorInfo ? colorInfo->documentColorSpace() : nullptr;
  // The target gets a copy. Fitting the end points below would otherwise alter the very gradient
  // that is being dragged.
  const auto gradient =
      std::dynamic_pointer_cast<PVGradientFill>(space ? dragged->copyMeWithColorSpace(space) : dragged->copyMe());
  if (!gradient)
    return false;
  // Lays the gradient across the target's own bounds instead of the points it was dragged with.
  gradient->setStartAndEndPointsFromRect(target->bbox());
  const std::shared_ptr<PVDamageArea> area = changeFill(std::shared_ptr<PVSpecialFill>(gradient), outermostInstancing);
  postDesignChanged(owningView_.currentDesign(), PVDesignChangeGraphicsChanged, area);
  return true;
}

bool PVGraphicViewDragAndDropHandler::dropColor(const gui::DraggingInfo& info, PVGraphic* outermostInstancing)
{
  const std::optional<Color> dragged = info.draggingPasteboard->color();
  if (!dragged)
    return false;
  const PVDocumentColorInfo* colorInfo = owningView_.currentDesign()->owningDocument();
  const platform::ColorSpacePtr space = colorInfo ? colorInfo->documentColorSpace() : nullptr;
  // With a document colour space the colour is converted to it, and one that cannot be converted
  // ends the drop before anything has changed.
  const std::optional<Color> color = space ? dragged->colorUsingColorSpace(space) : dragged;
  if (!color)
    return false;
  // The serial number from the pick tells which part was hit. If the graphic's stroke has number
  // 12, a pick of 12 recolours the stroke, while any other number goes to the fill.
  if (!currentGraphic_)
    changeBackgroundColor(*color);
  else if (currentSerialNum_ == currentGraphic_->strokeSerialNum())
    changeStrokeColor(*color, outermostInstancing);
  else
    postDesignChanged(owningView_.currentDesign(), PVDesignChangeGraphicsChanged,
                      changeFill(*color, outermostInstancing));
  return true;
}

void PVGraphicViewDragAndDropHandler::changeStrokeColor(const Color& color, PVGraphic* outermostInstancing)
{
  // The closures need their own hold on the graphic: the member is replaced by the next pick,
  // while undo may run much later.
  const GraphicPtr target = currentGraphic_;
  // May be empty, for a graphic without a stroke colour; undo then puts the empty value back.
  const std::optional<Color> before = target->strokeColor();
  const std::optional<Color> after = color;
  auto area = PVDamageArea::damageArea();
  {
    PVCommandStep step(*owningView_.undoer(), area, "Change Color");
    // Inside an object-brush stroke the outer stroke's bounds are used, since its instances repeat
    // the change beyond the target itself.
    area->addDamageRect((outermostInstancing ? outermostInstancing : target.get())->bbox());
    step.record([target, before] { target->setStrokeColor(before); },
                [target, after] { target->setStrokeColor(after); });
  }
  // The closures above serve undo and redo only, so the change itself has to be made here.
  target->setStrokeColor(after);
  postDesignChanged(owningView_.currentDesign(), PVDesignChangeGraphicsChanged, area);
}

void PVGraphicViewDragAndDropHandler::changeBackgroundColor(const Color& color)
{
  PVDesign* design = owningView_.currentDesign();
  PVUndoer& undoer = *owningView_.undoer();
  // The background is kept opaque: a colour dropped with alpha 0.3 is set, and redone, with alpha
  // 1.0.
  const Color opaque = color.withAlphaComponent(1.0);
  const std::optional<Color> before =
      design->backgroundColor() ? std::optional<Color>(design->backgroundColor()->nsColor()) : std::nullopt;
  // A background shows across the whole canvas, so the undo group asks for a full redraw where the
  // other changes collect a damage area. The begin and end calls must stay paired around the
  // recording.
  undoer.beginUndoGroupingWithFullRedraw();
  undoer.setActionName(platform::localized("Change Background Color"));
  undoer.recordUndo(
      [design, before] {
        if (before)
          design->setBackgroundColor(*before);
      },
      [design, opaque] { design->setBackgroundColor(opaque); });
  undoer.endUndoGroupingWithFullRedraw();
  design->setBackgroundColor(opaque);
  postDesignChanged(design, PVDesignChangeGraphicsChanged);
}

std::shared_ptr<PVDamageArea> PVGraphicViewDragAndDropHandler::changeFill(const PVFillArgument& fill,
                                                                          PVGraphic* outermostInstancing)
{
  // Held by the closures below, so the graphic lives as long as its undo entry, even if it is
  // deleted or another one is picked.
  const GraphicPtr target = currentGraphic_;
  // The old fill is kept in plain colours, so that the history holds no
  // count on the colour table's colours.
  PVFillArgument before;
  // Type 2 is read as a special fill and type 1 as a plain colour. Any other type leaves `before`
  // empty, and undo then clears the fill.
  if (target->fillType() == 2) {
    if (const std::shared_ptr<PVSpecialFill> special = target->specialFill())
      if (std::shared_ptr<PVSpecialFill> copy = special->copyMe()) {
        // Only the copy is converted; the fill that the graphic still uses is left as it was.
        copy->convertToNonColorway();
        before = std::move(copy);
      }
  } else if (target->fillType() == 1) {
    if (std::optional<Color> color = target->fillColor())
      before = *color;
  }
  // Captures nothing and takes the graphic as an argument, so the undo and redo closures can each
  // carry a copy of it. An argument holding neither a colour nor a special fill clears the fill.
  const auto apply = [](PVGraphic& graphic, const PVFillArgument& value) {
    if (const auto* color = std::get_if<Color>(&value))
      graphic.setFill(std::optional<Color>(*color));
    else if (const auto* special = std::get_if<std::shared_ptr<PVSpecialFill>>(&value))
      graphic.setFill(*special);
    else
      graphic.setFill(std::optional<Color>());
  };

  auto area = PVDamageArea::damageArea();
  PVCommandStep step(*owningView_.undoer(), area, "Change Fill");
  // Applied before the bounds are read, so the damage area is that of the graphic with its new
  // fill.
  apply(*target, fill);
  // Inside an object-brush stroke every instance shows the change.
  area->addDamageRect((outermostInstancing ? outermostInstancing : target.get())->bbox());
  // `fill` is only a reference parameter; capturing it by value lets redo use it after this call
  // has returned.
  step.record([target, before, apply] { apply(*target, before); }, [target, fill, apply] { apply(*target, fill); });
  // Closed before returning, because the callers post the design change as soon as they have the
  // area.
  step.close();
  return area;
}

// --- Graphic objects ------------------------------------------------------------------------

gui::DragOperation PVGraphicViewDragAndDropHandler::graphicObjCopyDraggingUpdated(gui::DraggingInfo& info) const
{
  // The tokens mean nothing on data from elsewhere: such a drag is refused.
  const bool ours = info.draggingPasteboard && info.draggingPasteboard->isInProcess();
  // The tokens are not resolved during the drag, so a drop can still be refused after this answer
  // if its graphics are gone by then.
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
  // Each token stands or falls alone: one that is no integer, resolves to nothing or names a
  // graphic no longer in a design is skipped. Of three tokens with one deleted graphic, the other
  // two are still copied, in their order.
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
  // Without a usable start point there is no distance to work out, so the copies get no move and
  // land at the coordinates of their originals.
  if (!x || !y)
    return {0, 0};
  // Points from the drop back to the start, the direction in which both callers here hand vectors
  // to the grid; the sign is turned at the end. A drag from (10, 20) to (50, 45) gives v = (-40,
  // -25), and without snapping the copies move by (40, 25).
  Point v{*x - p.x, *y - p.y};
  const PVGrid* grid = owningView_.grid();
  // `dict` is certain to be set here, since x and y came out of it. All four numbers are needed
  // for snapping; if one is missing the plain vector stands.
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
  // Asked again at the drop, because the layer or the design may have changed since the last
  // update.
  if (!creationLayerWriteable() || !undoer || !info.draggingPasteboard || !info.draggingPasteboard->isInProcess())
    return false;
  const std::vector<GraphicPtr> dragged = draggedGraphics(info);
  if (dragged.empty())
    return false;

  // The copies are numbered and coloured in this canvas's document, which
  // may not be the one they were dragged from; they go the way pasted
  // graphics go, so that both take foreign colours alike.
  CanvasNumbersAndColours current(owningView_);
  // May be null when no services are installed; the question about matching colours is then
  // answered with false.
  PVClipboardServices* services = PVClipboardServices::installed();
  PVPasteDestination destination;
  destination.serialNumRegistry = owningView_.objectSerialNumRegistry();
  destination.colorTable = owningView_.colorwayManager();
  if (const PVDocumentColorInfo* colorInfo = design->owningDocument())
    destination.documentColorSpace = colorInfo->documentColorSpace();
  destination.shouldMatch = services ? services->shouldMatchQuestion() : [] { return false; };
  // The originals are turned into entries and read back as new graphics, so the move below never
  // touches the dragged ones.
  const std::vector<GraphicPtr> copies =
      PVPastedGraphicsReader::readGraphics(PVCopiedForms::graphicEntries(dragged), destination);
  if (copies.empty())
    return false;

  const Point t = dropTranslation(info);
  const std::shared_ptr<PVDesignLayer> layer = design->creationLayer();
  auto area = PVDamageArea::damageArea();
  // One step for the whole drop, so a single undo takes back every copy.
  PVCommandStep step(*undoer, area, "Copy Objects");
  for (const GraphicPtr& copy : copies) {
    // Moved before its bounds are added, so the damage area covers where the copy lands.
    copy->xformMe(platform::AffineTransform::translation(t.x, t.y), kXformMove);
    area->addDamageRect(copy->totalBbox());
    layer->addGraphic(copy);
    // The closures share ownership of the copy, which keeps it alive after an undo has deleted it,
    // ready for redo to bring back.
    step.record([copy] { copy->deleteMe(); }, [copy] { copy->undeleteMe(); });
  }
  step.close();
  postDesignChanged(design, PVDesignChangeGraphicsChanged, area);
  return true;
}

// --- Images -----------------------------------------------------------------------------------

gui::DragOperation PVGraphicViewDragAndDropHandler::imageCopyDraggingUpdated(gui::DraggingInfo& info) const
{
  const bool readable = info.draggingPasteboard && info.draggingPasteboard->canReadImage();
  return readable && creationLayerWriteable() ? gui::kDragOperationCopy : gui::kDragOperationNone;
}

// PDF first, then PostScript, then TIFF. A PDF or PostScript entry that
// cannot be read gives no image, as for Paste, whatever else is there.
std::optional<platform::Image> PVGraphicViewDragAndDropHandler::draggedImage(const gui::DraggingInfo& info) const
{
  // Callers must have checked the pasteboard and the current design; both are used here without a
  // test.
  const gui::Pasteboard& pasteboard = *info.draggingPasteboard;
  PVClipboardServices* services = PVClipboardServices::installed();
  if (pasteboard.hasType(gui::kPDFPboardType) && pasteboard.canReadImage()) {
    std::optional<PlistData> data = pasteboard.dataForType(gui::kPDFPboardType);
    if (!data)
      return std::nullopt;
    platform::Result<platform::Image> image = platform::imageWithPDFData(std::move(*data));
    // Why the PDF failed is dropped here: the caller learns only that there is no image.
    return image ? std::optional<platform::Image>(std::move(*image)) : std::nullopt;
  }
  if (pasteboard.hasType(gui::kPostScriptPboardType) && pasteboard.canReadImage()) {
    const std::optional<PlistData> data = pasteboard.dataForType(gui::kPostScriptPboardType);
    return data && services ? services->imageWithPostScriptData(*data) : std::nullopt;
  }
  // PostScript and TIFF both need the installed services, while PDF data is read by the platform
  // itself.
  if (!pasteboard.hasType(gui::kTIFFPboardType) || !services)
    return std::nullopt;
  const std::optional<PlistData> data = pasteboard.dataForType(gui::kTIFFPboardType);
  std::optional<platform::Image> image = data ? services->imageWithData(*data) : std::nullopt;
  // In this function only a TIFF image is matched to the document's colours; the PDF and
  // PostScript branches have returned by now.
  const PVDocumentColorInfo* colorInfo = owningView_.currentDesign()->owningDocument();
  if (image && colorInfo && colorInfo->documentColorSpace())
    image = services->matchedImageForImage(*image, colorInfo->documentColorSpace());
  return image;
}

bool PVGraphicViewDragAndDropHandler::imageCopyPerformDragOperation(gui::DraggingInfo& info)
{
  if (!creationLayerWriteable() || !owningView_.undoer() || !info.draggingPasteboard)
    return false;
  // In force while the graphic is made as well as while it is placed.
  CanvasNumbersAndColours current(owningView_);
  std::optional<platform::Image> image = draggedImage(info);
  PVPictureGraphicsMaker maker;
  const GraphicPtr graphic = image ? maker.graphicOf(std::move(*image)) : nullptr;
  if (graphic) {
    // Uses the position of the dragged picture, not of the pointer, which may have held the
    // picture anywhere inside it.
    const Point q = canvasPoint(info.draggedImageLocation);
    placeImages({graphic}, {snappedImageOrigin(*graphic, q)});
  }
  // Runs whether or not a graphic came out, and after the placing, so that a failed image is
  // reported too.
  maker.reportProblems();
  return graphic != nullptr;
}

Point PVGraphicViewDragAndDropHandler::snappedImageOrigin(const PVGraphic& image, Point q) const
{
  const PVGrid* grid = owningView_.grid();
  if (!grid || !grid->snapToGrid())
    return q;
  // The grid takes and returns the reversed move, as in dropTranslation. For q = (30, 12) it is
  // handed (-30, -12); if it answers (-32, -8), the image goes to (32, 8).
  const Point v = grid->snappedMoveVectorForRect(image.pathBbox(), {-q.x, -q.y});
  return {-v.x, -v.y};
}

void PVGraphicViewDragAndDropHandler::placeImages(const std::vector<GraphicPtr>& graphics,
                                                  const std::vector<Point>& translations)
{
  // The callers have already made sure of a design, a writeable creation layer and an undoer.
  // `translations` must have an entry for every graphic, as the two are paired by index.
  PVDesign* design = owningView_.currentDesign();
  const std::shared_ptr<PVDesignLayer> layer = design->creationLayer();
  auto area = PVDamageArea::damageArea();
  PVCommandStep step(*owningView_.undoer(), area, "Paste");
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    const GraphicPtr& graphic = graphics[i];
    // A new image's bounds are already those of what it paints: a plain
    // move carries them along, where resetting them would render the whole
    // image once more.
    graphic->xformMe(platform::AffineTransform::translation(translations[i].x, translations[i].y), kXformMove);
    area->addDamageRect(graphic->totalBbox());
    layer->addGraphic(graphic);
    // Undo deletes the graphic and redo restores that same object, which the closures keep alive
    // in between.
    step.record([graphic] { graphic->deleteMe(); }, [graphic] { graphic->undeleteMe(); });
  }
  step.close();
  postDesignChanged(design, PVDesignChangeGraphicsChanged, area);
}

// --- Files ------------------------------------------------------------------------------------

gui::DragOperation PVGraphicViewDragAndDropHandler::fileCopyDraggingUpdated(gui::DraggingInfo& info) const
{
  // Shares the test for pictures. Which files really give an image shows only at the drop, one
  // file at a time.
  return imageCopyDraggingUpdated(info);
}

std::vector<GraphicPtr> PVGraphicViewDragAndDropHandler::graphicsOfDroppedFiles(
    const std::vector<std::string>& paths, std::vector<std::string>& placeholders) const
{
  PVClipboardServices* services = PVClipboardServices::installed();
  const PVSettingsHub& hub = PVSettingsHub::shared();
  const PVDocumentColorInfo* colorInfo = owningView_.currentDesign()->owningDocument();
  const platform::ColorSpacePtr space = colorInfo ? colorInfo->documentColorSpace() : nullptr;
  const std::unique_ptr<PVProgressPanel> progress = PVProgressPanel::progressPanel();
  progress->beginIndeterminateProgressPanel(platform::localized("Importing Images."), "");
  // One converter serves every PostScript file of the drop; one that could
  // not be made is tried again for the next such file.
  std::unique_ptr<PVPostScriptFileConverter> converter;
  // The files' PDF pages share one time, as a document's pictures do.
  PVPictureGraphicsMaker maker(progress.get());
  std::vector<GraphicPtr> graphics;
  for (const std::string& path : paths) {
    std::optional<platform::Image> image;
    platform::ProblemReport damage;
    // Without services, or for a path that is no regular file, `image` stays empty and the file is
    // reported below like any other that failed.
    if (services && isRegularFile(path)) {
      // The general reader is tried first, whatever the extension. The extension lists matter only
      // when it gives nothing, and PostScript is then looked up before PDF.
      image = services->imageViaImageIOWithContentsOfFile(path, maker.budget(), &damage);
      // Images from the converter or the PDF reader below do not pass through this matching.
      if (image && space)
        image = services->matchedImageForImage(*image, space);
      const std::string extension = extensionOf(path);
      if (!image && listHas(hub.importablePostScriptExtensions(), extension)) {
        // The callback refers to `progress`, so the converter has to stay declared after it:
        // locals are destroyed in reverse order, and the converter must go first.
        if (!converter)
          converter = services->postScriptFileConverter([&progress] { progress->keepPaintingWhileWaiting(); });
        if (converter)
          image = converter->imageWithPDFFromPSFile(path);
      } else if (!image && listHas(hub.importablePDFExtensions(), extension)) {
        image = services->imageWithPDFFile(path);
      }
    }
    // Every file that gave no image is reported, a PostScript file without
    // a converter among them: the user would otherwise never learn of it.
    // So is one whose colours its damage left to a guess.
    if (!image) {
      gui::Alert::cannotImportFileWarning(path);
      // One bad file does not stop the drop; the remaining ones are still read.
      continue;
    }
    // The image is imported in spite of the damage; the warning only tells the user about it.
    if (!damage.empty())
      gui::Alert::damagedImportFileWarning(path, damage.sentences());
    if (GraphicPtr graphic = maker.graphicOf(std::move(*image)))
      graphics.push_back(std::move(graphic));
  }
  progress->endProgressPanel();
  // Handed back instead of shown, so that the caller can place the images before any message
  // appears.
  placeholders = maker.problems();
  return graphics;
}

bool PVGraphicViewDragAndDropHandler::fileCopyPerformDragOperation(gui::DraggingInfo& info)
{
  if (!creationLayerWriteable() || !owningView_.undoer() || !info.draggingPasteboard)
    return false;
  CanvasNumbersAndColours current(owningView_);
  if (!info.draggingPasteboard->hasType(gui::kFilenamesPboardType))
    return false;
  std::vector<std::string> placeholders;
  const std::vector<GraphicPtr> graphics = graphicsOfDroppedFiles(info.draggingPasteboard->filenames(), placeholders);
  // No file gave a graphic, so no empty undo step is recorded.
  if (graphics.empty())
    return false;
  // Each image's corner is snapped anew, one step on from the last one.
  Point q = canvasPoint(info.draggedImageLocation);
  std::vector<Point> translations;
  for (const GraphicPtr& graphic : graphics) {
    // The step is added to the snapped corner, not to the one before snapping. Without a grid, a
    // drop at (100, 50) with step s puts the images at (100, 50), (100 + s, 50 + s) and (100 + 2s,
    // 50 + 2s), so that none hides the last one's corner.
    q = snappedImageOrigin(*graphic, q);
    translations.push_back(q);
    q = {q.x + kFileDropStep, q.y + kFileDropStep};
  }
  // All files of the drop go into one undo step.
  placeImages(graphics, translations);
  PVPictureGraphicsMaker::alertPlaceholders(placeholders);
  return true;
}
