#pragma once
// Which attributes the eyedropper copies: eleven switches, told apart by
// their tags, over the bits of the context's pick record (edited in place,
// nothing announced or recorded for undo), and a pick-all and a clear
// button. Each document's context keeps its own choices.

#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <array>
#include <cstdint>
#include <optional>

class PVEyedropperPickControlsView : public PVToolControlsView {
public:
  static constexpr int kSwitchCount = 11;

  static PVEyedropperPickControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVEyedropperPickControlsView>();
  }

  PVEyedropperPickControlsView();

  // The record bit of a switch's tag; nothing outside 0 to 10.
  static std::optional<std::uint32_t> bitForTag(int tag);

  void validate() override;
  void handlePickWhatSegmentedControls(platform::gui::ActionSender* sender);
  void handlePickAllSegmentedControl(platform::gui::ActionSender* sender);
  void handleClearSegmentedControl(platform::gui::ActionSender* sender);

  // The switch with tag `tag`.
  platform::gui::SegmentedControl* pickSwitch(int tag) const;
  platform::gui::SegmentedControl* pickAllSegmentedControl() const { return pickAll_; }
  platform::gui::SegmentedControl* clearSegmentedControl() const { return clear_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  std::array<QPointer<platform::gui::SegmentedControl>, kSwitchCount> switches_;
  QPointer<platform::gui::SegmentedControl> pickAll_;
  QPointer<platform::gui::SegmentedControl> clear_;
};
