#pragma once
// The example block of a panel: a button row that shows or hides the
// example, and the example above it while shown. Hiding it in one panel
// hides it in every panel until it is shown again.

#include "options/framework/PVDisplayExampleView.h"
#include "options/framework/PVToolControlsView.h"

#include <QAbstractButton>

class PVDisplayExampleControlsView : public PVToolControlsView {
public:
  static PVDisplayExampleControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVDisplayExampleControlsView>();
  }

  PVDisplayExampleControlsView();

  static bool exampleVisible();
  static void setExampleVisible(bool visible);

  void setDrawInvocation(PVDisplayExampleView::DrawInvocation invocation);
  // 0 × 0 without the example view.
  platform::Size exampleViewSize() const;

  void setToolContext(PVToolContext* context) override;
  // The example below the button row while it is shown; the width is the
  // button row's.
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  // Redraws the example at once.
  void validate() override;

  // The button: shows or hides the example and asks for a new layout.
  void handleShowExampleButton(platform::gui::ActionSender* sender);

  PVDisplayExampleView* displayExampleView() const { return displayExampleView_; }
  platform::gui::View* displayExampleContainingView() const { return displayExampleContainingView_; }
  QAbstractButton* showExampleButton() const { return showExampleButton_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  QPointer<PVDisplayExampleView> displayExampleView_;
  QPointer<platform::gui::View> displayExampleContainingView_;
  QPointer<QAbstractButton> showExampleButton_;
};
