/*
 * Groups shadow, blend mode, opacity and soft edges under a button that folds and unfolds them.
 * The first three are the shared rows of their own classes, held by reference, so the context, the
 * attribute record, validation and detaching are passed on to them, while soft edges is handled
 * here. The button's state goes into controlsVisible_ and a new layout is requested;
 * attachToSuperview then places the chosen rows first and the strip after them.
 */
#include "options/views/effects/PVEffectsControlsView.h"

#include "model/PVToolContext.h"
#include "options/views/effects/PVBlendModeControlsView.h"
#include "options/views/effects/PVOpacityControlsView.h"
#include "options/views/effects/PVShadowControlsView.h"
#include "platform/runtime/Localization.h"

using platform::gui::SegmentedControl;

// These are the shared instances, so a context or record set on them through this group is also
// seen by other users of those rows.
PVEffectsControlsView::PVEffectsControlsView()
    : PVToolControlsView("PVEffectsControlsView"),
      shadow_(PVShadowControlsView::sharedControlsView()),
      blendMode_(PVBlendModeControlsView::sharedControlsView()),
      opacity_(PVOpacityControlsView::sharedControlsView())
{
}

const platform::gui::InterfaceOwner::OutletTable& PVEffectsControlsView::outletTable() const
{
  using Self = PVEffectsControlsView;
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"showControlsButton",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).showControlsButton_ = qobject_cast<QAbstractButton*>(o);
        }},
       {"softEdgesView",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).softEdgesView_ = dynamic_cast<platform::gui::View*>(o);
        }},
       {"softEdgesSegmentedControl", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).softEdgesControl_ = dynamic_cast<SegmentedControl*>(o);
        }}});
  return table;
}

const platform::gui::ActionTable& PVEffectsControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVEffectsControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleShowControlsButton:", ActionTable::member(&Self::handleShowControlsButton)},
       {"handleSoftEdgesSegmentedControl:", ActionTable::member(&Self::handleSoftEdgesSegmentedControl)}});
  return table;
}

void PVEffectsControlsView::awakeFromInterface()
{
  if (softEdgesControl_ && softEdgesControl_->segmentCount() == 0) {
    softEdgesControl_->setSegmentCount(1);
    softEdgesControl_->setTrackingMode(SegmentedControl::Tracking::SelectAny);
    softEdgesControl_->setLabel(platform::localized("Soft Edges"), 0);
  }
  if (showControlsButton_)
    showControlsButton_->setText(QString::fromStdString(platform::localized("Effects")));
}

void PVEffectsControlsView::setValidateFromAttributeRecord(const AttributeRecord* record)
{
  // Kept here for the soft edges check and handed to the three rows for theirs. The pointer is
  // borrowed, so the record must stay valid until another one or null is set.
  attributeRecord_ = record;
  shadow_.setValidateFromAttributeRecord(record);
  blendMode_.setValidateFromAttributeRecord(record);
  opacity_.setValidateFromAttributeRecord(record);
}

void PVEffectsControlsView::setToolContext(PVToolContext* context)
{
  // The embedded rows come before the base class, so that whatever it does with the new context
  // finds them already holding it.
  shadow_.setToolContext(context);
  blendMode_.setToolContext(context);
  opacity_.setToolContext(context);
  PVToolControlsView::setToolContext(context);
}

platform::Size PVEffectsControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  platform::gui::View* strip = controlsView();
  // Without a strip nothing is attached, not even the effect rows, and the size is zero.
  if (!strip)
    return {0, 0};
  double height = 0;
  // Each attach call runs first, as the argument, with the point still at the current row; its
  // height then moves the point and adds to the total. Rows of 30 and 20 and a strip of 25 put the
  // strip 50 past the starting y and give a height of 75.
  auto stack = [&](platform::Size size) {
    point.y += size.height;
    height += size.height;
  };
  if (controlsVisible_) {
    if (showShadows_)
      stack(shadow_.attachToSuperview(superview, point));
    if (showBlendMode_)
      stack(blendMode_.attachToSuperview(superview, point));
    if (showOpacity_)
      stack(opacity_.attachToSuperview(superview, point));
    if (showSoftEdges_)
      stack(addRow(softEdgesView_, superview, point));
  }
  // Added even while the rows are folded away, since it takes the button to bring them back.
  stack(addRow(strip, superview, point));
  return {strip->frame().width(), height};
}

void PVEffectsControlsView::detachFromSuperview()
{
  // Everything is detached whatever the show flags say now, as a flag may have changed since the
  // rows were attached.
  PVToolControlsView::detachFromSuperview();
  removeRow(softEdgesView_);
  shadow_.detachFromSuperview();
  blendMode_.detachFromSuperview();
  opacity_.detachFromSuperview();
}

void PVEffectsControlsView::validate()
{
  PVToolContext* context = toolContext();
  const bool softEdgesBlocked = attributeRecord_ && !attributeRecord_->allowsSoftEdges;
  if (showControlsButton_) {
    showControlsButton_->setEnabled(context != nullptr);
    showControlsButton_->setChecked(controlsVisible_);
  }
  if (softEdgesControl_) {
    softEdgesControl_->setEnabled(!softEdgesBlocked && context && showSoftEdges_);
    // The selection follows the context even when the record blocks soft edges; the control is
    // then disabled but still shows the current state.
    if (context && showSoftEdges_)
      softEdgesControl_->setSelected(context->softEdges(), 0);
  }
  // Depends on the show flags and not on controlsVisible_, so folded rows stay current and are
  // right when they unfold.
  if (showShadows_)
    shadow_.validate();
  if (showBlendMode_)
    blendMode_.validate();
  if (showOpacity_)
    opacity_.validate();
}

void PVEffectsControlsView::deactivateColorWells()
{
  shadow_.deactivateColorWells();
}

void PVEffectsControlsView::handleShowControlsButton(platform::gui::ActionSender*)
{
  if (!showControlsButton_)
    return;
  // Copies the button's state instead of flipping the flag, so the two cannot drift apart.
  controlsVisible_ = showControlsButton_->isChecked();
  postNeedsLayout();
}

void PVEffectsControlsView::handleSoftEdgesSegmentedControl(platform::gui::ActionSender*)
{
  // Both are needed: there may be no context, and the outlet may be unset or of another type.
  if (PVToolContext* context = toolContext(); context && softEdgesControl_)
    context->setSoftEdges(softEdgesControl_->isSelected(0));
}
