/*
 * Keeps a panel of controls in step with the grid of the owning canvas and writes edits back to
 * it. An action handler fetches the grid through grid() and sets a value; a PVGridChanged
 * announcement or a direct call of validate() then reads the grid back into the controls. The
 * canvas hooks move the grid observer along as the palette changes canvas. unitsChanged() stores
 * the scale factor and number format that setSpacing() and showSpacing() share, so
 * awakeFromPalette() calls it before the palette is used.
 */
#include "app/palettes/arrange/PVGridController.h"

#include "app/palettes/framework/PVPaletteList.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVGrid.h"
#include "options/views/common/PVTypedNumber.h"
#include "options/views/common/PVUnitPresentation.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/Localization.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

using platform::gui::Control;
using platform::gui::SegmentedControl;

namespace {

PVGridController* sharedGrid = nullptr;

// Wide enough for any page, short of numbers that lose their fractions.
constexpr double kSpacingLimit = 100'000;
constexpr int kSubdivisionsLimit = 1000;

// Units without a format of their own show points, as their factor is the
// points' one.
PVUnitPresentation gridUnitPresentation(std::int64_t unit)
{
  // value_or() evaluates its argument on every call, so unit 2 must have a presentation even when
  // the unit asked for has one: dereferencing an empty optional is undefined.
  return PVUnitPresentation::forUnit(unit).value_or(*PVUnitPresentation::forUnit(2));
}

}  // namespace

PVGridController& PVGridController::sharedPalette()
{
  if (!sharedGrid)
    sharedGrid = new PVGridController;  // lives as long as the process
  return *sharedGrid;
}

bool PVGridController::exists()
{
  // Lets a caller ask without creating the palette, which sharedPalette() would do.
  return sharedGrid != nullptr;
}

PVGridController::PVGridController()
{
  // Loaded in this constructor body because virtual calls made while the base class is being
  // constructed would not reach the outlet and action tables overridden here.
  loadPalette("PVGridController");
}

PVGridController::~PVGridController() = default;

const platform::gui::InterfaceOwner::OutletTable& PVGridController::outletTable() const
{
  using Self = PVGridController;
  // Built once, on the first call. It holds member pointers, not addresses within one object, and
  // links to the base class's table so that the base outlets stay reachable.
  static const OutletTable table(
      &PVPaletteController::outletTable(),
      {{"gridColorWell", OutletTable::member(&Self::gridColorWell_)},
       {"spacingTextField", OutletTable::member(&Self::spacingTextField_)},
       {"spacingStepper", OutletTable::member(&Self::spacingStepper_)},
       {"snapSubdivisionsTextField", OutletTable::member(&Self::snapSubdivisionsTextField_)},
       {"snapSubdivisionsStepper", OutletTable::member(&Self::snapSubdivisionsStepper_)},
       {"gridOnOffSegmentedControl", OutletTable::member(&Self::gridOnOffSegmentedControl_)},
       {"snapOnOffSegmentedControl", OutletTable::member(&Self::snapOnOffSegmentedControl_)}});
  return table;
}

const platform::gui::ActionTable& PVGridController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVGridController;
  static const ActionTable table(
      &PVPaletteController::actionTable(),
      {{"setGridColor:", ActionTable::member(&Self::setGridColor)},
       {"setSpacing:", ActionTable::member(&Self::setSpacing)},
       {"setSnapSubdivisions:", ActionTable::member(&Self::setSnapSubdivisions)},
       {"handleGridOnOffSegmentedControl:", ActionTable::member(&Self::handleGridOnOffSegmentedControl)},
       {"handleSnapOnOffSegmentedControl:", ActionTable::member(&Self::handleSnapOnOffSegmentedControl)}});
  return table;
}

void PVGridController::awakeFromPalette()
{
  // A count of zero means the loaded palette brought no segments, so one is made here before its
  // label or state is set. This control is momentary and tells the state by the label validate()
  // gives it; the snap segment below stays pressed while snapping is on.
  if (gridOnOffSegmentedControl_ && gridOnOffSegmentedControl_->segmentCount() == 0) {
    gridOnOffSegmentedControl_->setSegmentCount(1);
    gridOnOffSegmentedControl_->setTrackingMode(SegmentedControl::Tracking::Momentary);
  }
  if (snapOnOffSegmentedControl_ && snapOnOffSegmentedControl_->segmentCount() == 0) {
    snapOnOffSegmentedControl_->setSegmentCount(1);
    snapOnOffSegmentedControl_->setLabel(platform::localized("Snap to Grid"), 0);
    snapOnOffSegmentedControl_->setTrackingMode(SegmentedControl::Tracking::SelectAny);
  }
  // The ranges go in before unitsChanged() fills in values, since a Qt spin box clamps values to
  // its range, which by default ends at 99 or 99.99.
  if (spacingStepper_)
    spacingStepper_->setRange(0, kSpacingLimit);
  if (snapSubdivisionsStepper_)
    snapSubdivisionsStepper_->setRange(1, kSubdivisionsLimit);
  unitsObserver_ =
      notificationCenter().addObserver(kPVUnitsChanged, nullptr, [this](const auto&) { unitsChanged(); });
  unitsChanged();
  palettePanel()->setFrameAutosaveName("PVGridController");
}

PVGrid* PVGridController::grid() const
{
  PVActiveCanvas* canvas = owningView();
  return canvas ? canvas->grid() : nullptr;
}

void PVGridController::observeGrid(PVGrid* grid)
{
  observedGrid_ = grid;
  // Assigning the new token gives up the previous one, so one grid at most is followed; without a
  // grid an empty token takes its place.
  gridObserver_ = grid ? notificationCenter().addObserver(PVGridChanged, grid, [this](const auto&) { validate(); })
                       : platform::ObserverToken();
}

void PVGridController::setView(const PVActiveCanvas* canvas)
{
  observeGrid(canvas ? canvas->grid() : nullptr);
  PVPaletteController::setView(canvas);
}

void PVGridController::newOwningView(const PVActiveCanvas* canvas)
{
  // Compared before the base class hears of the new canvas, as owningView() is needed as it was
  // until now.
  if (canvas && canvas != owningView())
    observeGrid(canvas->grid());
  PVPaletteController::newOwningView(canvas);
}

void PVGridController::owningViewResigned(const PVActiveCanvas* canvas)
{
  // Another canvas resigning must not stop the palette from following the grid it serves.
  if (canvas && canvas == owningView())
    observeGrid(nullptr);
  PVPaletteController::owningViewResigned(canvas);
}

void PVGridController::unitsChanged()
{
  // Factor and format must be in place before validate() below, which shows the spacing with them.
  // The factor multiplies points: at 0.5, 36 points show as 18, and setSpacing() divides a typed
  // 18 by 0.5 to store 36.
  unitsScaleFactor_ = PVSettingsHub::shared().unitsScaleFactor();
  const PVUnitPresentation unit = gridUnitPresentation(PVSettingsHub::shared().units());
  spacingFormat_ = platform::gui::NumberFormat::fromPattern(unit.format);
  if (auto* control = dynamic_cast<platform::gui::LineEditControl*>(Control::attach(spacingTextField_)))
    control->setNumberFormat(spacingFormat_);
  if (spacingStepper_)
    spacingStepper_->setSingleStep(unit.increment);
  validate();
}

void PVGridController::enableControls(bool enabled)
{
  for (QWidget* w : std::initializer_list<QWidget*>{spacingTextField_, spacingStepper_, snapSubdivisionsTextField_,
                                                    snapSubdivisionsStepper_})
    if (w)
      w->setEnabled(enabled);
  for (Control* c : std::initializer_list<Control*>{gridColorWell_, gridOnOffSegmentedControl_,
                                                    snapOnOffSegmentedControl_})
    if (c)
      c->setEnabled(enabled);
}

void PVGridController::showSpacing()
{
  const PVGrid* g = grid();
  if (!g)
    return;
  const double shown = g->horizontalSpacing() * unitsScaleFactor_;
  if (Control* c = Control::attach(spacingTextField_))
    c->setDoubleValue(shown);
  if (Control* c = Control::attach(spacingStepper_))
    c->setDoubleValue(shown);
}

void PVGridController::validate()
{
  PVPaletteController::validate();
  const PVGrid* g = grid();
  enableControls(g != nullptr);
  // Without a grid the controls are disabled but keep the values they last showed.
  if (!g)
    return;
  if (gridOnOffSegmentedControl_)
    gridOnOffSegmentedControl_->setLabel(platform::localized(g->drawUnder() ? "Hide Grid" : "Show Grid"), 0);
  if (snapOnOffSegmentedControl_)
    snapOnOffSegmentedControl_->setSelected(g->snapToGrid(), 0);
  if (gridColorWell_)
    gridColorWell_->setColor(g->gridColor());
  const auto subdivisions = static_cast<double>(g->snapSubdivisions());
  if (Control* c = Control::attach(snapSubdivisionsTextField_))
    c->setDoubleValue(subdivisions);
  if (Control* c = Control::attach(snapSubdivisionsStepper_))
    c->setDoubleValue(subdivisions);
  showSpacing();
}

// --- Actions -----------------------------------------------------------------------------

void PVGridController::setGridColor(platform::gui::ActionSender*)
{
  PVGrid* g = grid();
  if (g && gridColorWell_)
    if (const std::optional<platform::Color> color = gridColorWell_->color())
      g->setGridColor(*color);
}

void PVGridController::setSpacing(platform::gui::ActionSender* sender)
{
  PVGrid* g = grid();
  if (!g || !dynamic_cast<const Control*>(sender))
    return;
  // The limit applies to the number in the user's unit, before the division into points. A missing
  // number fails the test, and so does NaN, whose comparisons are false.
  const std::optional<double> shown = sentNumber(sender, spacingFormat_);
  // The grid would take a spacing of zero or less as 72 points: a typing
  // slip would throw the user's grid away. Refused, the stored one shows.
  if (shown && *shown > 0 && *shown <= kSpacingLimit)
    g->setHorizontalSpacing(*shown / unitsScaleFactor_);  // announces: the palette revalidates
  else
    showSpacing();
}

void PVGridController::setSnapSubdivisions(platform::gui::ActionSender* sender)
{
  PVGrid* g = grid();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!g || !control)
    return;
  double value = control->doubleValue();
  // Text from the field is parsed here, and text that is no number counts as 1; the stepper's
  // value is taken directly.
  if (qobject_cast<QLineEdit*>(control->widget()))
    value = parseTypedNumber(QString::fromStdString(control->stringValue())).value_or(1);
  // Truncated and clamped while still a double, as converting an out-of-range double to an integer
  // is undefined. 3.9 becomes 3, 0.5 becomes 0 and then 1, 5000 becomes 1000, and infinity or NaN
  // becomes 1.
  const double whole = std::isfinite(value) ? std::trunc(value) : 1;
  g->setSnapSubdivisions(static_cast<std::int64_t>(std::clamp(whole, 1.0, double(kSubdivisionsLimit))));
  // Replaces what was typed by the number stored, so 3.9 turns into 3 even if the grid held 3
  // before.
  validate();
}

void PVGridController::handleGridOnOffSegmentedControl(platform::gui::ActionSender*)
{
  PVActiveCanvas* canvas = owningView();
  // grid() takes its result from the same owningView(), so a grid here means canvas is not null
  // either.
  if (const PVGrid* g = grid())
    canvas->documentShowGrid(!g->drawUnder());
  validate();
}

void PVGridController::handleSnapOnOffSegmentedControl(platform::gui::ActionSender*)
{
  // The grid's stored flag is flipped, whatever the segment shows; validate() then sets the
  // segment to match.
  if (PVGrid* g = grid())
    g->setSnapToGrid(!g->snapToGrid());
  validate();
}
