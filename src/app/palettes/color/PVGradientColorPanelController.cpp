/*
 * Keeps one gradient object in step between the stop editor, the type and angle controls, the
 * active well and the canvas's tool context, and records edits as undo steps. setCurrentGradient
 * or loadFromNewView takes a gradient in, and validate refreshes the controls. Edits change that
 * object in place, and forwardChangeToActiveWell sends the result out with the well observer
 * muted. Recording needs a fixed order: saveCurrentStateForUndo while the well still holds the old
 * gradient, then beginUndo, the entries of the edit and endUndo. An angle run stays open until an
 * idle notification or a change of canvas closes it.
 */
#include "app/palettes/color/PVGradientColorPanelController.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "commands/PVGraphicViewActions.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"
#include "options/wells/PVAllowsGradientColorWell.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/UndoManager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

PVGradientColorPanelController* sharedGradientPalette = nullptr;

constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

// Null stays null. A separate object is needed because the palette changes its gradient in place,
// which would otherwise alter the well's own fill.
std::shared_ptr<PVGradientFill> copyOf(const std::shared_ptr<PVGradientFill>& fill)
{
  return fill ? std::make_shared<PVGradientFill>(*fill) : nullptr;
}

// A typed angle: the number at the start of the text, a degree sign after
// it allowed; nothing for anything else, infinities and NaN included.
std::optional<double> typedDegrees(const std::string& text)
{
  std::string number = text;
  if (const auto sign = number.find("°"); sign != std::string::npos)
    number.erase(sign);
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  if (end == number.c_str())
    return std::nullopt;
  while (*end == ' ')
    ++end;
  // strtod also reads "inf" and "nan", so a text read to its end can still fail here; "45x" stops
  // at the x and fails as well.
  if (*end != '\0' || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

PVGradientColorPanelController& PVGradientColorPanelController::sharedPalette()
{
  if (!sharedGradientPalette)
    sharedGradientPalette = new PVGradientColorPanelController;  // lives as long as the process
  return *sharedGradientPalette;
}

bool PVGradientColorPanelController::exists()
{
  return sharedGradientPalette != nullptr;
}

PVGradientWellPalette& PVGradientColorPanelController::wellPalette()
{
  // Looks the palette up on use and holds none itself, so handing out the proxy at start-up does
  // not load the panel.
  class SharedPaletteProxy : public PVGradientWellPalette {
  public:
    void orderFront() override { sharedPalette().orderFront(); }
    void setActiveColorWell(PVAllowsGradientColorWell& well) override { sharedPalette().setActiveColorWell(well); }
    void deactivateColorWell(PVAllowsGradientColorWell& well) override
    {
      // A well letting go has nothing to clear in a palette that was never made, so this must not
      // create one.
      if (exists())
        sharedPalette().deactivateColorWell(well);
    }
  };
  static SharedPaletteProxy proxy;
  return proxy;
}

PVGradientColorPanelController::PVGradientColorPanelController()
{
  platform::NotificationCenter& center = notificationCenter();
  observers_.push_back(center.addObserver(PVGradientAngleFinishedChanging, this,
                                          [this](const auto&) { gradientAngleFinishedChanging(); }));
  // Listens to any sender and picks out the active well here, since that well changes over time.
  // The flag drops the echo of the palette's own forwards, and the copy keeps later edits off the
  // well's fill.
  observers_.push_back(center.addObserver(PVGFColorWellGradientChanged, nullptr, [this](const auto& n) {
    PVAllowsGradientColorWell* well = activeWell();
    if (well && n.object == static_cast<const PVAllowsGradientColorWell*>(well) && allowActiveWellNotifications_)
      setCurrentGradient(copyOf(well->gradientFill()));
  }));
  loadPalette("PVGradientColorPanelController");
  // The palette starts without a canvas; showing it adopts one.
  setView(nullptr);
  if (palettePanel()) {
    observers_.push_back(center.addObserver(platform::gui::kWindowWillCloseNotification, palettePanel(),
                                            [this](const auto&) { windowWillClose(); }));
    validate();
  }
}

PVGradientColorPanelController::~PVGradientColorPanelController()
{
  // The editor calls back through its owner pointer, which would dangle if the view outlived the
  // palette.
  if (editGradientView_)
    editGradientView_->setOwner(nullptr);
}

const platform::gui::InterfaceOwner::OutletTable& PVGradientColorPanelController::outletTable() const
{
  using Self = PVGradientColorPanelController;
  static const OutletTable table(
      &PVPaletteController::outletTable(),
      {{"mainColorWell", OutletTable::member(&Self::mainColorWell_)},
       {"editGradientView", OutletTable::member(&Self::editGradientView_)},
       {"gradientTypeSegmentedControl", OutletTable::member(&Self::gradientTypeSegmentedControl_)},
       {"gradientAngleSlider", OutletTable::member(&Self::gradientAngleSlider_)},
       {"gradientAngleComboBox", OutletTable::member(&Self::gradientAngleComboBox_)}});
  return table;
}

const platform::gui::ActionTable& PVGradientColorPanelController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVGradientColorPanelController;
  static const ActionTable table(
      &PVPaletteController::actionTable(),
      {{"handleGradientAngleSlider:", ActionTable::member(&Self::handleGradientAngleSlider)},
       {"handleGradientAngleComboBox:", ActionTable::member(&Self::handleGradientAngleComboBox)},
       {"handleGradientTypeSegmentedControl:", ActionTable::member(&Self::handleGradientTypeSegmentedControl)},
       {"mainColorWellAction:", ActionTable::member(&Self::mainColorWellAction)}});
  return table;
}

void PVGradientColorPanelController::awakeFromPalette()
{
  platform::gui::Window* panel = palettePanel();
  panel->setFrameAutosaveName("PVGradientColorPanelController");
  panel->setAcceptsMouseMovedEvents(true);
  activeWell_.clear();
  allowActiveWellNotifications_ = true;
  if (mainColorWell_) {
    mainColorWell_->setAllowsActivation(false);
    mainColorWell_->setTarget(this);
    mainColorWell_->setAction("mainColorWellAction:");
  }
  if (editGradientView_) {
    editGradientView_->awakeFromNib();
    editGradientView_->setOwner(this);
    // Over the editor's place in the panel, where it sits while shown.
    if (platform::gui::View* content = panel->contentView())
      trackingRectTag_ = content->addTrackingRect(
          editGradientView_->convertRectToView(editGradientView_->bounds(), content), this, nullptr, false);
    // Has to be read before the editor is parked below; loadFromNewView moves the editor back here
    // once there is a canvas. The tracking rectangle above depends on the same order.
    savedEditGradientViewOrigin_ = editGradientView_->frame().origin;
    editGradientView_->setFrameOrigin(PVEditGradientFillView::kParkedOrigin);
  }
  if (gradientTypeSegmentedControl_) {
    gradientTypeSegmentedControl_->setSegmentCount(2);
    gradientTypeSegmentedControl_->setLabel(platform::localized("Axial"), 0);
    gradientTypeSegmentedControl_->setLabel(platform::localized("Radial"), 1);
  }
  if (gradientAngleSlider_) {
    gradientAngleSlider_->setRange(0, 359);
    // One value per pointer step: a drag is a run of changes.
    gradientAngleSlider_->setTracking(true);
  }
  savedOldEndPoint_.reset();
  savedNewEndPoint_.reset();
  savedOldStartPoint_.reset();
  savedNewStartPoint_.reset();
}

void PVGradientColorPanelController::mouseEntered(platform::gui::Event& e)
{
  platform::gui::Window* panel = palettePanel();
  if (e.trackingNumber != trackingRectTag_ || !panel || !editGradientView_)
    return;
  panel->makeKeyWindow();
  panel->makeFirstResponder(editGradientView_);
}

void PVGradientColorPanelController::mouseExited(platform::gui::Event& e)
{
  platform::gui::Window* panel = palettePanel();
  if (e.trackingNumber == trackingRectTag_ && panel)
    panel->makeFirstResponder(nullptr);
}

// --- Following the canvas ------------------------------------------------------------------

void PVGradientColorPanelController::finishOpenGestures()
{
  if (savedOldEndPoint_)
    gradientAngleFinishedChanging();
  if (editGradientView_)
    editGradientView_->gradientColorFinishedChanging();
}

void PVGradientColorPanelController::newOwningView(const PVActiveCanvas* canvas)
{
  if (owningView() == canvas)
    return;
  // Must come before the base class changes the owning view: an open run is recorded through
  // undoer(), which asks the current canvas, and gradientAngleFinishedChanging drops a run whose
  // canvas no longer matches.
  finishOpenGestures();
  PVPaletteController::newOwningView(canvas);
  loadFromNewView();
}

void PVGradientColorPanelController::owningViewResigned(const PVActiveCanvas* canvas)
{
  // A canvas the palette has already left may resign late; it must not take the present one away.
  if (owningView() != canvas)
    return;
  finishOpenGestures();
  PVPaletteController::owningViewResigned(canvas);
  undoObservers_.clear();
  if (editGradientView_)
    editGradientView_->setFrameOrigin(PVEditGradientFillView::kParkedOrigin);
}

void PVGradientColorPanelController::orderFront()
{
  PVPaletteController::orderFront();
  loadFromNewView();
}

// Replaces the palette's gradient with the one the canvas's tool context keeps. With no canvas or
// no context the gradient becomes null; with no canvas the editor is also parked and validate
// disables the controls.
void PVGradientColorPanelController::loadFromNewView()
{
  PVActiveCanvas* canvas = owningView();
  PVToolContext* context = canvas ? canvas->toolContext() : nullptr;
  currentGradient_ = context ? context->savedGradientPanelGradientFill() : nullptr;
  if (currentGradient_)
    currentGradient_->clearXform();
  if (editGradientView_) {
    editGradientView_->setFrameOrigin(canvas ? savedEditGradientViewOrigin_ : PVEditGradientFillView::kParkedOrigin);
    editGradientView_->setGradient(currentGradient_);
  }
  observeUndoOf(canvas);
  validate();
}

void PVGradientColorPanelController::observeUndoOf(PVActiveCanvas* canvas)
{
  undoObservers_.clear();
  const platform::UndoManager* manager = canvas ? canvas->undoManager() : nullptr;
  if (!manager)
    return;
  platform::NotificationCenter& center = notificationCenter();
  // The undo entries for angle and type set values on the gradient directly and tell no control,
  // so the refresh has to come from here.
  for (const char* name : {platform::UndoManagerDidUndoChange, platform::UndoManagerDidRedoChange})
    undoObservers_.push_back(center.addObserver(name, manager, [this](const auto&) { validate(); }));
}

void PVGradientColorPanelController::followUndoManager()
{
  PVPaletteController::followUndoManager();
  // Only while it observes at all: a palette serving no canvas stays idle.
  if (!undoObservers_.empty())
    observeUndoOf(owningView());
}

void PVGradientColorPanelController::windowWillClose()
{
  if (PVAllowsGradientColorWell* well = activeWell()) {
    activeWell_.clear();
    well->deactivateForGradient();
  }
}

// --- Validation ------------------------------------------------------------------------------------

void PVGradientColorPanelController::enableControls(bool enabled)
{
  if (gradientTypeSegmentedControl_)
    gradientTypeSegmentedControl_->setEnabled(enabled);
  if (gradientAngleSlider_)
    gradientAngleSlider_->setEnabled(enabled);
  if (gradientAngleComboBox_)
    gradientAngleComboBox_->setEnabled(enabled);
}

// One formula serves both directions. Angle 90 gives 360, folded to 0; angle 0 gives 450, folded
// to 90; angle -90 gives 540, folded to 180, and slider value 180 gives back 270, the same
// direction. A single fold is enough for angles above -270 and up to 450, which covers the -180 to
// 180 that atan2 returns.
double PVGradientColorPanelController::sliderValueForAngle(double degrees)
{
  const double value = 450 - degrees;
  return value >= 360 ? value - 360 : value;
}

void PVGradientColorPanelController::showAngle(double degrees)
{
  if (gradientAngleComboBox_) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f°", degrees);
    const QSignalBlocker quiet(gradientAngleComboBox_);
    gradientAngleComboBox_->setEditText(QString::fromUtf8(text));
  }
}

// Brings the controls up to the gradient without forwarding to the active well or recording
// anything. Without a gradient it returns early and leaves the type and angle controls at their
// last values.
void PVGradientColorPanelController::validate()
{
  PVPaletteController::validate();
  const bool hasCanvas = owningView() != nullptr;
  enableControls(hasCanvas);
  if (!hasCanvas)
    return;
  if (mainColorWell_) {
    mainColorWell_->setGradientFill(currentGradient_);
    mainColorWell_->setNeedsDisplay(true);
  }
  if (editGradientView_) {
    editGradientView_->resetColorWells();
    editGradientView_->setNeedsDisplay(true);
  }
  if (!currentGradient_)
    return;
  const bool axial = !currentGradient_->isRadial();
  if (gradientTypeSegmentedControl_)
    gradientTypeSegmentedControl_->setSelectedSegment(axial ? 0 : 1);
  if (gradientAngleSlider_)
    gradientAngleSlider_->setEnabled(axial);
  if (gradientAngleComboBox_)
    gradientAngleComboBox_->setEnabled(axial);
  const platform::Point s = currentGradient_->startPoint();
  const platform::Point e = currentGradient_->endPoint();
  // Start (0,0) and end (0,10) give atan2(10, 0), a quarter turn: the field shows 90° and the
  // slider goes to 0. Coinciding points give atan2(0, 0), which is 0.
  const double degrees = std::round(std::atan2(e.y - s.y, e.x - s.x) * kDegreesPerRadian);
  showAngle(degrees);
  if (gradientAngleSlider_) {
    const QSignalBlocker quiet(gradientAngleSlider_);
    gradientAngleSlider_->setValue(static_cast<int>(sliderValueForAngle(degrees)));
  }
}

// --- The wells ---------------------------------------------------------------------------------------

void PVGradientColorPanelController::setActiveColorWell(PVAllowsGradientColorWell& well)
{
  PVAllowsGradientColorWell* previous = activeWell();
  if (previous && previous != &well)
    previous->deactivateForGradient();
  activeWell_ = &well;
  // A well without a gradient leaves the palette's own as it is, so the palette can still offer
  // it.
  if (well.gradientFill())
    setCurrentGradient(copyOf(well.gradientFill()));
}

void PVGradientColorPanelController::deactivateColorWell(PVAllowsGradientColorWell& well)
{
  // A well deactivated after another took over must not clear its successor.
  if (activeWell() == &well)
    activeWell_.clear();
}

void PVGradientColorPanelController::forwardChangeToActiveWell()
{
  // The well may announce its change while the action runs. Taking that in would swap
  // currentGradient_ for a copy in the middle of an edit, and undo entries that captured the
  // earlier object would no longer reach the one on show.
  allowActiveWellNotifications_ = false;
  if (PVAllowsGradientColorWell* well = activeWell()) {
    // The copying call is used because the palette goes on editing its own object; a null gradient
    // is passed on as null.
    if (currentGradient_)
      well->setGradientFillCopyAndSendAction(*currentGradient_);
    else
      well->setGradientFillAndSendAction(nullptr);
  }
  allowActiveWellNotifications_ = true;
}

// Takes the object without copying it and hands the same pointer to the editor and the tool
// context, so a caller whose fill must stay unchanged passes a copy; even the transform is cleared
// in place. Nothing goes to the active well: that takes gradientChanged or endUndo.
void PVGradientColorPanelController::setCurrentGradient(const std::shared_ptr<PVGradientFill>& gradient)
{
  currentGradient_ = gradient;
  if (currentGradient_)
    currentGradient_->clearXform();
  if (editGradientView_)
    editGradientView_->setGradient(currentGradient_);
  if (PVActiveCanvas* canvas = owningView())
    if (PVToolContext* context = canvas->toolContext())
      context->setSavedGradientPanelGradientFill(currentGradient_);
  validate();
}

void PVGradientColorPanelController::gradientChanged()
{
  forwardChangeToActiveWell();
  validate();
}

void PVGradientColorPanelController::matchToColorSpace(const platform::ColorSpacePtr& space,
                                                       platform::RenderingIntent intent, PVUndoRecorder& undoer)
{
  if (!currentGradient_)
    return;
  const auto converted = std::dynamic_pointer_cast<PVGradientFill>(currentGradient_->copyMeWithColorSpace(space, intent));
  if (!converted)
    return;
  // The palette can be gone by the time a step replays, so the entries use the raw this only while
  // the token still exists.
  const std::weak_ptr<char> alive = alive_;
  undoer.registerUndoRedo(
      this,
      [this, alive, old = currentGradient_] {
        if (!alive.expired())
          setCurrentGradient(old);
      },
      [this, alive, converted] {
        if (!alive.expired())
          setCurrentGradient(converted);
      });
  setCurrentGradient(converted);
}

// Changes the gradient in place and makes no undo entry, unlike matchToColorSpace. The pointer
// stays the same, so the editor and the tool context are given it again to pick up the change.
void PVGradientColorPanelController::assignColorSpace(const platform::ColorSpacePtr& space)
{
  if (!currentGradient_)
    return;
  currentGradient_->assignColorSpace(space);
  if (editGradientView_)
    editGradientView_->setGradient(currentGradient_);
  if (PVActiveCanvas* canvas = owningView())
    if (PVToolContext* context = canvas->toolContext())
      context->setSavedGradientPanelGradientFill(currentGradient_);
}

// --- The undo bracket -----------------------------------------------------------------------------------

PVUndoer* PVGradientColorPanelController::undoer() const
{
  PVActiveCanvas* canvas = owningView();
  return canvas ? canvas->undoer() : nullptr;
}

void PVGradientColorPanelController::setPostsCoalescedUndosOf(PVActiveCanvas* canvas, bool on)
{
  // A missing canvas, or one whose actions are of another class, is skipped silently; replayed
  // entries rely on this when their canvas is gone.
  if (auto* actions = canvas ? dynamic_cast<PVGraphicViewActions*>(canvas->canvasActions()) : nullptr)
    actions->setPostsCoalescedUndos(on);
}

void PVGradientColorPanelController::setPostsCoalescedUndos(bool on)
{
  setPostsCoalescedUndosOf(owningView(), on);
}

// Has to run before the changed gradient is forwarded, while the well still holds the old one that
// endUndo's entry gives back on undo. The saved value is null when no well is active.
void PVGradientColorPanelController::saveCurrentStateForUndo()
{
  PVAllowsGradientColorWell* well = activeWell();
  savedOldActiveWellGradient_ = well ? well->gradientFill() : nullptr;
}

// Opens the group and records the first half of a mirrored bracket that endUndo completes. Undo
// replays from the last entry to the first: endUndo's entries freeze the colour UI, stop canvas
// recording and mute the well observer, the gradients are restored, and the entries made here
// reverse those settings. Redo runs forward with the redo halves to the same effect. The settings
// must therefore stay in opposite order in the two methods.
void PVGradientColorPanelController::beginUndo()
{
  PVUndoer* recorder = undoer();
  if (!recorder)
    return;
  setPostsCoalescedUndos(false);
  // The gesture's entries form one step whoever delivers them (an event or
  // the idle queue); the palette's gradient needs no canvas redraw.
  recorder->beginUndoGroupingWithUndoDamageArea(nullptr);
  recorder->setActionName(platform::localized("Change Gradient Fill"));
  const PVCanvasReference canvas(owningView());
  const std::weak_ptr<char> alive = alive_;
  recorder->recordUndo([] { PVSettingsHub::shared().thawColorUIUpdates(); },
                       [] { PVSettingsHub::shared().freezeColorUIUpdates(); });
  recorder->recordUndo([canvas] { setPostsCoalescedUndosOf(canvas.get(), true); },
                       [canvas] { setPostsCoalescedUndosOf(canvas.get(), false); });
  recorder->recordUndo(
      [this, alive] {
        if (!alive.expired())
          allowActiveWellNotifications_ = true;
      },
      [this, alive] {
        if (!alive.expired())
          allowActiveWellNotifications_ = false;
      });
}

void PVGradientColorPanelController::endUndo()
{
  PVUndoer* recorder = undoer();
  if (!recorder)
    return;
  // Comes before the well is read below, so that present is the gradient after the change and redo
  // can bring it back.
  forwardChangeToActiveWell();
  recorder->setActionName(platform::localized("Change Gradient Fill"));
  const QPointer<PVAllowsGradientColorWell> well = activeWell_;
  const std::shared_ptr<PVGradientFill> present = well ? well->gradientFill() : nullptr;
  // The well gets its gradient back only while it is still the active one;
  // a well that is gone is not reached.
  recorder->recordUndo(
      [well, before = savedOldActiveWellGradient_] {
        if (well)
          well->setGradientFillAndSendActionIfActive(before);
      },
      [well, present] {
        if (well)
          well->setGradientFillAndSendActionIfActive(present);
      });
  const PVCanvasReference canvas(owningView());
  const std::weak_ptr<char> alive = alive_;
  recorder->recordUndo(
      [this, alive] {
        if (!alive.expired())
          allowActiveWellNotifications_ = false;
      },
      [this, alive] {
        if (!alive.expired())
          allowActiveWellNotifications_ = true;
      });
  recorder->recordUndo([canvas] { setPostsCoalescedUndosOf(canvas.get(), false); },
                       [canvas] { setPostsCoalescedUndosOf(canvas.get(), true); });
  recorder->recordUndo([] { PVSettingsHub::shared().freezeColorUIUpdates(); },
                       [] { PVSettingsHub::shared().thawColorUIUpdates(); });
  recorder->endUndoGroupingWithRedoDamageArea(nullptr);
  setPostsCoalescedUndos(true);
  PVSettingsHub::shared().thawColorUIUpdates();
}

// --- Angle and type ------------------------------------------------------------------------------------------

void PVGradientColorPanelController::handleGradientAngleSlider(platform::gui::ActionSender* sender)
{
  const auto* control = dynamic_cast<const platform::gui::Control*>(sender);
  const double value = control ? control->doubleValue() : (gradientAngleSlider_ ? gradientAngleSlider_->value() : 0);
  const double degrees = sliderValueForAngle(value);
  // The field first shows the converted value; if there is a gradient to change, validate then
  // rewrites it in atan2's range. Slider 200 gives 250, shown as 250°, and the refresh shows the
  // same direction as -110°.
  showAngle(degrees);
  changeGradientAngle(degrees / kDegreesPerRadian);
}

void PVGradientColorPanelController::handleGradientAngleComboBox(platform::gui::ActionSender*)
{
  if (!gradientAngleComboBox_)
    return;
  const std::optional<double> degrees = typedDegrees(gradientAngleComboBox_->currentText().toStdString());
  if (!degrees) {
    // Not an angle: the field shows the gradient's own again.
    validate();
    return;
  }
  changeGradientAngle(*degrees / kDegreesPerRadian);
  if (gradientAngleSlider_) {
    const QSignalBlocker quiet(gradientAngleSlider_);
    gradientAngleSlider_->setValue(static_cast<int>(std::lround(sliderValueForAngle(*degrees))));
  }
}

// One step of a run, applied and forwarded at once but recorded only when the run ends. For a
// gradient from (0,0) to (10,0) and a quarter turn, halfLength is 5, middle is (5,0) and along is
// (0,5), which gives start (5,-5) and end (5,5).
void PVGradientColorPanelController::changeGradientAngle(double radians)
{
  if (!currentGradient_ || !owningView())
    return;
  const platform::Point s = currentGradient_->startPoint();
  const platform::Point e = currentGradient_->endPoint();
  // Only the first step of a run saves the old points, the canvas and the well's gradient; later
  // steps would overwrite them with intermediate values, and undo would go back only part of the
  // way.
  if (!savedOldEndPoint_) {
    savedOldEndPoint_ = e;
    savedOldStartPoint_ = s;
    angleRunCanvas_ = PVCanvasReference(owningView());
    saveCurrentStateForUndo();
  }
  const double halfLength = std::hypot(e.x - s.x, e.y - s.y) / 2;
  const platform::Point middle{(s.x + e.x) / 2, (s.y + e.y) / 2};
  const platform::Point along{std::cos(radians) * halfLength, std::sin(radians) * halfLength};
  savedNewEndPoint_ = platform::Point{middle.x + along.x, middle.y + along.y};
  savedNewStartPoint_ = platform::Point{middle.x - along.x, middle.y - along.y};
  // Off while the well applies the step, or the canvas's commands would record the intermediate
  // gradients as well.
  setPostsCoalescedUndos(false);
  currentGradient_->setEndPoint(*savedNewEndPoint_);
  currentGradient_->setStartPoint(*savedNewStartPoint_);
  validate();
  forwardChangeToActiveWell();
  setPostsCoalescedUndos(true);
  // Ends the run once the application is idle: the observer set up in the constructor then calls
  // gradientAngleFinishedChanging.
  notificationQueue_.enqueueWhenIdle({PVGradientAngleFinishedChanging, this, {}});
}

void PVGradientColorPanelController::gradientAngleFinishedChanging()
{
  // Taking the points also empties them, which closes the run whatever follows. If
  // finishOpenGestures has already recorded it, the queued notification finds nothing and returns.
  const std::optional<platform::Point> oldEnd = std::exchange(savedOldEndPoint_, std::nullopt);
  const std::optional<platform::Point> newEnd = std::exchange(savedNewEndPoint_, std::nullopt);
  const std::optional<platform::Point> oldStart = std::exchange(savedOldStartPoint_, std::nullopt);
  const std::optional<platform::Point> newStart = std::exchange(savedNewStartPoint_, std::nullopt);
  // A run belongs to the document it began in: one that has stopped being
  // the palette's by now is not recorded on another's history.
  const bool sameCanvas = angleRunCanvas_ && angleRunCanvas_.get() == owningView();
  angleRunCanvas_ = PVCanvasReference();
  PVUndoer* recorder = undoer();
  if (!sameCanvas || !recorder || !oldEnd || !newEnd || !oldStart || !newStart || !currentGradient_)
    return;
  beginUndo();
  recorder->setActionName(platform::localized("Change Gradient Angle"));
  // The entries hold the gradient itself, so they reach the right object even after the palette
  // has moved on to another.
  const std::shared_ptr<PVGradientFill> gradient = currentGradient_;
  recorder->recordUndo([gradient, p = *oldEnd] { gradient->setEndPoint(p); },
                       [gradient, p = *newEnd] { gradient->setEndPoint(p); });
  recorder->recordUndo([gradient, p = *oldStart] { gradient->setStartPoint(p); },
                       [gradient, p = *newStart] { gradient->setStartPoint(p); });
  endUndo();
}

void PVGradientColorPanelController::handleGradientTypeSegmentedControl(platform::gui::ActionSender*)
{
  if (!currentGradient_ || !gradientTypeSegmentedControl_ || !owningView())
    return;
  const std::uint64_t oldType = currentGradient_->gradientType();
  const std::uint64_t newType = gradientTypeSegmentedControl_->selectedSegment() == 0 ? PVGradientFill::kAxial : 1;
  currentGradient_->setGradientType(newType);
  // The palette's gradient has already changed, but the well has not been told, so its old
  // gradient can still be saved; endUndo forwards the new one.
  saveCurrentStateForUndo();
  if (PVUndoer* recorder = undoer()) {
    beginUndo();
    recorder->setActionName(platform::localized("Change Gradient Fill"));
    const std::shared_ptr<PVGradientFill> gradient = currentGradient_;
    recorder->recordUndo([gradient, oldType] { gradient->setGradientType(oldType); },
                         [gradient, newType] { gradient->setGradientType(newType); });
    endUndo();
  }
  validate();
}

void PVGradientColorPanelController::mainColorWellAction(platform::gui::ActionSender*)
{
  PVActiveCanvas* canvas = owningView();
  const PVGraphicsDocument* document = canvas ? canvas->document() : nullptr;
  if (!mainColorWell_ || !mainColorWell_->gradientFill() || !canvas)
    return;
  // The gradient is brought into the document's colour space, or keeps its own when there is no
  // document. The copy made from it also separates the palette's object from the main well's.
  const platform::ColorSpacePtr space =
      document ? document->documentColorSpace() : mainColorWell_->gradientFill()->colorSpace();
  const auto fresh = std::dynamic_pointer_cast<PVGradientFill>(mainColorWell_->gradientFill()->copyMeWithColorSpace(space));
  if (!fresh)
    return;
  const std::shared_ptr<PVGradientFill> old = currentGradient_;
  setCurrentGradient(fresh);
  saveCurrentStateForUndo();
  PVUndoer* recorder = undoer();
  if (!recorder)
    return;
  beginUndo();
  recorder->setActionName(platform::localized("Change Gradient Fill"));
  const std::weak_ptr<char> alive = alive_;
  recorder->recordUndo(
      [this, alive, old] {
        if (!alive.expired())
          setCurrentGradient(old);
      },
      [this, alive, fresh] {
        if (!alive.expired())
          setCurrentGradient(fresh);
      });
  endUndo();
}
