/*
 * Lets the user define an arrowhead from a closed path picked on the canvas, adjust it in a
 * preview and add it to the arrowhead manager. The path is held in line widths about the line's
 * end: a pick normalises it, the width and transform actions change it in place, and showArrowhead
 * passes it to the preview. The counter behind definition_ goes up whenever a definition ends,
 * which lets a pick that arrives late see that it is stale. OK and Cancel both end the definition
 * and order the panel out.
 */
#include "app/panels/PVNewArrowheadController.h"

#include "app/panels/PVArrowheadExampleView.h"
#include "app/palettes/framework/PVActiveCanvasSource.h"
#include "app/panels/UtilityPanelAroundContent.h"
#include "canvas/engine/PVGraphicPickerPick.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/panels/Alert.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/DebugLog.h"
#include "platform/runtime/Localization.h"
#include "platform/values/AffineTransform.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <QWidget>

#include <cmath>
#include <typeinfo>

using platform::gui::Control;

namespace {

PVNewArrowheadController* sharedArrowhead = nullptr;

constexpr const char* kPickFilterKey = "PVSinglePointPickFilter";
constexpr double kNudge = 0.1;       // line widths
constexpr double kTurnDegrees = 1;
constexpr double kMinimumHeight = 0.001;
constexpr double kMultipleLimit = 1000;

}  // namespace

// A fresh UUID in upper case, so a new arrowhead does not take the name of an earlier one.
std::string PVNewArrowheadController::getNewName()
{
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

PVNewArrowheadController& PVNewArrowheadController::sharedPalette()
{
  if (!sharedArrowhead)
    sharedArrowhead = new PVNewArrowheadController;  // lives as long as the process
  return *sharedArrowhead;
}

bool PVNewArrowheadController::exists()
{
  return sharedArrowhead != nullptr;
}

// Clearing the pointer makes exists() answer false and lets the next sharedPalette() build a new
// controller.
void PVNewArrowheadController::releaseShared()
{
  delete sharedArrowhead;
  sharedArrowhead = nullptr;
}

PVNewArrowheadController::PVNewArrowheadController()
{
  // awakeFromInterface makes the panel, so a load that lacks a required outlet shows up here as a
  // null panel_.
  if (!platform::gui::InterfaceLoader::loadInterface("PVNewArrowheadController", *this) || !panel_)
    platform::debugLog("We have a panel problem, Houston!!!\n");
}

PVNewArrowheadController::~PVNewArrowheadController()
{
  // Makes a pending pick stale even if something else still holds the counter.
  ++*definition_;
}

const platform::gui::InterfaceOwner::OutletTable& PVNewArrowheadController::outletTable() const
{
  using Self = PVNewArrowheadController;
  static const OutletTable table(
      &InterfaceOwner::outletTable(),
      {{"panel", OutletTable::member(&Self::panelContent_)},
       {"arrowheadWidthMultipleTextField", OutletTable::member(&Self::widthField_)},
       {"arrowheadWidthMultipleStepper", OutletTable::member(&Self::widthStepper_)},
       {"transformArrowheadMatrix", OutletTable::member(&Self::transformMatrix_)},
       {"arrowheadExampleView", OutletTable::member(&Self::exampleView_)},
       {"getPathButton", OutletTable::member(&Self::getPathButton_)},
       {"okButton", OutletTable::member(&Self::okButton_)},
       {"cancelButton", OutletTable::member(&Self::cancelButton_)}});
  return table;
}

const platform::gui::ActionTable& PVNewArrowheadController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVNewArrowheadController;
  static const ActionTable table(
      &InterfaceOwner::actionTable(),
      {{"handleArrowheadWidthMultiple:", ActionTable::member(&Self::handleArrowheadWidthMultiple)},
       {"handleTransformArrowheadMatrix:", ActionTable::member(&Self::handleTransformArrowheadMatrix)},
       {"handleGetPathButton:", ActionTable::member(&Self::handleGetPathButton)},
       {"okButtonAction:", ActionTable::member(&Self::okButtonAction)},
       {"cancelButtonAction:", ActionTable::member(&Self::cancelButtonAction)}});
  return table;
}

void PVNewArrowheadController::awakeFromInterface()
{
  // These three outlets are required: without them panel_ stays null and displayPanel does
  // nothing. The other controls are optional and tested where they are used.
  if (!panelContent_ || !exampleView_ || !widthField_)
    return;
  panel_ = utilityPanelAroundContent(*this, *panelContent_);
  panel_->setTitle(panelContent_->windowTitle().toStdString());
  // Tags 0 to 5 are the cases of handleTransformArrowheadMatrix. Without a focus policy, clicking
  // a button does not take the keyboard from the width field.
  if (transformMatrix_)
    for (int tag = 0; tag < 6; ++tag)
      if (QAbstractButton* button = transformMatrix_->cellWithTag(tag))
        button->setFocusPolicy(Qt::NoFocus);
  if (okButton_)
    okButton_->setDefault(true);
  if (widthStepper_)
    widthStepper_->setRange(0.1, kMultipleLimit);
  panel_->setFrameAutosaveName("PVNewArrowheadController");
  arrowheadWidthMultiple_ = 3.0;
  showMultiple();
}

// --- Panel ------------------------------------------------------------------------------------------

void PVNewArrowheadController::displayPanel()
{
  if (!panel_)
    return;
  resetPanel();
  panel_->makeKeyAndOrderFront();
}

void PVNewArrowheadController::dropPath()
{
  arrowheadPath_.reset();
  // A pick still on its way belongs to the definition that ends here.
  ++*definition_;
}

// Each opening starts without a path, but the width multiple stays as last set.
void PVNewArrowheadController::resetPanel()
{
  dropPath();
  showArrowhead();
  showMultiple();
}

void PVNewArrowheadController::setWhichEnd(int whichEnd)
{
  whichEnd_ = whichEnd;
  if (exampleView_)
    exampleView_->setWhichEnd(whichEnd);
}

// Field and stepper show the same number, so both are written whichever of them changed it.
void PVNewArrowheadController::showMultiple()
{
  if (Control* c = Control::attach(widthField_))
    c->setDoubleValue(arrowheadWidthMultiple_);
  if (Control* c = Control::attach(widthStepper_))
    c->setDoubleValue(arrowheadWidthMultiple_);
}

void PVNewArrowheadController::showArrowhead()
{
  if (exampleView_)
    exampleView_->setArrowheadPath(arrowheadPath_);
}

// --- Actions ------------------------------------------------------------------------------------

void PVNewArrowheadController::handleArrowheadWidthMultiple(platform::gui::ActionSender* sender)
{
  const auto* control = dynamic_cast<const Control*>(sender);
  std::optional<double> value;
  // Typed text may hold no number, which leaves the value empty; other controls, such as the
  // stepper, give theirs directly.
  if (control && qobject_cast<QLineEdit*>(control->widget()))
    value = parseTypedNumber(QString::fromStdString(control->stringValue()));
  else if (control)
    value = control->doubleValue();
  // Later sizes are scaled by new ÷ old: an old size of 0 or less, or no
  // number, would leave nothing to scale from.
  if (value && std::isfinite(*value) && *value > 0 && *value <= kMultipleLimit) {
    const double old = arrowheadWidthMultiple_;
    arrowheadWidthMultiple_ = *value;
    // Going from 3 to 4.5 scales by 1.5, so a path 3 line widths high becomes 4.5 high. Scaling is
    // about the origin, so an earlier nudge of 0.1 grows to 0.15 with it.
    if (arrowheadPath_)
      arrowheadPath_->transformUsing(platform::AffineTransform::scaling(*value / old, *value / old));
    showArrowhead();
  }
  // Also reached for refused input, where it puts the last accepted number back into both
  // controls.
  showMultiple();
}

void PVNewArrowheadController::handleTransformArrowheadMatrix(platform::gui::ActionSender* sender)
{
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!control || !arrowheadPath_)
    return;
  platform::AffineTransform t;
  // The steps add up on the stored path. A nudge of 0.1 line widths moves the preview by 0.1 × 10
  // = 1 point, and turns go about the origin, where the line ends, not about the middle of the
  // path.
  switch (control->selectedTag()) {
  case 0: t = platform::AffineTransform::translation(-kNudge, 0); break;
  case 1: t = platform::AffineTransform::translation(kNudge, 0); break;
  case 2: t = platform::AffineTransform::translation(0, kNudge); break;
  case 3: t = platform::AffineTransform::translation(0, -kNudge); break;
  case 4: t = platform::AffineTransform::rotationByDegrees(-kTurnDegrees); break;
  case 5: t = platform::AffineTransform::rotationByDegrees(kTurnDegrees); break;
  default: return;
  }
  arrowheadPath_->transformUsing(t);
  showArrowhead();
}

void PVNewArrowheadController::handleGetPathButton(platform::gui::ActionSender*)
{
  const PVActiveCanvas* canvas = PVActiveCanvasSource::activeCanvas();
  PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
  if (!engine)
    return;
  auto data = std::make_shared<PVToolData>();
  data->values.emplace(kPickFilterKey, platform::PlistValue(kPickFilter));
  std::weak_ptr<std::uint64_t> definition = definition_;
  // The callback compares this count with the one at delivery. If it was 4 and Cancel has since
  // made it 5, the pick is dropped. The weak pointer covers a destroyed controller: lock() then
  // fails before the callback touches this.
  const std::uint64_t current = *definition_;
  engine->pushTool(kPickToolType, data, [this, definition, current](const PVToolData&, const PVGraphicPickerPick& pick) {
    const std::shared_ptr<std::uint64_t> alive = definition.lock();
    if (!alive || *alive != current)
      return;
    processArrowheadPathPick(pick.primitiveGraphic);
  });
}

void PVNewArrowheadController::processArrowheadPathPick(const std::shared_ptr<PVGraphic>& graphic)
{
  const PVGraphic* g = graphic.get();
  // The null test must come first, since typeid of a dereferenced null pointer throws. The
  // comparison is exact, so graphics of classes derived from PVPathGraphic are refused too.
  if (!g || typeid(*g) != typeid(PVPathGraphic) || !g->isClosed() || !g->getPath()) {
    platform::gui::Alert alert;
    alert.setMessageText(platform::localized("Not Closed Path"));
    alert.setInformativeText(platform::localized("You must select a single closed path to define the arrowhead"));
    alert.setAlertStyle(platform::gui::AlertStyle::Informational);
    alert.runModal();
    return;
  }
  // Works on a copy, so the graphic on the canvas keeps its shape.
  platform::BezierPath path = *g->getPath();
  const platform::Rect b = path.bounds();
  // A flat path has height 0; the minimum avoids a division by zero.
  const double height = std::max(b.height(), kMinimumHeight);
  const double scale = arrowheadWidthMultiple_ / height;
  platform::AffineTransform centred = platform::AffineTransform::scaling(scale, scale);
  // Points are centred first and scaled second. With multiple 3, a path 20 wide and 30 high about
  // (100, 50) gets scale 3 / 30 = 0.1; its corner (110, 65) moves to (10, 15) and then to (1,
  // 1.5).
  centred.translateBy(-b.midX(), -b.midY());
  path.transformUsing(centred);
  arrowheadPath_ = std::move(path);
  showArrowhead();
}

void PVNewArrowheadController::okButtonAction(platform::gui::ActionSender*)
{
  PVArrowheadManager* manager = PVSettingsHub::shared().arrowheadManager();
  if (arrowheadPath_ && manager) {
    const std::string name = getNewName();
    platform::BezierPath path = *arrowheadPath_;
    // A start arrowhead is drawn on a line coming from the right, so it is mirrored before it is
    // stored: (1, 1.5) becomes (-1, 1.5). End arrowheads are stored as drawn.
    if (whichEnd_ == 0)
      path.transformUsing(platform::AffineTransform::scaling(-1, 1));
    manager->addArrowheadWithName(name, path);
    const PVActiveCanvas* canvas = PVActiveCanvasSource::activeCanvas();
    // The name is chosen only after the manager has the path for it. With no active canvas the
    // arrowhead is still added but not selected.
    if (PVToolContext* context = canvas ? canvas->toolContext() : nullptr) {
      if (whichEnd_ == 0)
        context->setStartArrowName(name);
      else
        context->setEndArrowName(name);
    }
  }
  // Reached without a path as well: OK then just closes the panel and adds nothing.
  dropPath();
  if (panel_)
    panel_->orderOut();
}

void PVNewArrowheadController::cancelButtonAction(platform::gui::ActionSender*)
{
  // Ends the definition before closing, so a pick still under way cannot fill the hidden panel.
  dropPath();
  if (panel_)
    panel_->orderOut();
}
