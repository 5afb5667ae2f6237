/*
 * Ties eleven toggle switches to bits of the context's eyedropper pick record through one table,
 * kPickSwitches, indexed by tag. The table gives the outlet names when the interface is connected,
 * the titles in awakeFromInterface, and the bits in validate and in the switch handler. A click
 * changes the record first and then runs validate, which sets the switches from the record, so the
 * record holds the state and the switches mirror it. Outlets have to be connected before
 * awakeFromInterface runs, because it skips null controls.
 */
#include "options/views/color/PVEyedropperPickControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/Localization.h"

using platform::gui::SegmentedControl;

namespace {

// By tag: the outlet of the switch, its title and its record bit (the tag
// order is the panel's, not the record's).
struct PickSwitch {
  const char* outlet;
  const char* title;
  std::uint32_t bit;
};

// The index is the tag, so a row's position has to match the tag its control carries. A control
// with tag 2 edits kPickMaxLineWidth; swapping two rows would make clicks edit the wrong bits. A
// new row also needs kSwitchCount raised and another switchAt entry in outletTable.
constexpr std::array<PickSwitch, PVEyedropperPickControlsView::kSwitchCount> kPickSwitches = {{
    {"pickFillColorSegmentedControl", "Fill Color", PVEyedropperPick::kPickFillColor},
    {"pickStrokeColorSegmentedControl", "Stroke Color", PVEyedropperPick::kPickStrokeColor},
    {"pickLineWidthSegmentedControl", "Line Width", PVEyedropperPick::kPickMaxLineWidth},
    {"pickLineJoinStyleSegmentedControl", "Line Join", PVEyedropperPick::kPickLineJoin},
    {"pickLineCapStyleSegmentedControl", "Line Cap", PVEyedropperPick::kPickLineCap},
    {"pickLineDashSegmentedControl", "Line Dash", PVEyedropperPick::kPickLineDash},
    {"pickArrowheadsSegmentedControl", "Arrowheads", PVEyedropperPick::kPickArrowheads},
    {"pickShadowSegmentedControl", "Shadow", PVEyedropperPick::kPickShadow},
    {"pickSoftEdgesSegmentedControl", "Soft Edges", PVEyedropperPick::kPickSoftEdges},
    {"pickBlendModeSegmentedControl", "Blend Mode", PVEyedropperPick::kPickBlendMode},
    {"pickAlphaSegmentedControl", "Opacity", PVEyedropperPick::kPickAlpha},
}};

// Sets up a control that has no segments yet. One that already has segments keeps its label and
// tracking mode, so a second call changes nothing.
void makeToggle(SegmentedControl* control, const char* title)
{
  if (!control || control->segmentCount() > 0)
    return;
  control->setSegmentCount(1);
  // With a single segment, SelectAny lets a click turn it off again as well as on.
  control->setTrackingMode(SegmentedControl::Tracking::SelectAny);
  control->setLabel(platform::localized(title), 0);
}

}  // namespace

PVEyedropperPickControlsView::PVEyedropperPickControlsView() : PVToolControlsView("PVEyedropperPickControlsView") {}

std::optional<std::uint32_t> PVEyedropperPickControlsView::bitForTag(int tag)
{
  // The range is checked before the cast: -1 cast to size_t would become a huge index.
  if (tag < 0 || tag >= kSwitchCount)
    return std::nullopt;
  return kPickSwitches[static_cast<std::size_t>(tag)].bit;
}

const platform::gui::InterfaceOwner::OutletTable& PVEyedropperPickControlsView::outletTable() const
{
  using Self = PVEyedropperPickControlsView;
  // Builds the table entry for one switch. The inner lambda captures the tag by value because the
  // static table keeps it long after this call has returned.
  auto switchAt = [](std::size_t tag) {
    return std::pair<const std::string, OutletTable::Setter>(
        kPickSwitches[tag].outlet, [tag](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).switches_[tag] = dynamic_cast<SegmentedControl*>(o);
        });
  };
  // Built on the first call and shared by all instances, which is why the setters work on the
  // `self` they are given and capture no object. The base table is passed along as the parent.
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {switchAt(0),
                                  switchAt(1),
                                  switchAt(2),
                                  switchAt(3),
                                  switchAt(4),
                                  switchAt(5),
                                  switchAt(6),
                                  switchAt(7),
                                  switchAt(8),
                                  switchAt(9),
                                  switchAt(10),
                                  {"pickAllSegmentedControl",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).pickAll_ = dynamic_cast<SegmentedControl*>(o);
                                   }},
                                  {"clearSegmentedControl", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).clear_ = dynamic_cast<SegmentedControl*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVEyedropperPickControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVEyedropperPickControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handlePickWhatSegmentedControls:", ActionTable::member(&Self::handlePickWhatSegmentedControls)},
       {"handlePickAllSegmentedControl:", ActionTable::member(&Self::handlePickAllSegmentedControl)},
       {"handleClearSegmentedControl:", ActionTable::member(&Self::handleClearSegmentedControl)}});
  return table;
}

// makeToggle gives the two buttons SelectAny like the switches, so Momentary has to be set after
// it. It is set even on buttons that came with segments of their own.
void PVEyedropperPickControlsView::awakeFromInterface()
{
  for (std::size_t tag = 0; tag < switches_.size(); ++tag)
    makeToggle(switches_[tag], kPickSwitches[tag].title);
  makeToggle(pickAll_, "Pick All");
  makeToggle(clear_, "Clear");
  // The two buttons act once per click and show no state.
  for (SegmentedControl* button : {pickAll_.data(), clear_.data()})
    if (button)
      button->setTrackingMode(SegmentedControl::Tracking::Momentary);
}

// Null for a tag outside 0 to 10, and also for a switch that was not connected or has since been
// destroyed.
SegmentedControl* PVEyedropperPickControlsView::pickSwitch(int tag) const
{
  return tag >= 0 && tag < kSwitchCount ? switches_[static_cast<std::size_t>(tag)].data() : nullptr;
}

void PVEyedropperPickControlsView::validate()
{
  PVToolContext* context = toolContext();
  for (SegmentedControl* control : switches_)
    if (control)
      control->setEnabled(context != nullptr);
  for (SegmentedControl* button : {pickAll_.data(), clear_.data()})
    if (button)
      button->setEnabled(context != nullptr);
  // Without a context the controls are disabled but the switches keep the selection they last
  // showed.
  if (!context)
    return;
  const PVEyedropperPick& pick = *context->eyedropperPick();
  for (std::size_t tag = 0; tag < switches_.size(); ++tag)
    if (switches_[tag])
      switches_[tag]->setSelected(pick.test(kPickSwitches[tag].bit), 0);
}

void PVEyedropperPickControlsView::handlePickWhatSegmentedControls(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  auto* control = dynamic_cast<SegmentedControl*>(sender);
  // The tag picks the bit, so one handler serves all the switches; a null sender or a tag outside
  // the table ends in the return below.
  const std::optional<std::uint32_t> bit = sender ? bitForTag(sender->tag()) : std::nullopt;
  if (!context || !control || !bit)
    return;
  // The control's state is read after the click, so it is already the wanted value and is stored
  // as it is, not flipped.
  context->eyedropperPick()->put(*bit, control->isSelected(0));
  validate();
}

void PVEyedropperPickControlsView::handlePickAllSegmentedControl(platform::gui::ActionSender*)
{
  if (PVToolContext* context = toolContext())
    context->eyedropperPick()->word |= PVEyedropperPick::kAllPicks;
  validate();
}

void PVEyedropperPickControlsView::handleClearSegmentedControl(platform::gui::ActionSender*)
{
  if (PVToolContext* context = toolContext())
    context->eyedropperPick()->word &= ~PVEyedropperPick::kAllPicks;
  validate();
}
