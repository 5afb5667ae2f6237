#include "options/views/brushes/PVBrushExtrasControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVGraphicEnumerator.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "options/views/brushes/PVBrushShellServices.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/panels/Alert.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/UndoManager.h"

#include <QAbstractButton>

using platform::gui::SegmentedControl;

namespace {

void showBrushExtrasAlert(const char* message, const char* informative)
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Informational);
  alert.setMessageText(platform::localized(message));
  alert.setInformativeText(platform::localized(informative));
  alert.runModal();
}

bool segmentZeroSelected(const SegmentedControl* control)
{
  return control && control->segmentCount() > 0 && control->isSelected(0);
}

void selectSegmentZero(SegmentedControl* control, bool selected)
{
  if (control && control->segmentCount() > 0)
    control->setSelected(selected, 0);
}

// A brush stroke's brush as the current brush: plain colours, and the
// colour the stroke shows in.
std::shared_ptr<PVBrush> brushTakenFrom(const PVGraphic& stroke)
{
  const std::shared_ptr<PVBrush> own = stroke.selfBrush();
  if (!own)
    return nullptr;
  std::shared_ptr<PVBrush> brush = own->copyMe();
  brush->convertToNonColorway();
  if (brush->brushType() != PVBrush::kObject) {
    if (const std::optional<platform::Color> fill = stroke.fillColor())
      brush->setBrushColor(*fill);
    return brush;
  }
  if (const std::shared_ptr<PVDisplayList> motif = brush->graphicsList()) {
    std::optional<platform::Color> fill;
    std::optional<platform::Color> strokeColor;
    const PVListColorsType colors = motif->getColorsInListTypeFillColor(fill, strokeColor);
    if (colors == PVListColorsFillOnly && fill)
      brush->setBrushColor(*fill);
    else if (colors == PVListColorsStrokeOnly && strokeColor)
      brush->setBrushColor(*strokeColor);
  }
  return brush;
}

}  // namespace

PVBrushExtrasControlsView::PVBrushExtrasControlsView() : PVBrushControlsView("PVBrushExtrasControlsView")
{
  auto& center = platform::NotificationCenter::defaultCenter();
  sampleClosed_ = center.addObserver(PVBrushSampleOrderedOut, nullptr, [this](const platform::Notification& n) {
    const PVBrushSample* sample = PVBrushSample::installed();
    if (sample && n.object == sample->orderedOutObject())
      brushSamplePaletteClosed();
  });
  windowClosed_ = center.addObserver(platform::gui::kWindowWillCloseNotification, nullptr,
                                     [this](const platform::Notification& n) { owningViewWindowClosed(n.object); });
  selectionChanged_ = center.addObserver(PVSelectionChanged, nullptr,
                                         [this](const platform::Notification& n) { followSelection(n.object, false); });
  undone_ = center.addObserver(platform::UndoManagerDidUndoChange, nullptr,
                               [this](const platform::Notification& n) { followSelection(n.object, true); });
  redone_ = center.addObserver(platform::UndoManagerDidRedoChange, nullptr,
                               [this](const platform::Notification& n) { followSelection(n.object, true); });
}

const platform::gui::InterfaceOwner::OutletTable& PVBrushExtrasControlsView::outletTable() const
{
  using Self = PVBrushExtrasControlsView;
  auto segmented = [](QPointer<SegmentedControl> Self::*field) {
    return [field](InterfaceOwner& self, QObject* o) {
      static_cast<Self&>(self).*field = dynamic_cast<SegmentedControl*>(o);
    };
  };
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"showControlsButton",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).showControlsButton_ = qobject_cast<QAbstractButton*>(o);
        }},
       {"segmentedControlsView",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).segmentedControlsView_ = dynamic_cast<platform::gui::View*>(o);
        }},
       {"brushSampleSegmentedControl", segmented(&Self::brushSampleSegmentedControl_)},
       {"brushToBrushBoxSegmentedControl", segmented(&Self::brushToBrushBoxSegmentedControl_)},
       {"applyBrushToPathModeSegmentedControl", segmented(&Self::applyBrushToPathModeSegmentedControl_)}});
  return table;
}

const platform::gui::ActionTable& PVBrushExtrasControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVBrushExtrasControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleShowControlsButton:", ActionTable::member(&Self::handleShowControlsButton)},
       {"handleBrushSampleSegmentedControl:", ActionTable::member(&Self::handleBrushSampleSegmentedControl)},
       {"handleSendBrushToBrushBoxSegmentedControl:",
        ActionTable::member(&Self::handleSendBrushToBrushBoxSegmentedControl)},
       {"handleApplyBrushToPathModeSegmentedControl:",
        ActionTable::member(&Self::handleApplyBrushToPathModeSegmentedControl)}});
  return table;
}

void PVBrushExtrasControlsView::awakeFromInterface()
{
  const std::pair<SegmentedControl*, const char*> switches[] = {{brushSampleSegmentedControl_, "Sample"},
                                                                {brushToBrushBoxSegmentedControl_, "To Box"},
                                                                {applyBrushToPathModeSegmentedControl_, "Apply"}};
  for (const auto& [control, label] : switches) {
    if (!control || control->segmentCount() > 0)
      continue;
    control->setSegmentCount(1);
    control->setLabel(platform::localized(label), 0);
    control->setTrackingMode(control == brushToBrushBoxSegmentedControl_ ? SegmentedControl::Tracking::Momentary
                                                                         : SegmentedControl::Tracking::SelectAny);
  }
}

platform::Size PVBrushExtrasControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  double height = 0;
  if (controlsVisible_)
    height += addRow(segmentedControlsView_, superview, point).height;
  const platform::Size main = addRow(controlsView(), superview, {point.x, point.y + height});
  return {main.width, height + main.height};
}

void PVBrushExtrasControlsView::detachFromSuperview()
{
  removeRow(segmentedControlsView_);
  removeRow(controlsView());
}

void PVBrushExtrasControlsView::validate()
{
  PVToolContext* context = toolContext();
  const bool enabled = context != nullptr;
  if (showControlsButton_)
    showControlsButton_->setEnabled(enabled);
  for (SegmentedControl* control : {brushSampleSegmentedControl_.data(), brushToBrushBoxSegmentedControl_.data(),
                                    applyBrushToPathModeSegmentedControl_.data()})
    if (control)
      control->Control::setEnabled(enabled);
  if (!context)
    return;
  selectSegmentZero(applyBrushToPathModeSegmentedControl_, context->applyBrushToPathMode());
  selectSegmentZero(brushSampleSegmentedControl_, brushSampleVisible_);
  if (brushSampleVisible_)
    if (PVBrushSample* sample = PVBrushSample::installed()) {
      sample->validate();
      sample->orderFront();
    }
}

void PVBrushExtrasControlsView::handleShowControlsButton(platform::gui::ActionSender*)
{
  if (!showControlsButton_)
    return;
  controlsVisible_ = showControlsButton_->isChecked();
  postNeedsLayout();
}

void PVBrushExtrasControlsView::handleBrushSampleSegmentedControl(platform::gui::ActionSender*)
{
  PVBrushSample* sample = PVBrushSample::installed();
  if (!sample)
    return;
  brushSampleVisible_ = segmentZeroSelected(brushSampleSegmentedControl_);
  sample->setShouldValidate(brushSampleVisible_);
  if (brushSampleVisible_) {
    sample->validate();
    sample->orderFront();
  } else {
    sample->orderOut();
  }
}

void PVBrushExtrasControlsView::brushSamplePaletteClosed()
{
  selectSegmentZero(brushSampleSegmentedControl_, false);
  if (PVBrushSample* sample = PVBrushSample::installed())
    sample->setShouldValidate(false);
  brushSampleVisible_ = false;
}

void PVBrushExtrasControlsView::owningViewWindowClosed(const void* window)
{
  PVActiveCanvas* canvas = owningCanvas();
  if (!canvas || !window || window != canvas->canvasWindow())
    return;
  selectSegmentZero(brushSampleSegmentedControl_, false);
  if (PVBrushSample* sample = PVBrushSample::installed())
    sample->orderOut();
  brushSampleVisible_ = false;
}

void PVBrushExtrasControlsView::handleSendBrushToBrushBoxSegmentedControl(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVBrush> current = currentBrush();
  if (!current)
    return;
  const PVBrushBox* box = PVBrushBox::installed();
  PVBrushBoxSlot* slot = box ? box->firstEmptyBrushSlot() : nullptr;
  if (!slot) {
    showBrushExtrasAlert("Brush Box",
                         "The Brush Box is currently full.\n You must remove a brush to make room for another.");
    return;
  }
  std::shared_ptr<PVBrush> copy = current->copyMe();
  copy->setBrushColor(platform::Color::calibratedRGB(0, 0, 0));
  slot->setNewBrush(std::move(copy));
}

void PVBrushExtrasControlsView::handleApplyBrushToPathModeSegmentedControl(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  const bool on = segmentZeroSelected(applyBrushToPathModeSegmentedControl_);
  context->setApplyBrushToPathMode(on);
  if (on)
    setBrushToFirstBrushGraphicOnSelectionList();
  postNeedsValidation();
}

void PVBrushExtrasControlsView::setBrushToFirstBrushGraphicOnSelectionList()
{
  PVToolContext* context = toolContext();
  PVActiveCanvas* canvas = owningCanvas();
  PVSelectionList* selection = canvas ? canvas->selectionList() : nullptr;
  if (!context || !selection || selection->count() == 0)
    return;
  context->setBrushInspectorHasOnlyPaths(false);
  bool foundPath = false;
  PVGraphicEnumerator graphics = selection->dateOrderedFlatListEnumerator();
  const PVActiveCanvas* object = canvas;
  while (const auto graphic = graphics.nextObject()) {
    if (graphic->isBrush()) {
      const std::shared_ptr<PVBrush> brush = brushTakenFrom(*graphic);
      if (!brush)
        continue;
      if (PVActiveToolEngine* engine = canvas->activeToolEngine())
        if (const std::int64_t tool = PVActiveToolEngine::toolForBrushType(brush->brushType()))
          engine->setTool(tool);
      context->setCurrentBrush(brush);
      context->setBlendMode(graphic->blendMode());
      if (graphic->hasShadow() && graphic->shadow()) {
        context->setHasShadow(true);
        context->setShadow(*graphic->shadow());
      }
      platform::NotificationCenter::defaultCenter().post(PVCurrentBrushDidChange, object);
      return;
    }
    if (graphic->isPath() && !graphic->ownerIsTextGroup())
      foundPath = true;
  }
  if (foundPath) {
    context->setBrushInspectorHasOnlyPaths(true);
    platform::NotificationCenter::defaultCenter().post(PVCurrentBrushDidChange, object);
    return;
  }
  showBrushExtrasAlert("Cannot apply brush.", "Brushes can be applied only to paths and existing brush strokes.");
}

void PVBrushExtrasControlsView::followSelection(const void* sender, bool fromUndo)
{
  PVToolContext* context = toolContext();
  PVActiveCanvas* canvas = owningCanvas();
  if (!context || !canvas || !context->applyBrushToPathMode() || !sender)
    return;
  const void* followed =
      fromUndo ? static_cast<const void*>(canvas->undoManager()) : static_cast<const void*>(canvas->selectionList());
  if (sender == followed)
    setBrushToFirstBrushGraphicOnSelectionList();
}
