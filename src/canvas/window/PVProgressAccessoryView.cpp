/*
 * Fills a determinate bar and two text lines whose widgets come from an interface file. The
 * constructor loads the view, the outlet table connects the widgets, and later calls pass over a
 * widget that is null.
 */
#include "canvas/window/PVProgressAccessoryView.h"

#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/controls/widgets/ProgressIndicator.h"

#include <QLabel>
#include <QString>

PVProgressAccessoryView::PVProgressAccessoryView()
{
  // Called in this constructor's body, where virtual calls already reach this class's
  // outletTable() and awakeFromInterface().
  loadView("PVProgressAccessoryView");
}

PVProgressAccessoryView::~PVProgressAccessoryView() = default;

const platform::gui::InterfaceOwner::OutletTable& PVProgressAccessoryView::outletTable() const
{
  static const OutletTable table(
      &PVAccessoryView::outletTable(),
      {{"progressIndicator", OutletTable::member(&PVProgressAccessoryView::progressIndicator_)},
       {"labelOneTextField", OutletTable::member(&PVProgressAccessoryView::labelOneTextField_)},
       {"labelTwoTextField", OutletTable::member(&PVProgressAccessoryView::labelTwoTextField_)}});
  return table;
}

void PVProgressAccessoryView::awakeFromInterface()
{
  if (!progressIndicator_)
    return;
  // Interface files make spinning wheels; this one is a bar that fills.
  progressIndicator_->setIndeterminate(false);
  // With a range of 0 to 1 a step is a fraction of the work: for 4 equal parts, a step of 0.25
  // fills the bar after four increments.
  progressIndicator_->setMinValue(0);
  progressIndicator_->setMaxValue(1);
}

void PVProgressAccessoryView::clearAndSetIncrementSize(double step)
{
  // Only later increments use the new step.
  incrementSize_ = step;
  if (progressIndicator_)
    progressIndicator_->setDoubleValue(0);
}

void PVProgressAccessoryView::increment()
{
  if (progressIndicator_)
    progressIndicator_->incrementBy(incrementSize_);  // repaints on the screen at once
}

void PVProgressAccessoryView::setLabelText1(const std::string& text)
{
  if (labelOneTextField_)
    labelOneTextField_->setText(QString::fromStdString(text));
}

void PVProgressAccessoryView::setLabelText2(const std::string& text)
{
  if (labelTwoTextField_)
    labelTwoTextField_->setText(QString::fromStdString(text));
}
