/*
 * Stacks a panel's example and the button row that toggles it, and draws the example when the
 * panel is validated. Layouts come in through attachToSuperview and are followed by validate;
 * step_ carries between the two how far a hide and show has come, so that a show right after a
 * hide can reuse pixels kept by the example view. drawn_ remembers what the last validation drew,
 * which lets a line width change skip the drawing. Whether the example is shown is one flag for
 * the whole process, read at each attach.
 */
#include "options/framework/PVDisplayExampleControlsView.h"

#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "options/framework/PVRowLayoutPass.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"

#include <QAbstractButton>

#include <utility>

using platform::gui::View;

namespace {

bool exampleShown = true;

}  // namespace

PVDisplayExampleControlsView::PVDisplayExampleControlsView() : PVToolControlsView("PVDisplayExampleControlsView")
{
  static const bool registered = [] {
    platform::gui::InterfaceLoader::registerWidgetClass(
        "PVDisplayExampleView", [](QWidget* parent) { return new PVDisplayExampleView(platform::Rect(), parent); });
    return true;
  }();
  (void)registered;
  // The check on kept pixels compares context, change count, line width and drawer, none of which
  // is the unit setting itself, so a change of units drops them here.
  unitsChanged_ = platform::NotificationCenter::defaultCenter().addObserver(
      kPVUnitsChanged, nullptr, [this](const platform::Notification&) { dropKeptExample(); });
}

bool PVDisplayExampleControlsView::exampleVisible()
{
  return exampleShown;
}

void PVDisplayExampleControlsView::setExampleVisible(bool visible)
{
  // Only the flag changes: a panel already on screen follows at its next attachToSuperview.
  exampleShown = visible;
}

const platform::gui::InterfaceOwner::OutletTable& PVDisplayExampleControlsView::outletTable() const
{
  using Self = PVDisplayExampleControlsView;
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"displayExampleView",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).displayExampleView_ =
                                         dynamic_cast<PVDisplayExampleView*>(o);
                                   }},
                                  {"displayExampleContainingView",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).displayExampleContainingView_ = dynamic_cast<View*>(o);
                                   }},
                                  {"showExampleButton", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).showExampleButton_ = qobject_cast<QAbstractButton*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVDisplayExampleControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleShowExampleButton:", ActionTable::member(&PVDisplayExampleControlsView::handleShowExampleButton)}});
  return table;
}

void PVDisplayExampleControlsView::setDrawInvocation(PVDisplayExampleView::DrawInvocation invocation,
                                                     const void* drawer, LineWidth lineWidth)
{
  // Without a named drawer there is no telling whether the drawing is the same, so a null one
  // forgets the last drawing each time and the next validation draws.
  if (!drawer || drawer != drawer_ || lineWidth != lineWidth_)
    drawn_.reset();
  drawer_ = drawer;
  lineWidth_ = lineWidth;
  if (displayExampleView_)
    displayExampleView_->setDrawInvocation(std::move(invocation));
}

platform::Size PVDisplayExampleControlsView::exampleViewSize() const
{
  return displayExampleView_ ? displayExampleView_->frame().size : platform::Size{0, 0};
}

void PVDisplayExampleControlsView::setToolContext(PVToolContext* context)
{
  PVToolControlsView::setToolContext(context);
  if (displayExampleView_)
    displayExampleView_->setToolContext(context);
}

platform::Size PVDisplayExampleControlsView::attachToSuperview(View& superview, platform::Point point)
{
  View* buttonRow = controlsView();
  if (!buttonRow)
    return {0, 0};
  // The size starts as the button row's and gains only height. With a button row 20 high and an
  // example 80 high attached at y 0, the example lies at 0, the button row at 80, and the height
  // answered is 100.
  platform::Size size = buttonRow->frame().size;
  // Cleared first, so that a layout which is not the next step of a hide and show ends the
  // sequence.
  const Step before = std::exchange(step_, Step::None);
  if (exampleShown && displayExampleContainingView_) {
    // Asked before addRow, since putting the row on can take it back in and the answer would be
    // lost.
    const bool comesBack =
        displayExampleContainingView_->isLeftOut() && displayExampleContainingView_->superview() == &superview;
    const double height = addRow(displayExampleContainingView_, superview, point).height;
    point.y += height;
    size.height += height;
    if (before == Step::LeftOutValidated && comesBack)
      step_ = Step::ShownAgain;
  } else {
    // Must come before hideInPlace: a view already left out of its window refuses to keep its
    // pixels.
    if (before == Step::Drawn)
      keepExample(superview);
    // Hidden where it lies, so that showing it again within the same panel
    // only shows it.
    PVRowLayoutPass::hideInPlace(displayExampleContainingView_, superview);
  }
  // Only LeftOut and ShownAgain still have a use for kept pixels after a layout.
  if (step_ == Step::None && displayExampleView_)
    displayExampleView_->dropKeptPixels();
  addRow(buttonRow, superview, point);
  // The flag may have been switched from another panel, so the button is set to match it.
  if (showExampleButton_)
    showExampleButton_->setChecked(exampleShown);
  return size;
}

void PVDisplayExampleControlsView::detachFromSuperview()
{
  PVToolControlsView::detachFromSuperview();
  removeRow(displayExampleContainingView_);
}

void PVDisplayExampleControlsView::validate()
{
  // A full hide and show runs Drawn (validate), LeftOut (attach), LeftOutValidated (validate),
  // ShownAgain (attach), Drawn (validate). A second validation while hidden finds
  // LeftOutValidated, falls back to None and drops the pixels.
  const Step before = std::exchange(step_, Step::None);
  if (!displayExampleView_ || !displayExampleView_->window() || !displayExampleView_->isVisible() ||
      displayExampleView_->isLeftOutOfWindow()) {
    if (before == Step::LeftOut)
      step_ = Step::LeftOutValidated;
    else if (displayExampleView_)
      displayExampleView_->dropKeptPixels();
    return;
  }
  // Set even when the drawing is skipped below, because the pixels on screen are then current and
  // the next layout may keep them.
  step_ = Step::Drawn;
  // A step of the line width slider validates the whole panel; an example
  // drawn with its own width would come out the same, shadow blur and all.
  if (showsContextAlready()) {
    displayExampleView_->dropKeptPixels();
    return;
  }
  // Shown again as it was hidden: the drawing below copies what it showed.
  if (before == Step::ShownAgain && keptPixelsStillShowTheExample())
    displayExampleView_->putBackKeptPixels();
  else
    displayExampleView_->dropKeptPixels();
  // Drawn at once. When other views of the panel wait to be drawn (a
  // layout that just placed the example marked it there already), it is
  // drawn with them; alone, it is drawn directly, without a mark that would
  // wake the run loop for a pass with nothing left to draw.
  if (displayExampleView_->window()->viewsNeedDisplay()) {
    displayExampleView_->setNeedsDisplay(true);
    displayExampleView_->displayIfNeeded();
  } else {
    displayExampleView_->display();
  }
  // The count leaves out line width changes, so a slider step still matches it. Without a context
  // nothing is recorded and the next validation draws again.
  if (const PVToolContext* context = displayExampleView_->toolContext())
    drawn_ = Drawn{context, context->changesBesidesLineWidth()};
  else
    drawn_.reset();
}

void PVDisplayExampleControlsView::keepExample(View& superview)
{
  // step_ becomes LeftOut only if the pixels were really kept; otherwise it stays None and
  // attachToSuperview drops whatever is there. keepShownPixels is asked last because it discards
  // earlier pixels and copies anew.
  View* containing = displayExampleContainingView_;
  if (!displayExampleView_ || !containing || containing->superview() != &superview || containing->isLeftOut() ||
      !displayExampleView_->keepShownPixels())
    return;
  const PVToolContext* context = displayExampleView_->toolContext();
  keptFor_ = KeptFor{context, context ? context->changesBesidesLineWidth() : 0, context ? context->maxLineWidth() : 0,
                     drawer_};
  step_ = Step::LeftOut;
}

bool PVDisplayExampleControlsView::keptPixelsStillShowTheExample() const
{
  const PVToolContext* context = displayExampleView_->toolContext();
  if (!displayExampleView_->hasKeptPixels() || context != keptFor_.context || drawer_ != keptFor_.drawer)
    return false;
  // The line width counts here even for an example with its own width. With no context then or
  // now, the same drawer is enough.
  return !context ||
         (context->changesBesidesLineWidth() == keptFor_.contextChanges && context->maxLineWidth() == keptFor_.lineWidth);
}

void PVDisplayExampleControlsView::dropKeptExample()
{
  // Ending the step also stops the next layout from keeping an example that was drawn in the old
  // units.
  step_ = Step::None;
  if (displayExampleView_)
    displayExampleView_->dropKeptPixels();
}

bool PVDisplayExampleControlsView::showsContextAlready() const
{
  const PVToolContext* context = displayExampleView_->toolContext();
  if (!context || !drawn_ || lineWidth_ != LineWidth::Own)
    return false;
  // A validation for any other reason, such as a layout, draws even if the count is unchanged.
  if (context->changeBeingAnnounced() != PVToolContextChangeLineWidth || drawn_->context != context ||
      drawn_->contextChanges != context->changesBesidesLineWidth())
    return false;
  // A mark on an enclosing view counts too, since the example lies within what that view has
  // waiting to be drawn.
  for (const View* view = displayExampleView_; view; view = view->superview())
    if (view->needsDisplay())
      return false;
  return true;
}

void PVDisplayExampleControlsView::handleShowExampleButton(platform::gui::ActionSender* sender)
{
  const auto* button = dynamic_cast<const platform::gui::Control*>(sender);
  // A sender that is not a Control has no state to read, so the flag is flipped instead.
  exampleShown = button ? button->state() == 1 : !exampleShown;
  postNeedsLayout();
}
