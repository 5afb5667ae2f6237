#pragma once
// The title row every panel ends with, so that it sits on top.

#include "options/framework/PVToolControlsView.h"

#include <QLabel>

#include <string>

class PVHeaderLabelControlsView : public PVToolControlsView {
public:
  static PVHeaderLabelControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVHeaderLabelControlsView>();
  }

  PVHeaderLabelControlsView();

  void setHeaderLabelText(const std::string& text);
  std::string headerLabelText() const;
  // The title is enabled with a context.
  void validate() override;

  QLabel* headerLabelTextField() const { return headerLabelTextField_; }
  const OutletTable& outletTable() const override;

private:
  QPointer<QLabel> headerLabelTextField_;
};
