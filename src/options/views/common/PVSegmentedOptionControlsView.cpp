/*
 * Runs a row whose one segmented control is bound to one option. The constructor builds the outlet
 * and action tables from names the subclass passes, and awakeFromInterface sets up the segments
 * once the control is connected. validate carries the option to the control through applies and
 * segmentFor, and a click travels back through write and then clicked. Both directions speak in
 * segment numbers, where a toggle uses 1 for on and 0 for off although its control has just
 * segment 0.
 */
#include "options/views/common/PVSegmentedOptionControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/Localization.h"
#include "tools/paths/PVPathToolInfo.h"

using platform::gui::SegmentedControl;

// Each instance owns its tables, as the outlet and action names differ between subclasses; both
// tables chain to those of the base class.
PVSegmentedOptionControlsView::PVSegmentedOptionControlsView(const std::string& className,
                                                             const std::string& outletName,
                                                             const std::string& actionName, Kind kind,
                                                             std::vector<std::string> labels)
    : PVToolControlsView(className), kind_(kind), labels_(std::move(labels)),
      outlets_(&PVToolControlsView::outletTable(),
               {{outletName,
                 [](InterfaceOwner& self, QObject* object) {
                   // An object of another type leaves the pointer null, which the methods below
                   // check for.
                   static_cast<PVSegmentedOptionControlsView&>(self).segmentedControl_ =
                       dynamic_cast<SegmentedControl*>(object);
                 }}}),
      actions_(
          &PVToolControlsView::actionTable(),
          {{actionName, platform::gui::ActionTable::member(&PVSegmentedOptionControlsView::handleSegmentedControl)}})
{
}

void PVSegmentedOptionControlsView::awakeFromInterface()
{
  // A control that already has segments is left alone, so a second call does not overwrite labels
  // set through setSegmentLabel.
  if (!segmentedControl_ || segmentedControl_->segmentCount() > 0)
    return;
  const int count = kind_ == Kind::Toggle ? 1 : 2;
  segmentedControl_->setSegmentCount(count);
  segmentedControl_->setTrackingMode(kind_ == Kind::Toggle ? SegmentedControl::Tracking::SelectAny
                                                           : SegmentedControl::Tracking::SelectOne);
  // Stops at the shorter of the two: a two-way row given one label leaves segment 1 without one.
  for (int i = 0; i < count && i < static_cast<int>(labels_.size()); ++i)
    segmentedControl_->setLabel(platform::localized(labels_[static_cast<std::size_t>(i)]), i);
}

void PVSegmentedOptionControlsView::setSegmentLabel(const std::string& label, int segment)
{
  if (segmentedControl_)
    segmentedControl_->setLabel(platform::localized(label), segment);
}

void PVSegmentedOptionControlsView::setControlToolTip(const std::string& toolTip)
{
  if (segmentedControl_)
    segmentedControl_->QWidget::setToolTip(QString::fromStdString(platform::localized(toolTip)));
}

void PVSegmentedOptionControlsView::validate()
{
  if (!segmentedControl_)
    return;
  PVToolContext* context = toolContext();
  // The null test comes first, so applies is handed a real context.
  const bool applying = context && applies(*context);
  segmentedControl_->setEnabled(applying);
  if (!applying) {
    whileNotApplying();
    return;
  }
  const int segment = segmentFor(*context);
  // For a toggle the option's 1 selects segment 0, and another value deselects it.
  if (kind_ == Kind::Toggle)
    segmentedControl_->setSelected(segment == 1, 0);
  else
    segmentedControl_->setSelectedSegment(segment);
}

void PVSegmentedOptionControlsView::handleSegmentedControl(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !segmentedControl_)
    return;
  if (kind_ == Kind::Toggle) {
    write(*context, segmentedControl_->isSelected(0) ? 1 : 0);
  } else {
    // No segment selected leaves the option as it was.
    const int segment = segmentedControl_->selectedSegment();
    if (segment == 0 || segment == 1)
      write(*context, segment);
  }
  clicked();
}

std::int64_t PVSegmentedOptionControlsView::entry(const char* key) const
{
  return PVPathToolInfo::integerEntry(toolContext(), key);
}

void PVSegmentedOptionControlsView::setEntry(const char* key, std::any value)
{
  if (PVToolInfo* info = toolInfo())
    (*info)[key] = std::move(value);
}
