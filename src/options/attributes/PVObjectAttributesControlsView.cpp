/*
 * Keeps the selection's paint attributes and the tool context in step, in both directions. Going
 * in, a change of selection, design, canvas or tool gathers the graphics' attributes into one
 * record, loads that record into the context and asks for a new layout. Going out, a change of the
 * context becomes a command on the selected graphics, after which the selection is read again. The
 * embedded rows validate from the same record, lent to them between attaching and detaching. Two
 * flags stop the directions from feeding each other: one is up while the context is loaded or laid
 * out, the other while a command runs.
 */
#include "options/attributes/PVObjectAttributesControlsView.h"

#include "canvas/engine/PVToolEngine.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
// The engine's header needs the canvas class complete.
#include "canvas/view/PVGraphicView.h"
#include "commands/PVDropNotifications.h"
#include "commands/PVGraphicViewActions.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVGraphicEnumerator.h"
#include "graphics/paint/PVGradientFill.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "options/framework/PVRowLayoutPass.h"
#include "options/views/effects/PVEffectsControlsView.h"
#include "options/views/stroke/PVNewStrokeControlsView.h"
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/UndoManager.h"

using platform::gui::View;

namespace {

// Switching to either of these tool types makes toolChanged read the selection again.
constexpr std::int64_t kPickMoveToolType = 10;
constexpr std::int64_t kNetPickToolType = 7;

// Adds `row` at (x, y) and moves y above it; 0 for no row.
double stackRow(View* row, View& superview, platform::Point at)
{
  // Outlets that were not connected, or whose view is gone, arrive here as null and take up no
  // height.
  if (!row)
    return 0;
  PVRowLayoutPass::putOn(row, superview, at);
  return row->frame().height();
}

// Every group reported, every attribute allowed and a difference found: a
// later graphic only compares (and would find the record mixed already) or
// allows what is allowed, so it can change nothing. A large mixed
// selection is then read from its first few graphics.
bool recordIsSettled(const AttributeRecord& r)
{
  // One bit for each of the seven groups that setToolContextFromAttributeRecord tests, (1 << 7) -
  // 1 = 127. A new group must widen this mask, or the walk could stop before a graphic has
  // reported it.
  constexpr std::uint32_t kAllGroups = (1u << 7) - 1;
  // The mixed flag is required as well: while the graphics read so far agree, a later one may
  // still differ, so a uniform selection is walked to its end.
  return r.mixedAttributes && (r.isSet.word & kAllGroups) == kAllGroups && r.allowsFill && r.allowsStroke &&
         r.allowsOpenStroke && r.allowsSoftEdges && r.allowsGradientFill && r.allowsShadow && r.allowsBlendMode &&
         r.allowsAlpha;
}

}  // namespace

PVObjectAttributesInspectorControlsView::PVObjectAttributesInspectorControlsView()
    : PVToolControlsView("PVObjectAttributesControlsView"),
      strokeFillButtonsControlsView_(PVSFColorWellsAndButtonsControlsView::sharedControlsView()),
      strokeControlsView_(PVNewStrokeControlsView::sharedControlsView()),
      effectsControlsView_(PVEffectsControlsView::sharedControlsView())
{
  // The observers are registered without a sender, so the handlers that depend on one compare the
  // notification's object themselves. Those for selection and design changes ignore who sent them.
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto check = [this](const platform::Notification&) { checkForChangedAttributes(); };
  for (const char* name : {PVSelectionChanged, PVAttributeChangedByDragAndDrop, PVDesignChanged})
    observers_.push_back(center.addObserver(name, nullptr, check));
  observers_.push_back(
      center.addObserver(kPVViewBecameActiveView, nullptr, [this](const auto& n) { newActiveView(n); }));
  observers_.push_back(
      center.addObserver(PVToolEngineToolWillChange, nullptr, [this](const auto& n) { toolChanged(n); }));
  observers_.push_back(
      center.addObserver(PVToolContextChanged, nullptr, [this](const auto& n) { toolContextChanged(n); }));
  for (const char* name : {platform::UndoManagerDidUndoChange, platform::UndoManagerDidRedoChange})
    observers_.push_back(center.addObserver(name, nullptr, [this](const auto& n) { undoRedoOccurred(n); }));
  // A renamed layer alters a label but no paint attribute, so validating is enough and the
  // selection is not gathered again.
  observers_.push_back(center.addObserver(PVLayerNameChanged, nullptr, [this](const auto&) { validate(); }));
}

const platform::gui::InterfaceOwner::OutletTable& PVObjectAttributesInspectorControlsView::outletTable() const
{
  using Self = PVObjectAttributesInspectorControlsView;
  // The table is static and shared by all instances, which is why the setters receive the object
  // as an argument instead of capturing it. Names not listed here are left to the base class's
  // table.
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"inspectorVisibleButton",
        [](InterfaceOwner& self, QObject* o) {
          // An object of another class turns into null here, so the code that uses an outlet tests
          // it first.
          static_cast<Self&>(self).inspectorVisibleButton_ = qobject_cast<QAbstractButton*>(o);
        }},
       {"mixedAttributesWarningView",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).mixedAttributesWarningView_ = dynamic_cast<View*>(o);
        }},
       {"whichLayerView",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).whichLayerView_ = dynamic_cast<View*>(o); }},
       {"whichLayerLabelTextField_1",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).whichLayerLabelTextField1_ = qobject_cast<QLabel*>(o);
        }},
       {"whichLayerLabelTextField_2", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).whichLayerLabelTextField2_ = qobject_cast<QLabel*>(o);
        }}});
  return table;
}

const platform::gui::ActionTable& PVObjectAttributesInspectorControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleInspectorVisibleButton:",
        ActionTable::member(&PVObjectAttributesInspectorControlsView::handleInspectorVisibleButton)}});
  return table;
}

void PVObjectAttributesInspectorControlsView::awakeFromInterface()
{
  if (whichLayerLabelTextField1_)
    whichLayerLabelTextField1_->setText(QString::fromStdString(platform::localized("No selection")));
  if (whichLayerLabelTextField2_)
    whichLayerLabelTextField2_->clear();
  if (inspectorVisibleButton_) {
    inspectorVisibleButton_->setText(QString::fromStdString(platform::localized("Selection Attributes")));
    // Matches the initial value of showInspector_: the panel starts folded.
    inspectorVisibleButton_->setChecked(false);
  }
  clearAttributeRecord();
}

// --- Loading -------------------------------------------------------------------------

void PVObjectAttributesInspectorControlsView::clearAttributeRecord()
{
  // Resets the group marks, the permissions and the borrowed pointers, but not plain values such
  // as colours, widths or names. Those may still be from an earlier selection, so a reader must
  // test the group in isSet before using them.
  attributeRecord_.mixedAttributes = false;
  attributeRecord_.isSet = {};
  attributeRecord_.allowsFill = false;
  attributeRecord_.allowsStroke = false;
  attributeRecord_.allowsOpenStroke = false;
  attributeRecord_.allowsSoftEdges = false;
  attributeRecord_.allowsGradientFill = false;
  attributeRecord_.allowsShadow = false;
  attributeRecord_.allowsBlendMode = false;
  attributeRecord_.allowsAlpha = false;
  forgetBorrowedAttributes();
}

void PVObjectAttributesInspectorControlsView::forgetBorrowedAttributes()
{
  // Once these are null, loading the record again would skip the gradient and the shadow, so a
  // fresh load has to begin with getSelectionAttributes.
  attributeRecord_.gradientFill = nullptr;
  attributeRecord_.shadow = nullptr;
}

void PVObjectAttributesInspectorControlsView::getSelectionAttributes()
{
  // Clearing comes before the canvas is looked up, so with no canvas or no selection the record
  // ends up empty and the warning off.
  clearAttributeRecord();
  const PVActiveCanvas* canvas = owningCanvas();
  const PVSelectionList* selection = canvas ? canvas->selectionList() : nullptr;
  if (selection) {
    // Usually settled after a few graphics: the walk reads no more of a
    // large selection than that.
    selection->visitInDateOrder([this](const PVGraphic& graphic) {
      // Both reports add to the same record, and the later graphics compare themselves with what
      // the earlier ones left there.
      graphic.reportGroupableAttributes(attributeRecord_);
      graphic.reportOtherAttributes(attributeRecord_);
      return !recordIsSettled(attributeRecord_);
    });
  }
  showMixedAttributesWarning_ = attributeRecord_.mixedAttributes;
}

void PVObjectAttributesInspectorControlsView::setToolContextFromAttributeRecord()
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  const AttributeRecord& r = attributeRecord_;
  // The former setting is remembered and put back at the end, so a caller that had already
  // silenced the context finds it still silent.
  const bool posted = context->postsChangeNotifications();
  context->setPostsChangeNotifications(false);
  // Has toolContextChanged ignore the context and setToolContext skip its gathering; otherwise
  // loading the selection's values could send them back as commands on that selection.
  settingToolContextFromAttributes_ = true;
  if (r.isSet.fillAttributes()) {
    if (r.fillType == 2 && r.gradientFill) {
      // The context receives a copy, because the conversion below alters the fill and would
      // otherwise change the selected graphic's own gradient. If the copy is not a gradient fill,
      // the context's fill stays as it was.
      auto copy = std::dynamic_pointer_cast<PVGradientFill>(r.gradientFill->copyMe());
      if (copy) {
        copy->convertToNonColorway();
        context->setIsFilled(true);
        context->setGradientFill(copy);
        context->setFillType(2);
      }
    } else if (r.fillType == 1) {
      context->setIsFilled(true);
      if (r.fillColor)
        context->setFillColor(*r.fillColor);
      context->setFillType(1);
    } else if (r.fillType == 0) {
      // Just the switch is turned off: the context keeps its colour, gradient and fill type for
      // the next time a fill is wanted.
      context->setIsFilled(false);
    }
  }
  if (r.isSet.commonStrokeAttributes()) {
    context->setIsStroked(r.isStroked);
    // Unstroked graphics leave the context's stroke colour, width, join and dash untouched.
    if (r.isStroked) {
      if (r.strokeColor)
        context->setStrokeColor(*r.strokeColor);
      context->setMaxLineWidth(r.maxLineWidth);
      context->setLineJoinStyle(r.lineJoinStyle);
      context->setLineDashName(r.lineDashName);
    }
  }
  if (r.isSet.openStrokeOnlyAttributes()) {
    context->setLineCapStyle(r.lineCapStyle);
    context->setStartArrowName(r.startArrowName);
    context->setEndArrowName(r.endArrowName);
  }
  if (r.isSet.softEdgesAttributes())
    context->setSoftEdges(r.softEdges);
  if (r.isSet.blendModeAttributes())
    context->setBlendMode(r.blendMode);
  if (r.isSet.alphaAttributes())
    context->setAlpha(r.alpha);
  if (r.isSet.shadowAttributes()) {
    context->setHasShadow(r.hasShadow);
    // The switch is set even if no shadow was lent; the context then keeps the shadow settings it
    // had.
    if (r.hasShadow && r.shadow)
      context->setShadow(*r.shadow);
  }
  settingToolContextFromAttributes_ = false;
  context->setPostsChangeNotifications(posted);
}

void PVObjectAttributesInspectorControlsView::reload()
{
  // The order matters: loading needs the gradient and shadow still borrowed, they are dropped
  // before other code can run on the layout request, and the layout comes last because it depends
  // on the new mixed-attributes flag.
  getSelectionAttributes();
  setToolContextFromAttributeRecord();
  forgetBorrowedAttributes();
  postNeedsLayoutWhileLoading();
}

void PVObjectAttributesInspectorControlsView::postNeedsLayoutWhileLoading()
{
  // The flag is cleared afterwards rather than restored, so this must not be called in the middle
  // of loading the context, which would lose its guard.
  settingToolContextFromAttributes_ = true;
  postNeedsLayout();
  settingToolContextFromAttributes_ = false;
}

void PVObjectAttributesInspectorControlsView::setToolContext(PVToolContext* context)
{
  // The rows get the context before this view does, so they already share it when the base class
  // takes it over.
  effectsControlsView_.setToolContext(context);
  strokeControlsView_.setToolContext(context);
  strokeFillButtonsControlsView_.setToolContext(context);
  PVToolControlsView::setToolContext(context);
  // Here the record is refreshed for the rows to validate from, but its values are not loaded into
  // the context. During a requested layout the record is already fresh and this is skipped.
  if (!settingToolContextFromAttributes_) {
    getSelectionAttributes();
    forgetBorrowedAttributes();
  }
}

// --- Layout and validation -----------------------------------------------------------

platform::Size PVObjectAttributesInspectorControlsView::attachToSuperview(View& superview, platform::Point point)
{
  // From here on a change of the context is applied to the selection.
  inUse_ = true;
  takenOffSinceToolSwitch_ = false;
  // The rows keep a pointer to the member itself, so later gatherings reach them without another
  // call.
  strokeControlsView_.setValidateFromAttributeRecord(&attributeRecord_);
  strokeFillButtonsControlsView_.setValidateFromAttributeRecord(&attributeRecord_);
  effectsControlsView_.setValidateFromAttributeRecord(&attributeRecord_);
  // The rows are shared instances that may have been set up differently elsewhere, so their
  // options are set at every attach and not once in the constructor.
  effectsControlsView_.setShowSoftEdges(true);
  effectsControlsView_.setShowShadows(true);
  effectsControlsView_.setShowBlendMode(true);
  effectsControlsView_.setShowOpacity(true);
  strokeControlsView_.setHasLineCap(true);
  strokeControlsView_.setHasLineJoin(true);
  strokeControlsView_.setHasArrows(true);

  // Rows are stacked upwards from the given point. Starting at y = 10, rows of 40, 60 and 30 put
  // the layer strip at 140; with a strip of 20 and no warning, the disclosure row lands at 160,
  // and if it is 24 high the returned height is 184 - 10 = 174.
  double y = point.y;
  if (showInspector_) {
    for (PVToolControlsView* row : std::initializer_list<PVToolControlsView*>{
             &effectsControlsView_, &strokeControlsView_, &strokeFillButtonsControlsView_})
      y += row->attachToSuperview(superview, {point.x, y}).height;
    if (showMixedAttributesWarning_)
      y += stackRow(mixedAttributesWarningView_, superview, {point.x, y});
    y += stackRow(whichLayerView_, superview, {point.x, y});
  }
  y += stackRow(controlsView(), superview, {point.x, y});
  // The width is that of the disclosure row alone, or 0 if its view does not exist.
  return {controlsView() ? controlsView()->frame().width() : 0, y - point.y};
}

void PVObjectAttributesInspectorControlsView::detachFromSuperview()
{
  // Cleared before the rows are taken off, so a context change arriving during the removal is not
  // applied to the selection.
  inUse_ = false;
  // Lets toolChanged still treat the panel as in use for the switch that removed it.
  takenOffSinceToolSwitch_ = true;
  strokeControlsView_.detachFromSuperview();
  strokeFillButtonsControlsView_.detachFromSuperview();
  effectsControlsView_.detachFromSuperview();
  removeRow(whichLayerView_);
  removeRow(mixedAttributesWarningView_);
  removeRow(controlsView());
  // Ends the loan made in attachToSuperview: the rows no longer validate from this selection's
  // record.
  strokeControlsView_.setValidateFromAttributeRecord(nullptr);
  strokeFillButtonsControlsView_.setValidateFromAttributeRecord(nullptr);
  effectsControlsView_.setValidateFromAttributeRecord(nullptr);
}

void PVObjectAttributesInspectorControlsView::validate()
{
  // The button is brought in line even when folded, which is why this precedes the early return.
  if (inspectorVisibleButton_)
    inspectorVisibleButton_->setChecked(showInspector_);
  if (!showInspector_)
    return;
  const PVActiveCanvas* canvas = owningCanvas();
  const PVSelectionList* selection = canvas ? canvas->selectionList() : nullptr;
  // A missing canvas counts as zero layers and gets the same labels as an empty selection.
  const std::size_t layers = selection ? selection->layersInSelection().size() : 0;
  std::string label1 = platform::localized("Selection on");
  std::string label2;
  // With exactly one layer in the set, its first element is the one to name, and begin() is sure
  // to be valid.
  if (layers == 1)
    label2 = (*selection->layersInSelection().begin())->layerName();
  else if (layers > 1)
    label2 = platform::localized("Mixed Layers");
  else {
    label1.clear();
    label2 = platform::localized("No selection");
  }
  if (whichLayerLabelTextField1_)
    whichLayerLabelTextField1_->setText(QString::fromStdString(label1));
  if (whichLayerLabelTextField2_)
    whichLayerLabelTextField2_->setText(QString::fromStdString(label2));
  strokeControlsView_.validate();
  strokeFillButtonsControlsView_.validate();
  effectsControlsView_.validate();
}

void PVObjectAttributesInspectorControlsView::deactivateColorWells()
{
  strokeFillButtonsControlsView_.deactivateColorWells();
  effectsControlsView_.deactivateColorWells();
}

void PVObjectAttributesInspectorControlsView::handleInspectorVisibleButton(platform::gui::ActionSender*)
{
  if (!inspectorVisibleButton_)
    return;
  showInspector_ = inspectorVisibleButton_->isChecked();
  if (showInspector_) {
    // Notifications that arrived while folded were skipped by checkForChangedAttributes, so the
    // record may be out of date and is gathered now. Folding needs no reading, just the new layout
    // below.
    getSelectionAttributes();
    setToolContextFromAttributeRecord();
    forgetBorrowedAttributes();
    validate();
  }
  postNeedsLayoutWhileLoading();
}

// --- What it hears -----------------------------------------------------------------------

void PVObjectAttributesInspectorControlsView::checkForChangedAttributes()
{
  // Skips the work while nothing would show it, and during a command of the panel's own, since
  // toolContextChanged reloads once when that command is done.
  if (showInspector_ && inUse_ && !applyingChange_)
    reload();
}

void PVObjectAttributesInspectorControlsView::newActiveView(const platform::Notification& notification)
{
  const auto* canvas = static_cast<const PVActiveCanvas*>(notification.object);
  // The stored reference serves to tell a repeated announcement from a new canvas; the attributes
  // themselves are read through owningCanvas().
  if (activeView_.is(canvas))
    return;
  activeView_ = PVCanvasReference(canvas);
  checkForChangedAttributes();
}

void PVObjectAttributesInspectorControlsView::undoRedoOccurred(const platform::Notification& notification)
{
  const PVActiveCanvas* canvas = owningCanvas();
  const platform::UndoManager* undoManager = canvas ? canvas->undoManager() : nullptr;
  // Undo in another document is ignored. The null test keeps a notification without an object from
  // matching a canvas without an undo manager.
  if (undoManager && notification.object == undoManager)
    checkForChangedAttributes();
}

void PVObjectAttributesInspectorControlsView::toolChanged(const platform::Notification& notification)
{
  // Both flags are read before the second is cleared, so a removal counts for one tool switch and
  // not for later ones.
  const bool wasInUse = inUse_ || takenOffSinceToolSwitch_;
  takenOffSinceToolSwitch_ = false;
  const auto* type = notification.userInfoValue<std::int64_t>(PVToolEngineToolTypeKey);
  const PVActiveCanvas* canvas = owningCanvas();
  const PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
  // The notification must come from the tool engine of this panel's own canvas; tool changes
  // elsewhere do not concern this selection.
  if (!wasInUse || !type || !engine || notification.object != engine->notificationSender())
    return;
  // Calls reload directly: the panel may be detached at this moment, and checkForChangedAttributes
  // would then refuse.
  if (*type == kPickMoveToolType || *type == kNetPickToolType)
    reload();
}

void PVObjectAttributesInspectorControlsView::toolContextChanged(const platform::Notification& notification)
{
  PVToolContext* context = toolContext();
  // The first test drops changes made while the inspector itself is loading or laying out, and the
  // last one drops changes to other contexts.
  if (settingToolContextFromAttributes_ || !inUse_ || !context || notification.object != context)
    return;
  const PVActiveCanvas* canvas = owningCanvas();
  auto* actions = canvas ? dynamic_cast<PVGraphicViewActions*>(canvas->canvasActions()) : nullptr;
  if (actions) {
    // A command that announces a design change would otherwise trigger a reload halfway,
    // overwriting the context while apply is still reading from it.
    applyingChange_ = true;
    apply(*actions, toolContextChangeType(notification));
    applyingChange_ = false;
  }
  // What the selection now is goes back into the context, so that the panel
  // shows it: a stroke colour given to unstroked graphics strokes them.
  reload();
}

void PVObjectAttributesInspectorControlsView::apply(PVGraphicViewActions& actions, std::int64_t code) const
{
  // The caller has already checked that there is a context; this dereferences it without a test.
  const PVToolContext& context = *toolContext();
  // Yields a colour for fill type 1 and the gradient for anything else, so the cases below make
  // sure the type is 1 or 2 before calling it.
  const auto fill = [&context]() -> PVFillArgument {
    if (context.fillType() == 1)
      return context.fillColor();
    return std::static_pointer_cast<PVSpecialFill>(context.gradientFill());
  };
  switch (code) {
  case PVToolContextChangeFilled:
  case PVToolContextChangeFillType:
    // The switch and the type share one command: unfilled passes the empty alternative, type 1 the
    // colour, type 2 the gradient, and another type changes nothing.
    if (!context.isFilled())
      actions.changeFillSelectedObjects(std::monostate{});
    else if (context.fillType() == 1 || context.fillType() == 2)
      actions.changeFillSelectedObjects(fill());
    break;
  case PVToolContextChangeStroked:
    if (!context.isStroked())
      actions.changeStrokeSelectedObjects(std::nullopt);
    else
      actions.changeStrokeSelectedObjects(context.strokeColor());
    break;
  case PVToolContextChangeFillColor:
    // A colour picked while the context is unfilled or shows a gradient stays in the context and
    // does not replace the graphics' fill.
    if (context.fillType() == 1 && context.isFilled())
      actions.changeFillSelectedObjects(fill());
    break;
  case PVToolContextChangeStrokeColor:
    // Unlike the fill colour, this is sent without asking isStroked(), which is how a colour can
    // give unstroked graphics a stroke.
    actions.changeStrokeSelectedObjects(context.strokeColor());
    break;
  case PVToolContextChangeLineWidth:
    actions.changeLineWidthSelectedObjects();
    break;
  case PVToolContextChangeHasShadow:
  case PVToolContextChangeShadow:
    // Switching the shadow and editing it lead to the same command, so it covers both turning it
    // off and changing its settings.
    actions.setShadowSelectedObjects();
    break;
  case PVToolContextChangeGradientFill:
    // The counterpart of the fill colour case: an edited gradient reaches the graphics while the
    // context is filled with type 2.
    if (context.fillType() == 2 && context.isFilled())
      actions.changeFillSelectedObjects(fill());
    break;
  case PVToolContextChangeLineCap:
    actions.changeLineCapStyleSelectedObjects(context.lineCapStyle());
    break;
  case PVToolContextChangeLineJoin:
    actions.changeLineJoinStyleSelectedObjects(context.lineJoinStyle());
    break;
  case PVToolContextChangeSoftEdges:
    actions.setSoftEdgesSelectedObjects(context.softEdges());
    break;
  case PVToolContextChangeLineDash:
    actions.changeLineDashNameSelectedObjects();
    break;
  case PVToolContextChangeStartArrowhead:
    actions.changeStartArrowNameSelectedObjects();
    break;
  case PVToolContextChangeEndArrowhead:
    actions.changeEndArrowNameSelectedObjects();
    break;
  case PVToolContextChangeBlendMode:
    actions.setBlendModeSelectedObjects(context.blendMode());
    break;
  case PVToolContextChangeOpacity:
    actions.changeAlphaSelectedObjects();
    break;
  default:
    break;  // the other attributes belong to tools, not to graphics
  }
}
