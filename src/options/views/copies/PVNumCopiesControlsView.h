#pragma once
// How many copies the line, circle and fan multi-copy tools make ("num
// copies"): a field and a stepper. A number below the panel's minimum is
// raised to it; above 1,000 it is lowered to that, as each copy is a
// graphic the tool builds. Text that is not a number is refused.

#include "options/framework/PVToolControlsView.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

#include <cstdint>

class PVNumCopiesControlsView : public PVToolControlsView {
public:
  static constexpr std::int64_t kMaximumCopies = 1000;

  static PVNumCopiesControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVNumCopiesControlsView>();
  }

  PVNumCopiesControlsView();

  // The fewest copies of the panel shown (kept until a set gives another).
  void setMinimumCopies(std::int64_t minimum) { minimumCopies_ = minimum; }
  std::int64_t minimumCopies() const { return minimumCopies_; }

  void validate() override;
  void handleNumCopies(platform::gui::ActionSender* sender);

  QLineEdit* numCopiesTextField() const { return numCopiesTextField_; }
  QAbstractSpinBox* numCopiesStepper() const { return numCopiesStepper_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  void show(std::int64_t copies);

  std::int64_t minimumCopies_ = 2;
  QPointer<QLineEdit> numCopiesTextField_;
  QPointer<QAbstractSpinBox> numCopiesStepper_;
};
