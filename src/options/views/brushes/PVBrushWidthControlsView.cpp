/*
 * Shows and edits the two widths of the current brush, which the tool context holds in points,
 * while the controls work in the user's unit. validate() and showWidth() multiply by the cached
 * scale factor on the way out; sentValue() and the two handlers divide by it on the way back. The
 * handlers clamp one width against the other, store it, write the result to the whole row, redraw
 * the example and announce the change. Values set from code are kept silent by signal blockers, so
 * they do not come back as edits.
 */
#include "options/views/brushes/PVBrushWidthControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "options/views/common/PVUnitPresentation.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/values/BezierPath.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

using platform::gui::Control;

namespace {

// The constant exists for its initializer, which registers the example's class by name before an
// interface that mentions it is loaded.
const bool kBrushWidthExampleRegistered = [] {
  platform::gui::InterfaceLoader::registerWidgetClass(
      "PVBrushWidthExampleView", [](QWidget* parent) -> QWidget* { return new PVBrushWidthExampleView(parent); });
  return true;
}();

// Widths are shown in points for a unit without a format of its own: its
// factor is the points' one.
PVUnitPresentation brushWidthUnit()
{
  // value_or() evaluates its argument on each call, so unit 2 must have a presentation even when
  // the user's unit has one.
  return PVUnitPresentation::forUnit(PVSettingsHub::shared().units()).value_or(*PVUnitPresentation::forUnit(2));
}

// A motif of several colours keeps them: the example cannot show one.
bool showsBrushColor(const PVBrush& brush)
{
  // Colour types 2 and 3 matter for object brushes alone; any other brush type shows its colour
  // whatever its list type says.
  return brush.brushType() != PVBrush::kObject || (brush.colorsInListType() != 2 && brush.colorsInListType() != 3);
}

}  // namespace

// --- The example ---------------------------------------------------------------------------------

PVBrushWidthExampleView::PVBrushWidthExampleView(QWidget* parent) : View(platform::Rect(), parent) {}

void PVBrushWidthExampleView::drawRect(const platform::Rect&)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  PVToolContext* toolContext = toolContext_;
  if (!context || !toolContext)
    return;
  // Widths are points, 72 to the inch: at 144 dpi a 10 point width is drawn 20 pixels wide.
  const double pixelsPerPoint = PVSettingsHub::shared().screenDPI() / 72;
  const double m = toolContext->minBrushWidth() * pixelsPerPoint;
  const double big = toolContext->maxBrushWidth() * pixelsPerPoint;
  const platform::Rect r = bounds();
  PVToolControlsView::fillExampleBackground(*context, r, toolContext);

  const std::shared_ptr<PVBrush>& brush = toolContext->currentBrush();
  // Black stands in when there is no brush, mid grey when the motif has several colours.
  const platform::Color color = !brush                    ? platform::Color::black()
                                : showsBrushColor(*brush) ? brush->brushColor()
                                                          : platform::Color::calibratedWhite(0.5);
  const double cx = r.midX();
  platform::BezierPath quad;
  // Both edges are centred on cx. With m = 4, big = 20 and cx = 50, the minY edge runs from 48 to
  // 52 and the maxY edge from 40 to 60. A minimum of 0 makes the two first corners meet, and the
  // shape becomes a triangle.
  quad.moveTo({cx + m / 2, r.minY()});
  quad.lineTo({cx - m / 2, r.minY()});
  quad.lineTo({cx - big / 2, r.maxY()});
  quad.lineTo({cx + big / 2, r.maxY()});
  quad.closePath();
  // The saved state keeps blend mode and opacity from reaching whatever is drawn next.
  context->saveGraphicsState();
  context->setBlendMode(toolContext->blendMode());
  context->setAlpha(toolContext->alpha());
  context->setFillColor(color);
  context->fillPath(quad);
  context->restoreGraphicsState();
}

// --- The row ------------------------------------------------------------------------------------------

PVBrushWidthControlsView::PVBrushWidthControlsView()
    : PVBrushControlsView("PVBrushWidthControlsView"), unitsScaleFactor_(PVSettingsHub::shared().unitsScaleFactor())
{
  // The callback captures this, so its token is kept as a member of the row.
  unitsObserver_ = platform::NotificationCenter::defaultCenter().addObserver(kPVUnitsChanged, nullptr,
                                                                             [this](const auto&) { unitsChanged(); });
}

const platform::gui::InterfaceOwner::OutletTable& PVBrushWidthControlsView::outletTable() const
{
  using Self = PVBrushWidthControlsView;
  auto set = [](auto field) {
    // The widget type is deduced from the member's QPointer, so one lambda serves all the outlets.
    // An object of another class leaves the outlet null, which is why the methods test outlets
    // before using them.
    return [field](InterfaceOwner& self, QObject* o) {
      using Widget = std::remove_pointer_t<decltype((static_cast<Self&>(self).*field).data())>;
      static_cast<Self&>(self).*field = dynamic_cast<Widget*>(o);
    };
  };
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"brushWidthExampleView", set(&Self::brushWidthExampleView_)},
                                  {"brushWidthShowExactButton", set(&Self::brushWidthShowExactButton_)},
                                  {"brushMinWidthControlsView", set(&Self::brushMinWidthControlsView_)},
                                  {"brushMaxWidthControlsView", set(&Self::brushMaxWidthControlsView_)},
                                  {"brushMinWidthStepper", set(&Self::brushMinWidthStepper_)},
                                  {"brushMinWidthTextField", set(&Self::brushMinWidthTextField_)},
                                  {"brushMinWidthSlider", set(&Self::brushMinWidthSlider_)},
                                  {"brushMaxWidthStepper", set(&Self::brushMaxWidthStepper_)},
                                  {"brushMaxWidthTextField", set(&Self::brushMaxWidthTextField_)},
                                  {"brushMaxWidthSlider", set(&Self::brushMaxWidthSlider_)}});
  return table;
}

const platform::gui::ActionTable& PVBrushWidthControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVBrushWidthControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleBrushMinWidth:", ActionTable::member(&Self::handleBrushMinWidth)},
       {"handleBrushMaxWidth:", ActionTable::member(&Self::handleBrushMaxWidth)},
       {"handleBrushWidthShowExactButton:", ActionTable::member(&Self::handleBrushWidthShowExactButton)}});
  return table;
}

// The example holds a plain pointer of its own, so it has to be told of each change of context, or
// it would go on drawing from the former one.
void PVBrushWidthControlsView::setToolContext(PVToolContext* context)
{
  PVToolControlsView::setToolContext(context);
  if (brushWidthExampleView_)
    brushWidthExampleView_->setToolContext(context);
}

platform::Size PVBrushWidthControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  // Exact rows come first and the slider row follows. With exact rows of height 24 and a main row
  // of 60, the offsets are 0, 24 and 48, and the height returned is 108. The width returned is the
  // main row's.
  double height = 0;
  if (exactVisible_)
    for (platform::gui::View* row : {brushMinWidthControlsView_.data(), brushMaxWidthControlsView_.data()})
      height += addRow(row, superview, {point.x, point.y + height}).height;
  const platform::Size main = addRow(controlsView(), superview, {point.x, point.y + height});
  return {main.width, height + main.height};
}

void PVBrushWidthControlsView::detachFromSuperview()
{
  // The exact rows are removed whatever exactVisible_ says, since the flag may have changed after
  // they were attached.
  removeRow(brushMinWidthControlsView_);
  removeRow(brushMaxWidthControlsView_);
  removeRow(controlsView());
}

void PVBrushWidthControlsView::unitsChanged()
{
  // The cached factor must be renewed first, because validate() converts the widths and the slider
  // ranges with it.
  unitsScaleFactor_ = PVSettingsHub::shared().unitsScaleFactor();
  validate();
}

void PVBrushWidthControlsView::presentUnit()
{
  const PVUnitPresentation unit = brushWidthUnit();
  // The same format is kept for sentValue(), so typed text is read by the pattern it is shown in.
  format_ = platform::gui::NumberFormat::fromPattern(unit.format);
  for (const Row& row : {minimumRow(), maximumRow()}) {
    if (auto* field = dynamic_cast<platform::gui::LineEditControl*>(Control::attach(row.field)))
      field->setNumberFormat(format_);
    if (row.stepper) {
      // Changing the range can clamp the stepper's value and emit a signal, which would pass for
      // an edit.
      const QSignalBlocker quiet(row.stepper);
      row.stepper->setSingleStep(unit.increment);
      // A QDoubleSpinBox stops at 99.99 by default, too low for widths in small units.
      row.stepper->setRange(0, 1e6);
    }
  }
}

// Writes one width to all three controls of a row. With a factor of 0.5, 36 points show as 18 in
// the field and stepper, and as 1800 on the slider.
void PVBrushWidthControlsView::showWidth(const Row& row, double points)
{
  const double shown = points * unitsScaleFactor_;
  if (Control* field = Control::attach(row.field))
    field->setDoubleValue(shown);
  if (row.stepper) {
    const QSignalBlocker quiet(row.stepper);
    row.stepper->setValue(shown);
  }
  if (row.slider) {
    const QSignalBlocker quiet(row.slider);
    // QSlider holds integers, hence the hundredths. It clamps to its range, so a width above 108
    // points leaves the knob at the end while the field shows the full value.
    row.slider->setValue(static_cast<int>(std::lround(shown * kSliderSteps)));
  }
}

void PVBrushWidthControlsView::redrawExample()
{
  if (brushWidthExampleView_)
    brushWidthExampleView_->display();
}

void PVBrushWidthControlsView::validate()
{
  // Format, step and range are set even without a context, and before showWidth() needs them.
  presentUnit();
  PVToolContext* context = toolContext();
  const bool enabled = context != nullptr;
  if (brushWidthShowExactButton_)
    brushWidthShowExactButton_->setEnabled(enabled);
  for (const Row& row : {minimumRow(), maximumRow()})
    for (QWidget* control :
         {static_cast<QWidget*>(row.field), static_cast<QWidget*>(row.stepper), static_cast<QWidget*>(row.slider)})
      if (control)
        control->setEnabled(enabled);
  if (!context)
    return;
  for (QSlider* slider : {brushMinWidthSlider_.data(), brushMaxWidthSlider_.data()})
    if (slider) {
      const QSignalBlocker quiet(slider);
      // The range must be right before the value is set, or the old range would clamp it. A factor
      // of 1 gives 0 to 10800, a factor of 0.5 gives 0 to 5400.
      slider->setRange(0, static_cast<int>(std::lround(unitsScaleFactor_ * kSliderMaximumPoints * kSliderSteps)));
    }
  showWidth(minimumRow(), context->minBrushWidth());
  showWidth(maximumRow(), context->maxBrushWidth());
  redrawExample();
}

std::optional<double> PVBrushWidthControlsView::sentValue(const Row& row, platform::gui::ActionSender* sender) const
{
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!control)
    return std::nullopt;
  std::optional<double> value;
  // The slider's count is scaled back, 1800 to 18; the stepper's value is already in the shown
  // unit. Field text goes through format_, or through the plain parser while there is no format.
  if (control->widget() == row.slider)
    value = control->doubleValue() / kSliderSteps;
  else if (control->widget() == row.field && row.field)
    value = format_ ? format_->parse(row.field->text().toStdString()) : parseTypedNumber(row.field->text());
  else
    value = control->doubleValue();
  // A NaN must stop here: it would come first in the std::max of handleBrushMaxWidth(), win every
  // comparison there by default, and be stored as the width.
  if (!value || !std::isfinite(*value))
    return std::nullopt;
  return value;
}

void PVBrushWidthControlsView::handleBrushMinWidth(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  const std::optional<double> value = sentValue(minimumRow(), sender);
  if (!value) {
    // Unusable input is replaced by the stored width, and nothing is announced.
    showWidth(minimumRow(), context->minBrushWidth());
    return;
  }
  // No brush is narrower than nothing.
  const double width = std::max(0.0, std::min(*value / unitsScaleFactor_, context->maxBrushWidth()));
  // The width has been held between 0 and the maximum: with a maximum of 10, an entry of 15 points
  // becomes 10 and -3 becomes 0. The maximum itself does not move.
  context->setMinBrushWidth(width);
  showWidth(minimumRow(), width);
  redrawExample();
  postBrushSettingsChanged();
}

void PVBrushWidthControlsView::handleBrushMaxWidth(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  const std::optional<double> value = sentValue(maximumRow(), sender);
  if (!value) {
    showWidth(maximumRow(), context->maxBrushWidth());
    return;
  }
  // The largest of the three wins. With a minimum of 4, an entry of 2 points becomes 4; with a
  // minimum of 0, an entry of 0.2 becomes 0.5. There is no upper limit here.
  const double width = std::max({*value / unitsScaleFactor_, context->minBrushWidth(), kSmallestMaximumWidth});
  context->setMaxBrushWidth(width);
  showWidth(maximumRow(), width);
  redrawExample();
  postBrushSettingsChanged();
}

void PVBrushWidthControlsView::handleBrushWidthShowExactButton(platform::gui::ActionSender*)
{
  if (!brushWidthShowExactButton_)
    return;
  // Just the flag changes here; attachToSuperview() reads it when the panel is laid out again.
  exactVisible_ = brushWidthShowExactButton_->isChecked();
  postNeedsLayout();
}
