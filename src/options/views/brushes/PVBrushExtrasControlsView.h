#pragma once
// The bottom row of every brush panel: a disclosure button and, disclosed,
// three switches: the brush sample palette (kept replaying the user's
// sample strokes with the current settings), sending a black copy of the
// current brush to the brush box's first empty slot, and apply-brush-to-
// path mode, which takes the current brush from the first brush stroke of
// the selection and, while on, follows the selection and undo.

#include "options/views/brushes/PVBrushControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/NotificationCenter.h"

#include <QAbstractButton>
#include <QPointer>

class PVBrushExtrasControlsView : public PVBrushControlsView {
public:
  static PVBrushExtrasControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVBrushExtrasControlsView>();
  }

  PVBrushExtrasControlsView();

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;

  void handleShowControlsButton(platform::gui::ActionSender* sender);
  void handleBrushSampleSegmentedControl(platform::gui::ActionSender* sender);
  void handleSendBrushToBrushBoxSegmentedControl(platform::gui::ActionSender* sender);
  void handleApplyBrushToPathModeSegmentedControl(platform::gui::ActionSender* sender);
  // Makes the first brush stroke of the selection's brush current, or marks
  // a selection of paths only; tells the user when there is neither.
  void setBrushToFirstBrushGraphicOnSelectionList();

  bool controlsVisible() const { return controlsVisible_; }
  bool brushSampleVisible() const { return brushSampleVisible_; }
  QAbstractButton* showControlsButton() const { return showControlsButton_; }
  platform::gui::SegmentedControl* brushSampleSegmentedControl() const { return brushSampleSegmentedControl_; }
  platform::gui::SegmentedControl* brushToBrushBoxSegmentedControl() const { return brushToBrushBoxSegmentedControl_; }
  platform::gui::SegmentedControl* applyBrushToPathModeSegmentedControl() const
  {
    return applyBrushToPathModeSegmentedControl_;
  }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromInterface() override;

private:
  void brushSamplePaletteClosed();
  void owningViewWindowClosed(const void* window);
  // The selection or undo of the canvas served changed while the mode is on.
  void followSelection(const void* sender, bool fromUndo);

  bool controlsVisible_ = false;
  bool brushSampleVisible_ = false;
  QPointer<QAbstractButton> showControlsButton_;
  QPointer<platform::gui::SegmentedControl> brushSampleSegmentedControl_;
  QPointer<platform::gui::SegmentedControl> brushToBrushBoxSegmentedControl_;
  QPointer<platform::gui::SegmentedControl> applyBrushToPathModeSegmentedControl_;
  QPointer<platform::gui::View> segmentedControlsView_;
  platform::ObserverToken sampleClosed_;
  platform::ObserverToken windowClosed_;
  platform::ObserverToken selectionChanged_;
  platform::ObserverToken undone_;
  platform::ObserverToken redone_;
};
