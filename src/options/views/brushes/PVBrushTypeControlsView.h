#pragma once
// The brush type pop-up of the brush tools' panel: smooth, object,
// multi-hair and shaded brush (tags 2711 to 2714, at indexes 0 to 3).
// Choosing one makes the last brush of that type current and selects its
// tool. While the selection holds only paths to be brushed, an extra item
// asks the user to pick a brush (tag 2715); choosing it does nothing.

#include "options/views/brushes/PVBrushControlsView.h"

#include <QComboBox>
#include <QPointer>

class PVBrushTypeControlsView : public PVBrushControlsView {
public:
  static constexpr int kSmoothBrushTag = 2711;
  static constexpr int kShadedBrushTag = 2714;
  static constexpr int kPickABrushTag = 2715;

  static PVBrushTypeControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVBrushTypeControlsView>();
  }

  PVBrushTypeControlsView();

  void validate() override;
  void handleBrushTypePopUp(platform::gui::ActionSender* sender);

  QComboBox* brushTypePopUp() const { return brushTypePopUp_; }
  const std::string& selectABrushMenuItemTitle() const { return selectABrushMenuItemTitle_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromInterface() override;

private:
  int pickABrushItemIndex() const;

  QPointer<QComboBox> brushTypePopUp_;
  std::string selectABrushMenuItemTitle_;
};
