/*
 * Adds a two-segment stroke/fill switch to the inherited pair of wells and shows or hides the
 * wells to match. validate combines the context's stroked and filled flags with what the attribute
 * record allows, then sets the switch, the wells' colours and their places. Clicks go the other
 * way: the handler writes the flags to the context and asks for a new layout. awakeFromInterface
 * has to run before the first validate, because it notes the well positions that validate later
 * restores.
 */
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"

#include "model/PVToolContext.h"
#include "platform/runtime/Localization.h"

using platform::gui::SegmentedControl;

PVSFColorWellsAndButtonsControlsView::PVSFColorWellsAndButtonsControlsView()
    : PVStrokeFillColorWellsControlsView("PVSFColorWellsAndButtonsControlsView")
{
}

const platform::gui::InterfaceOwner::OutletTable& PVSFColorWellsAndButtonsControlsView::outletTable() const
{
  static const OutletTable table(&PVStrokeFillColorWellsControlsView::outletTable(),
                                 {{"strokeFillSegementedControl", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVSFColorWellsAndButtonsControlsView&>(self).switch_ =
                                         dynamic_cast<SegmentedControl*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVSFColorWellsAndButtonsControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVStrokeFillColorWellsControlsView::actionTable(),
      {{"handleStrokeFillSegmentedControl:",
        ActionTable::member(&PVSFColorWellsAndButtonsControlsView::handleStrokeFillSegmentedControl)}});
  return table;
}

void PVSFColorWellsAndButtonsControlsView::awakeFromInterface()
{
  // Noted before validate can move a well away; read later, the origin could be kAwayOrigin and
  // the well would never come back.
  if (strokeColorWell())
    strokeOrigin_ = strokeColorWell()->frame().origin;
  if (fillColorWell())
    fillOrigin_ = fillColorWell()->frame().origin;
  if (switch_ && switch_->segmentCount() == 0) {
    switch_->setSegmentCount(2);
    switch_->setTrackingMode(SegmentedControl::Tracking::SelectAny);
    switch_->setLabel(platform::localized("Stroke"), kStrokeSegment);
    switch_->setLabel(platform::localized("Fill"), kFillSegment);
  }
}

void PVSFColorWellsAndButtonsControlsView::setFillColorWellAllowsGradients(bool allows)
{
  // Affects gradient drops alone; a gradient the well already holds stays.
  if (fillColorWell())
    fillColorWell()->setAllowsGradientDrops(allows);
}

void PVSFColorWellsAndButtonsControlsView::place(platform::gui::ColorWell* well, bool shown, platform::Point origin)
{
  if (!well)
    return;
  // The saved origin is passed in on each call, so hiding a well twice does not lose its place.
  well->setFrameOrigin(shown ? origin : kAwayOrigin);
  well->setVisible(shown);
}

void PVSFColorWellsAndButtonsControlsView::validate()
{
  PVToolContext* context = toolContext();
  // Without a record both paints are allowed. The record is not owned and is read again on each
  // validate, so it has to outlive its use here or be reset to null.
  const bool allowsStroke = !attributeRecord_ || attributeRecord_->allowsStroke;
  const bool allowsFill = !attributeRecord_ || attributeRecord_->allowsFill;
  // False without a context, so both wells then go away, whatever the record allows.
  const bool stroked = context && context->isStroked();
  const bool filled = context && context->isFilled();
  if (switch_) {
    switch_->setEnabled(context && allowsStroke, kStrokeSegment);
    switch_->setEnabled(context && allowsFill, kFillSegment);
    if (context) {
      switch_->setSelected(stroked, kStrokeSegment);
      switch_->setSelected(filled, kFillSegment);
    }
  }
  if (PVColorWell* well = strokeColorWell()) {
    well->setEnabled(context && allowsStroke && stroked);
    if (context)
      well->setColor(context->strokeColor());
  }
  if (PVAllowsGradientColorWell* well = fillColorWell()) {
    well->setEnabled(context && allowsFill && filled);
    // Passing false leaves the well's content alone when the fill type is neither 1 nor 2.
    if (context)
      showFill(*context, false);
  }
  place(strokeColorWell(), allowsStroke && stroked, strokeOrigin_);
  place(fillColorWell(), allowsFill && filled, fillOrigin_);
  // What changed is drawn at once; a strip showing what it showed is not
  // drawn again.
  if (platform::gui::View* strip = controlsView(); strip && needsDisplay(*strip))
    strip->display();
}

// Searches the view tree depth first and stops at the first visible view that is marked.
bool PVSFColorWellsAndButtonsControlsView::needsDisplay(const platform::gui::View& view)
{
  if (view.needsDisplay())
    return true;
  // A hidden well keeps the mark it got while away: nothing draws it.
  for (const platform::gui::View* subview : view.subviews())
    if (!subview->isHidden() && needsDisplay(*subview))
      return true;
  return false;
}

// Uses selectedSegment to tell which segment was clicked, with both selections already showing the
// result of the click. With only stroke on, a click on Stroke leaves both off, so Stroke is
// selected again and the context is not touched. With both on, the same click leaves fill on and
// calls setIsStroked(false).
void PVSFColorWellsAndButtonsControlsView::handleStrokeFillSegmentedControl(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !switch_)
    return;
  const bool stroke = switch_->isSelected(kStrokeSegment);
  const bool fill = switch_->isSelected(kFillSegment);
  // Neither stroke nor fill would leave nothing to draw: such a click is
  // undone and changes nothing.
  if (switch_->selectedSegment() == kFillSegment) {
    if (!stroke)
      switch_->setSelected(true, kFillSegment);
    else if (fill) {
      // Turning fill on also takes the fill type from the well's content. It is set silently so
      // that setIsFilled announces the change with the type already in place.
      context->setPostsChangeNotifications(false);
      context->setFillType(fillTypeOfWell());
      context->setPostsChangeNotifications(true);
      context->setIsFilled(true);
    } else
      context->setIsFilled(false);
  } else if (switch_->selectedSegment() == kStrokeSegment) {
    if (fill)
      context->setIsStroked(stroke);
    else
      switch_->setSelected(true, kStrokeSegment);
  }
  // Reached after an undone click too; the missing context or switch above is what skips it.
  postNeedsLayout();
}
