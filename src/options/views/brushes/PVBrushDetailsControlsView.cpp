/*
 * Stacks the brush details: a main row that is always shown and, while disclosed, the jitter rows
 * together with rows borrowed from other views. The borrowed rows are shared instances, so this
 * view passes them its context, validates them and detaches them along with its own. The
 * disclosure button only records the state and asks for layout; the next attach reads it to decide
 * which rows to stack. Jitter edits go from slider to brush through storeJitter().
 */
#include "options/views/brushes/PVBrushDetailsControlsView.h"

#include "graphics/brushes/PVBrush.h"
#include "options/views/effects/PVBlendModeControlsView.h"
#include "options/views/brushes/PVBrushParameterControlsViews.h"
#include "options/views/effects/PVOpacityControlsView.h"

#include <QSignalBlocker>

#include <cmath>

// Binds the shared instances by reference, so this view does not own them. Whatever it sets on
// them stays set for the next panel that shows them, unless it is undone on detach.
PVBrushDetailsControlsView::PVBrushDetailsControlsView()
    : PVBrushControlsView("PVBrushDetailsControlsView"),
      motifSpacingControlsView_(PVMotifSpacingControlsView::sharedControlsView()),
      smoothingSliderControlsView_(PVSmoothingSliderControlsView::sharedControlsView()),
      alignToPathControlsView_(PVAlignToPathControlsView::sharedControlsView()),
      blendModeControlsView_(PVBlendModeControlsView::sharedControlsView()),
      opacityControlsView_(PVOpacityControlsView::sharedControlsView())
{
}

const platform::gui::InterfaceOwner::OutletTable& PVBrushDetailsControlsView::outletTable() const
{
  using Self = PVBrushDetailsControlsView;
  // Makes an outlet setter from a pointer to a member. The widget type is taken from the member's
  // QPointer, so one lambda serves buttons, views and sliders, and an object of another type
  // leaves the member null.
  auto set = [](auto field) {
    return [field](InterfaceOwner& self, QObject* o) {
      using Widget = std::remove_pointer_t<decltype((static_cast<Self&>(self).*field).data())>;
      static_cast<Self&>(self).*field = dynamic_cast<Widget*>(o);
    };
  };
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"showSlidersButton", set(&Self::showSlidersButton_)},
                                  {"positionAndWidthView", set(&Self::positionAndWidthView_)},
                                  {"angleView", set(&Self::angleView_)},
                                  {"positionJitterSlider", set(&Self::positionJitterSlider_)},
                                  {"widthJitterSlider", set(&Self::widthJitterSlider_)},
                                  {"angleJitterSlider", set(&Self::angleJitterSlider_)}});
  return table;
}

const platform::gui::ActionTable& PVBrushDetailsControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVBrushDetailsControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handlePositionJitterSlider:", ActionTable::member(&Self::handlePositionJitterSlider)},
       {"handleWidthJitterSlider:", ActionTable::member(&Self::handleWidthJitterSlider)},
       {"handleAngleJitterSlider:", ActionTable::member(&Self::handleAngleJitterSlider)},
       {"handleShowSlidersButton:", ActionTable::member(&Self::handleShowSlidersButton)}});
  return table;
}

// The embedded rows get the context whether disclosed or not, null included, so that none keeps an
// earlier one after the panel has given it up.
void PVBrushDetailsControlsView::setToolContext(PVToolContext* context)
{
  motifSpacingControlsView_.setToolContext(context);
  smoothingSliderControlsView_.setToolContext(context);
  alignToPathControlsView_.setToolContext(context);
  blendModeControlsView_.setToolContext(context);
  opacityControlsView_.setToolContext(context);
  PVToolControlsView::setToolContext(context);
}

// Stacks from the given point towards larger y, with the main row last. With blend mode 30 high,
// opacity 25, position and width 50, main 40 and the optional rows off, a start at y 10 puts them
// at 10, 40, 65 and 115, and the height returned is 145. Collapsed, only the main row is placed,
// at 10.
platform::Size PVBrushDetailsControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  double height = 0;
  // Advances the local copy of the point and the total together, so a skipped row leaves no gap.
  auto stack = [&](platform::Size size) {
    point.y += size.height;
    height += size.height;
  };
  if (slidersVisible_) {
    stack(blendModeControlsView_.attachToSuperview(superview, point));
    // Marks the shared row as serving brushes while it is here; detachFromSuperview() takes the
    // mark back.
    blendModeControlsView_.setUsedForBrushesFlag(true);
    stack(opacityControlsView_.attachToSuperview(superview, point));
    opacityControlsView_.setUsedForBrushesFlag(true);
    if (showMotifSpacingSlider_)
      stack(motifSpacingControlsView_.attachToSuperview(superview, point));
    if (showAlignToPath_)
      stack(alignToPathControlsView_.attachToSuperview(superview, point));
    if (showSmoothingSlider_)
      stack(smoothingSliderControlsView_.attachToSuperview(superview, point));
    if (showAngleSlider_)
      stack(addRow(angleView_, superview, point));
    stack(addRow(positionAndWidthView_, superview, point));
  }
  const platform::Size main = addRow(controlsView(), superview, point);
  // The width reported is the main row's alone, while the height covers every row stacked.
  return {main.width, height + main.height};
}

// Removes all rows without asking which were shown, because the disclosed state and the show flags
// may have changed since the attach.
void PVBrushDetailsControlsView::detachFromSuperview()
{
  removeRow(controlsView());
  removeRow(positionAndWidthView_);
  removeRow(angleView_);
  motifSpacingControlsView_.detachFromSuperview();
  smoothingSliderControlsView_.detachFromSuperview();
  alignToPathControlsView_.detachFromSuperview();
  blendModeControlsView_.detachFromSuperview();
  // Cleared so that another panel showing the same shared row does not find it still marked for
  // brushes.
  blendModeControlsView_.setUsedForBrushesFlag(false);
  opacityControlsView_.detachFromSuperview();
  opacityControlsView_.setUsedForBrushesFlag(false);
}

void PVBrushDetailsControlsView::validate()
{
  const bool enabled = toolContext() != nullptr;
  if (showSlidersButton_) {
    showSlidersButton_->setEnabled(enabled);
    // The button follows the stored state, which is what the attach goes by.
    showSlidersButton_->setChecked(slidersVisible_);
  }
  const std::shared_ptr<PVBrush> brush = currentBrush();
  // Pairs each slider with the brush getter it shows, so that one loop treats all three alike.
  const std::pair<QAbstractSlider*, double (PVBrush::*)() const> jitters[] = {
      {positionJitterSlider_, &PVBrush::positionJitter},
      {widthJitterSlider_, &PVBrush::widthJitter},
      {angleJitterSlider_, &PVBrush::angleJitter}};
  for (const auto& [slider, jitter] : jitters) {
    if (!slider)
      continue;
    slider->setEnabled(enabled);
    if (enabled && brush) {
      const QSignalBlocker quiet(slider);
      // Rounding matters because the product can fall just short of a whole step: 0.29 times 100
      // gives 28.999999999999996 in doubles, which a plain cast would turn into 28 instead of 29.
      slider->setValue(static_cast<int>(std::lround(((*brush).*jitter)() * kSliderSteps)));
    }
  }
  // Embedded rows are validated even while collapsed.
  motifSpacingControlsView_.validate();
  smoothingSliderControlsView_.validate();
  alignToPathControlsView_.validate();
  blendModeControlsView_.validate();
  opacityControlsView_.validate();
}

// The way back from validate(): a slider at 37 stores 0.37, the division being done in doubles.
// Without a brush or slider nothing is stored or posted.
void PVBrushDetailsControlsView::storeJitter(QAbstractSlider* slider, void (PVBrush::*setter)(double))
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  if (!brush || !slider)
    return;
  ((*brush).*setter)(slider->value() / kSliderSteps);
  postSingleParameterChanged();
}

void PVBrushDetailsControlsView::handlePositionJitterSlider(platform::gui::ActionSender*)
{
  storeJitter(positionJitterSlider_, &PVBrush::setPositionJitter);
}

void PVBrushDetailsControlsView::handleWidthJitterSlider(platform::gui::ActionSender*)
{
  storeJitter(widthJitterSlider_, &PVBrush::setWidthJitter);
}

void PVBrushDetailsControlsView::handleAngleJitterSlider(platform::gui::ActionSender*)
{
  storeJitter(angleJitterSlider_, &PVBrush::setAngleJitter);
}

void PVBrushDetailsControlsView::handleShowSlidersButton(platform::gui::ActionSender*)
{
  if (!showSlidersButton_)
    return;
  // Asks for layout and not validation, since the set of rows changes and no brush value does.
  slidersVisible_ = showSlidersButton_->isChecked();
  postNeedsLayout();
}
