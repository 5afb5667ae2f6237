#pragma once
// The path tools' chooser: a matrix whose cells pick one of the six path
// tools (the one last used is marked) or run the close-path and
// join-paths commands, which are enabled only when the selection offers
// something to close or join. It follows every selection change.

#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/runtime/NotificationCenter.h"

#include <cstdint>
#include <optional>

class PVPathToolTypeControlsView : public PVToolControlsView {
public:
  static constexpr int kClosePathTag = 1406;
  static constexpr int kJoinPathsTag = 1407;

  static PVPathToolTypeControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVPathToolTypeControlsView>();
  }

  PVPathToolTypeControlsView();

  // The tool type of a cell tag 1400 to 1405; nothing for the others.
  static std::optional<std::uint64_t> toolTypeForTag(int tag);

  void validate() override;
  void handlePathToolTypeMatrix(platform::gui::ActionSender* sender);

  platform::gui::Matrix* pathToolTypeMatrix() const { return pathToolTypeMatrix_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  QPointer<platform::gui::Matrix> pathToolTypeMatrix_;
  platform::ObserverToken selectionChanged_;
};
