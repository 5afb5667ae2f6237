#pragma once
// The horizontal rules between the rows of a panel. One instance is listed
// as often as the panel has rules: each attach takes the next rule of a
// pool (made like the interface file's prototype, more whenever the pool
// runs out), each detach gives back the one taken last.

#include "options/framework/PVToolControlsView.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class PVSeparatorControlsView : public PVToolControlsView {
public:
  static PVSeparatorControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVSeparatorControlsView>();
  }

  PVSeparatorControlsView();

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;

  std::int64_t numInUse() const { return numInUse_; }
  std::size_t poolSize() const { return separators_.size(); }
  const OutletTable& outletTable() const override;

private:
  QPointer<platform::gui::View> prototype_;
  std::vector<QPointer<platform::gui::View>> separators_;
  std::int64_t numInUse_ = 0;
};
