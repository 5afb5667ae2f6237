/*
 * Turns the actions of menu items and controls into edits of one canvas, and decides which menu
 * items are enabled. An action name is looked up in the action table, its method reads the
 * sender's tag where the command has variants, and the edit itself is done by the canvas's
 * PVGraphicViewActions. Stacking over or under a graphic and making sizes equal take two steps: a
 * pick tool is pushed with the command's data, and the edit follows when the pick comes back with
 * that data. Rasterizing may likewise wait for a sheet to end. These late answers hold only a weak
 * reference to the handler, so they do nothing once it is gone. Validation switches on the same
 * tags and mostly tests the selection's counts.
 */
#include "commands/PVGraphicViewActionHandler.h"
#include "commands/PVPDFObjectsReader.h"
#include "commands/PVRasterizeOptionsSheet.h"

#include "commands/PVGraphicViewActions.h"
#include "commands/PVPasteboardTypes.h"

#include "canvas/interfaces/PVBrushPboardType.h"
#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/interfaces/PVCanvasTextView.h"
#include "canvas/interfaces/PVCanvasToolEngine.h"
#include "canvas/engine/PVGraphicPickerPick.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/engine/PVTool.h"
#include "canvas/interfaces/PVToolData.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"

#include "graphics/kinds/PVGraphic.h"

#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"

#include <array>

using platform::gui::ActionSender;
using platform::gui::ActionTable;

namespace {

// A null sender counts as tag 0, so callers treat it like any sender with that tag and need no
// null check of their own.
int tagOf(const ActionSender* sender)
{
  return sender ? sender->tag() : 0;
}

// Align items and the cells of the align matrix carry tags 1179 to 1185,
// in this order of align types.
constexpr std::array<int, 7> kAlignTypeOfTag = {
    PVGraphicViewActions::kAlignCenters,
    PVGraphicViewActions::kAlignLeft,
    PVGraphicViewActions::kAlignRight,
    PVGraphicViewActions::kAlignTop,
    PVGraphicViewActions::kAlignBottom,
    PVGraphicViewActions::kAlignVerticalCenter,
    PVGraphicViewActions::kAlignHorizontalCenter,
};

}  // namespace

// self_ is a shared cell holding this handler's address. Sheet and pick callbacks keep weak
// references to the cell, which expire when the handler's members are destroyed; the address alone
// could not tell them that.
PVGraphicViewActionHandler::PVGraphicViewActionHandler(PVGraphicView& view)
    : owningView_(view), self_(std::make_shared<PVGraphicViewActionHandler*>(this))
{
  // The canvas is named through its PVActiveCanvas base, as in postSelectionChanged. Converting to
  // another base class may give another address, so both places must keep the same cast if
  // notifications are matched by object.
  brushUIObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      PVBrushUISettingsChanged, static_cast<const PVActiveCanvas*>(&owningView_),
      [this](const platform::Notification&) { brushUIChanged(); });
}

PVGraphicViewActionHandler::~PVGraphicViewActionHandler() = default;

PVGraphicViewActions* PVGraphicViewActionHandler::actions() const
{
  // Null both when the canvas has no actions object and when it has one of another class. Callers
  // therefore test the result before each use and do nothing without it.
  return dynamic_cast<PVGraphicViewActions*>(owningView_.actions());
}

// The answer comes from the tool in use at this moment, so it can change between two actions.
// Without a tool engine or a current tool it is false, and commands then go to the graphics.
bool PVGraphicViewActionHandler::isEditingText() const
{
  const PVCanvasToolEngine* engine = owningView_.toolEngine();
  const PVTool* tool = engine ? engine->currentTool() : nullptr;
  return tool && tool->isEditingText();
}

// The commands that delete or change the selection call this after the edit, so observers find the
// new selection. It is posted even if the edit changed nothing.
void PVGraphicViewActionHandler::postSelectionChanged() const
{
  platform::NotificationCenter::defaultCenter().post(PVSelectionChanged,
                                                     static_cast<const PVActiveCanvas*>(&owningView_));
}

const ActionTable& PVGraphicViewActionHandler::actionTable() const
{
  using H = PVGraphicViewActionHandler;
  // Built on the first call and shared by all handlers, which works because the entries name
  // member functions and not objects. The base table is fetched with a qualified call: an
  // unqualified one would enter this method again while the static is still being initialized.
  static const ActionTable table(
      &Responder::actionTable(),
      {
          {"deleteSelectedObjects:", ActionTable::member(&H::deleteSelectedObjects)},
          {"selectAll:", ActionTable::member(&H::selectAll)},
          {"deselectAll:", ActionTable::member(&H::deselectAll)},
          {"invertSelection:", ActionTable::member(&H::invertSelection)},
          {"lockObjects:", ActionTable::member(&H::lockObjects)},
          {"unlockObjects:", ActionTable::member(&H::unlockObjects)},
          {"unlockAllObjects:", ActionTable::member(&H::unlockAllObjects)},
          {"allowSelectingLockedObjects:", ActionTable::member(&H::allowSelectingLockedObjects)},
          {"groupObjects:", ActionTable::member(&H::groupObjects)},
          {"ungroupObjects:", ActionTable::member(&H::ungroupObjects)},
          {"reflectObjects:", ActionTable::member(&H::reflectObjects)},
          {"convertToGuideline:", ActionTable::member(&H::convertToGuideline)},
          {"convertToOutlines:", ActionTable::member(&H::convertToOutlines)},
          {"convertPDFToObjects:", ActionTable::member(&H::convertPDFToObjects)},
          {"rasterizeSelection:", ActionTable::member(&H::rasterizeSelection)},
          {"moveObjectsToLayer:", ActionTable::member(&H::moveObjectsToLayer)},
          {"changeStackingOrder:", ActionTable::member(&H::changeStackingOrder)},
          {"makeSameSize:", ActionTable::member(&H::makeSameSize)},
          {"distributeObjects:", ActionTable::member(&H::distributeObjects)},
          {"alignObjects:", ActionTable::member(&H::alignObjects)},
          {"addStroke:", ActionTable::member(&H::addStroke)},
          {"removeStroke:", ActionTable::member(&H::removeStroke)},
          {"addFill:", ActionTable::member(&H::addFill)},
          {"removeFill:", ActionTable::member(&H::removeFill)},
          {"changeLineWidth:", ActionTable::member(&H::changeLineWidth)},
          {"addSoftEdges:", ActionTable::member(&H::addSoftEdges)},
          {"removeSoftEdges:", ActionTable::member(&H::removeSoftEdges)},
          {"changeLineJoinStyle:", ActionTable::member(&H::changeLineJoinStyle)},
          {"changeLineCapStyle:", ActionTable::member(&H::changeLineCapStyle)},
          {"cut:", ActionTable::member(&H::cut)},
          {"copy:", ActionTable::member(&H::copy)},
          {"paste:", ActionTable::member(&H::paste)},
          {"closePath:", ActionTable::member(&H::closePath)},
          {"joinPaths:", ActionTable::member(&H::joinPaths)},
          {"applyCurrentBrush:", ActionTable::member(&H::applyCurrentBrush)},
          {"cookieCutter:", ActionTable::member(&H::cookieCutter)},
      });
  return table;
}

// --- Actions --------------------------------------------------------------------------------------

void PVGraphicViewActionHandler::deleteSelectedObjects(ActionSender* sender)
{
  // While text is edited the command belongs to the text. The return stands outside the inner
  // tests, so a missing document or text view still never lets the command fall through and delete
  // the selected graphics.
  if (isEditingText()) {
    if (PVCanvasDocument* document = owningView_.owningDocument())
      if (PVCanvasTextView* text = document->textObjectTextView())
        text->deleteSelectedText(sender);
    return;
  }
  if (PVGraphicViewActions* a = actions()) {
    a->deleteSelectedGraphicsWithUndoName("Delete Objects");
    postSelectionChanged();
  }
}

void PVGraphicViewActionHandler::selectAll(ActionSender*)
{
  if (PVGraphicViewActions* a = actions()) {
    a->selectAll();
    postSelectionChanged();
  }
}

void PVGraphicViewActionHandler::deselectAll(ActionSender*)
{
  // Same division as in deleteSelectedObjects: during text editing only the text's selection is
  // cleared, the graphics stay selected and no selection change is posted.
  if (isEditingText()) {
    if (PVCanvasDocument* document = owningView_.owningDocument())
      if (PVCanvasTextView* text = document->textObjectTextView())
        text->clearSelection();
    return;
  }
  if (PVGraphicViewActions* a = actions()) {
    a->deselectAll();
    postSelectionChanged();
  }
}

void PVGraphicViewActionHandler::invertSelection(ActionSender*)
{
  if (PVGraphicViewActions* a = actions()) {
    a->invertSelection();
    postSelectionChanged();
  }
}

void PVGraphicViewActionHandler::lockObjects(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->lockSelectedObjects();
}

void PVGraphicViewActionHandler::unlockObjects(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->unlockSelectedObjects();
}

void PVGraphicViewActionHandler::unlockAllObjects(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->unlockAllObjects();
}

void PVGraphicViewActionHandler::allowSelectingLockedObjects(ActionSender* sender)
{
  PVToolContext* context = owningView_.toolContext();
  if (!context)
    return;
  // The item's check mark shows the flag (validation sets it); the choice
  // turns it the other way.
  bool shownOn = context->allowPickingLockedObjects();
  // What the sender displays wins over the context's flag, which serves only for senders that are
  // neither a menu item nor a control. A menu item in any state but On counts as off, and so does
  // a control in any state but 1.
  if (const auto* item = dynamic_cast<const platform::gui::MenuItem*>(sender))
    shownOn = item->state() == platform::gui::MenuItemState::On;
  else if (const auto* control = dynamic_cast<const platform::gui::Control*>(sender))
    shownOn = control->state() == 1;
  // For example, an item showing On stores false here, and the next validation of the item then
  // takes its check mark away.
  context->setAllowPickingLockedObjects(!shownOn);
}

void PVGraphicViewActionHandler::groupObjects(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->groupSelectedObjects();
}

void PVGraphicViewActionHandler::ungroupObjects(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->ungroupSelectedObjects();
}

void PVGraphicViewActionHandler::reflectObjects(ActionSender* sender)
{
  // Any tag but the horizontal axis one passes false, including the 0 of a null sender.
  if (PVGraphicViewActions* a = actions())
    a->reflectSelectedObjects(tagOf(sender) == kPVReflectHorizontalAxisTag);
}

void PVGraphicViewActionHandler::convertToGuideline(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->convertSelectedToGuideline();
}

void PVGraphicViewActionHandler::convertToOutlines(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->convertSelectedToOutlines();
}

void PVGraphicViewActionHandler::convertPDFToObjects(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->convertSelectedPDFToObjects();
}

void PVGraphicViewActionHandler::rasterizeSelection(ActionSender*)
{
  // An empty runner means that no sheet is installed; the test below relies on its conversion to
  // bool.
  const PVRasterizeOptionsSheet::Runner& sheet = PVRasterizeOptionsSheet::installed();
  platform::gui::Window* window = owningView_.window();
  PVToolContext* context = owningView_.toolContext();
  // The sheet can outlast this handler, so its callback gets the weak cell and not the handler
  // itself.
  const std::weak_ptr<PVGraphicViewActionHandler*> self = self_;
  const auto ended = [self](int returnCode) {
    if (auto alive = self.lock())
      (*alive)->rasterizeSelectionPanelDidEnd(returnCode);
  };
  // The sheet keeps the document's own hold on the context, so that it
  // can tell when the document has gone. Without a sheet the options stay
  // as they are, as after OK.
  const std::shared_ptr<PVToolContext> owned = context ? context->weak_from_this().lock() : nullptr;
  // The tests run left to right, so the runner is called only with a window and an owned context.
  // A context that no shared pointer owns gives a null hold and skips the sheet. A runner that
  // returns false must not also call the callback: the selection would be rasterized twice, once
  // here and once from there.
  if (!sheet || !window || !owned || !sheet(owned, *window, ended))
    rasterizeSelectionPanelDidEnd(1);
}

void PVGraphicViewActionHandler::rasterizeSelectionPanelDidEnd(int returnCode)
{
  // Only 0 cancels; any other code goes ahead. The actions object is looked up now and not when
  // the sheet opened, since the canvas may have changed meanwhile.
  if (returnCode == 0)
    return;
  if (PVGraphicViewActions* a = actions())
    a->rasterizeSelectedObjects();
}

void PVGraphicViewActionHandler::moveObjectsToLayer(ActionSender* sender)
{
  PVGraphicViewActions* a = actions();
  PVDesign* design = owningView_.currentDesign();
  if (!a || !design)
    return;
  // The tag is the layer's index; a menu built before layers were removed
  // may name one that is gone, and then nothing moves.
  const std::shared_ptr<PVDesignLayer> layer = design->graphicsLayer(tagOf(sender));
  // The shared pointer held in this method keeps the layer alive during the call, which receives
  // only a raw pointer. The null argument is the reference graphic, needed only for placing over
  // or under.
  if (layer)
    a->changeStackingOrder(PVGraphicViewActions::kBringToFront, nullptr, layer.get());
}

void PVGraphicViewActionHandler::changeStackingOrder(ActionSender* sender)
{
  PVGraphicViewActions* a = actions();
  if (!a)
    return;
  // Front and back need nothing more and act at once. Over and under need a graphic to be placed
  // against, so they only start a pick, and the edit happens in
  // actionHandlerChangeStackingOrderWithData.
  switch (tagOf(sender)) {
  case kPVBringToFrontTag:
    a->changeStackingOrder(PVGraphicViewActions::kBringToFront, nullptr, nullptr);
    break;
  case kPVSendToBackTag:
    a->changeStackingOrder(PVGraphicViewActions::kSendToBack, nullptr, nullptr);
    break;
  case kPVPlaceOverTag:
    // The placement travels as a 64-bit integer because the callback reads it back with integer().
    startPick({{PVPlaceWhere, std::int64_t{PVGraphicViewActions::kPlaceOver}}},
              &PVGraphicViewActionHandler::actionHandlerChangeStackingOrderWithData);
    break;
  case kPVPlaceUnderTag:
    startPick({{PVPlaceWhere, std::int64_t{PVGraphicViewActions::kPlaceUnder}}},
              &PVGraphicViewActionHandler::actionHandlerChangeStackingOrderWithData);
    break;
  default:
    break;
  }
}

void PVGraphicViewActionHandler::makeSameSize(ActionSender* sender)
{
  // Nothing is tested here: the selection may change before the pick, so
  // actionHandlerMakeSameSizeWithData looks at it when the answer arrives. The stored flag is true
  // only for the tag that scales strokes.
  startPick({{PVScaleStroke, tagOf(sender) == kPVMakeSameSizeScalingStrokeTag}},
            &PVGraphicViewActionHandler::actionHandlerMakeSameSizeWithData);
}

void PVGraphicViewActionHandler::distributeObjects(ActionSender* sender)
{
  PVGraphicViewActions* a = actions();
  PVSelectionList* selection = owningView_.selectionList();
  // Needs three unlocked top-level graphics: with 2 it returns, with 3 it goes on.
  // validateMenuItem has the same limit, but a control can send this action without passing
  // through it, so the two must be changed together.
  if (!a || !selection || selection->topLevelUnlockedCount() <= 2)
    return;
  a->distributeSelectedObjectsWithDistributeType(tagOf(sender) == kPVDistributeHorizontallyTag
                                                     ? PVGraphicViewActions::kDistributeHorizontally
                                                     : PVGraphicViewActions::kDistributeVertically);
}

void PVGraphicViewActionHandler::alignObjects(ActionSender* sender)
{
  PVGraphicViewActions* a = actions();
  PVSelectionList* selection = owningView_.selectionList();
  // Aligning needs at least two unlocked top-level graphics, the limit that validateMenuItem
  // applies to the align tags.
  if (!a || !selection || selection->topLevelUnlockedCount() <= 1)
    return;
  // The align matrix sends itself; its selected cell carries the tag.
  int tag = tagOf(sender);
  if (const auto* matrix = dynamic_cast<const platform::gui::Matrix*>(sender))
    tag = matrix->selectedTag();
  // Keeps the table index in range; the 0 of a null sender also ends here. With the tags listed at
  // the table, 1181 gives index 2, kAlignRight, and 1185 gives index 6, the last entry. A new
  // align type needs a tag next to these and an entry at the same place in the table.
  if (tag < kPVAlignCentersTag || tag > kPVAlignHorizontalCenterTag)
    return;
  a->alignSelectedObjectsWithAlignType(kAlignTypeOfTag[static_cast<std::size_t>(tag - kPVAlignCentersTag)]);
}

void PVGraphicViewActionHandler::cut(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->performMenuCut();
}

void PVGraphicViewActionHandler::copy(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->performMenuCopy();
}

void PVGraphicViewActionHandler::paste(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->performMenuPaste();
}

// --- Picks --------------------------------------------------------------------------------------

void PVGraphicViewActionHandler::startPick(
    platform::PlistDictionary data,
    void (PVGraphicViewActionHandler::*callback)(const platform::PlistDictionary&, const PVGraphicPickerPick&))
{
  // Without a tool engine there is nothing to pick with, and the command ends without the callback
  // ever running.
  PVCanvasToolEngine* engine = owningView_.toolEngine();
  if (!engine)
    return;
  const std::weak_ptr<PVGraphicViewActionHandler*> self = self_;
  // The tool carries the data and hands it back with the pick, so the handler stores nothing about
  // a pending command and a second pick cannot overwrite the data of the first.
  engine->pushTool(kPVSinglePointPickTool, std::make_shared<const PVToolData>(PVToolData{std::move(data)}),
                   [self, callback](const PVToolData& answered, const PVGraphicPickerPick& pick) {
                     // The member function is called on the handler found through the cell, and
                     // only if the cell still exists.
                     if (auto alive = self.lock())
                       ((*alive)->*callback)(answered.values, pick);
                   });
}

void PVGraphicViewActionHandler::actionHandlerChangeStackingOrderWithData(const platform::PlistDictionary& data,
                                                                          const PVGraphicPickerPick& pick)
{
  PVGraphicViewActions* a = actions();
  const std::optional<std::int64_t> where = data.integer(PVPlaceWhere);
  // Time has passed since the pick began, so the actions object is fetched afresh. A pick without
  // a graphic or data without a placement changes nothing.
  if (!a || !pick.graphic || !where)
    return;
  // A graphic that belongs to no layer or lies on a locked one is refused as a reference, since
  // the selection would be placed next to it in the stacking order.
  if (const PVDesignLayer* layer = PVDesignLayer::layerOf(*pick.graphic); !layer || layer->locked())
    return;
  a->changeStackingOrder(static_cast<unsigned>(*where), pick.graphic, nullptr);
}

void PVGraphicViewActionHandler::actionHandlerMakeSameSizeWithData(const platform::PlistDictionary& data,
                                                                   const PVGraphicPickerPick& pick)
{
  PVGraphicViewActions* a = actions();
  PVSelectionList* selection = owningView_.selectionList();
  // The selection may have been emptied while the pick was pending; there would then be no box to
  // compare with the picked graphic's.
  if (!a || !pick.graphic || !selection || selection->count() == 0)
    return;
  // Both sizes are path boxes, so the two are measured the same way. The selection is measured by
  // its one common box, not graphic by graphic.
  const platform::Rect model = pick.graphic->pathBbox();
  const platform::Rect selected = selection->pathBbox();
  // A straight line has no extent across: that axis keeps its size.
  const auto factor = [](double wanted, double now) { return now > kPVThinnestSelectionExtent ? wanted / now : 1.0; };
  a->scaleSelectedObjectsByX(factor(model.width(), selected.width()), factor(model.height(), selected.height()),
                             data.boolean(PVScaleStroke).value_or(false));
}

// --- Validation -----------------------------------------------------------------------------------

bool PVGraphicViewActionHandler::validateMenuItem(const platform::gui::MenuItem& constItem)
{
  // Menus hand over the items they own as mutable (Menu::validateItem);
  // only the responder interface names them const.
  auto& item = const_cast<platform::gui::MenuItem&>(constItem);
  const int tag = item.tag();
  const PVSelectionList* selection = owningView_.selectionList();
  // Both counts are of top-level graphics and are 0 without a selection, so the comparisons below
  // need no null test. Their difference is the number of locked graphics selected.
  const std::int64_t unlocked = selection ? selection->topLevelUnlockedCount() : 0;
  const std::int64_t selected = selection ? selection->topLevelCount() : 0;
  // Used only by Cut and Copy during text editing. A missing document or text view counts as an
  // empty text selection, which disables the item.
  const auto textSelectionLength = [this]() -> std::int64_t {
    const PVCanvasDocument* document = owningView_.owningDocument();
    const PVCanvasTextView* text = document ? document->textObjectTextView() : nullptr;
    return text ? text->selectedRangeLength() : 0;
  };

  switch (tag) {
  case kPVDeleteTag:
  case kPVCookieCutterInsideTag:
  case kPVCookieCutterOutsideTag:
  case kPVMakeSameSizeScalingStrokeTag:
  case kPVMakeSameSizeTag:
  case kPVLockTag:
  case kPVConvertToGuidelineTag:
  case kPVReflectVerticalAxisTag:
  case kPVReflectHorizontalAxisTag:
  case kPVBringToFrontTag:
  case kPVSendToBackTag:
  case kPVPlaceOverTag:
  case kPVPlaceUnderTag:
    // These commands change the selected graphics or their place, so a selection of locked
    // graphics alone disables them.
    return unlocked > 0;
  case kPVGroupTag:
    return unlocked > 1;
  case kPVUngroupTag:
    return selection && selection->hasUnlockedGroupGraphics();
  case kPVDistributeHorizontallyTag:
  case kPVDistributeVerticallyTag:
    return unlocked > 2;
  case kPVUnlockTag:
    // True when at least one selected graphic is locked: 3 selected with 2 unlocked enables the
    // item, 3 with 3 does not.
    return selected > unlocked;
  case kPVUnlockAllTag: {
    const PVDesign* design = owningView_.currentDesign();
    if (!design)
      return false;
    // This item does not depend on the selection. Hidden layers are passed over, and the first
    // visible layer with a locked graphic settles the answer.
    for (const auto& layer : design->graphicsLayers())
      if (layer->visible() && layer->hasLockedGraphics())
        return true;
    return false;
  }
  case kPVAllowSelectingLockedTag: {
    const PVToolContext* context = owningView_.toolContext();
    const bool on = context && context->allowPickingLockedObjects();
    // Validation also sets the check mark here, and allowSelectingLockedObjects later reads that
    // mark to choose the new value. Without a context the mark is off, but the item stays enabled.
    item.setState(on ? platform::gui::MenuItemState::On : platform::gui::MenuItemState::Off);
    return true;
  }
  case kPVClosePathTag:
    // Closing needs one unlocked path, counted in the flat list; joining needs two, counted at the
    // top level only.
    return selection && selection->flatListUnlockedPathCount() > 0;
  case kPVJoinPathsTag:
    return selection && selection->topLevelUnlockedPathCount() > 1;
  case kPVConvertToOutlinesTag:
    return selection && selection->flatListHasUnlockedTextGroupGraphics();
  case kPVConvertPDFToObjectsTag:
    // Unparsed PDF graphics are not enough: the item also stays disabled until an objects reader
    // is installed.
    return selection && selection->flatListUnparsedPDFCount() > 0 && PVPDFObjectsReader::isInstalled();
  case kPVDeselectAllTag:
  case kPVRasterizeTag:
    return selected > 0;
  case kPVPasteTag: {
    const platform::gui::Pasteboard& pasteboard = platform::gui::Pasteboard::general();
    // The program's own graphics type is tried first; otherwise any readable image will do. The
    // pasteboard is asked at each validation, since other programs can change it at any time.
    const bool pasteable = pasteboard.hasType(PVGraphicObjectsPboardType) || pasteboard.canReadImage();
    const PVDesignLayer* creation = owningView_.creationLayer();
    // Pasted graphics need a layer to go to, so the item is also disabled without a creation layer
    // or when that layer is not writeable.
    return pasteable && creation && creation->writeable();
  }
  case kPVCutTag:
    // During text editing only the text selection counts, even if graphics are selected. Otherwise
    // Cut needs an unlocked graphic because it removes what it takes, while Copy below accepts
    // locked ones too.
    return isEditingText() ? textSelectionLength() > 0 : unlocked > 0;
  case kPVCopyTag:
    return isEditingText() ? textSelectionLength() > 0 : selected > 0;
  case kPVInvertSelectionTag:
    return !isEditingText();
  default:
    break;
  }
  // The align tags are tested as a range after the switch, so they must stay consecutive, as
  // alignObjects also requires.
  if (tag >= kPVAlignCentersTag && tag <= kPVAlignHorizontalCenterTag)
    return unlocked > 1;
  // A tag not handled above leaves its item enabled, so a new command that depends on the
  // selection needs its own case.
  return true;
}
