#pragma once
// The example block of a panel: a button row that shows or hides the
// example, and the example above it while shown. Hiding it in one panel
// hides it in every panel until it is shown again.

#include "options/framework/PVDisplayExampleView.h"
#include "options/framework/PVToolControlsView.h"
#include "platform/runtime/NotificationCenter.h"

#include <QAbstractButton>

#include <cstdint>
#include <optional>

class PVDisplayExampleControlsView : public PVToolControlsView {
public:
  static PVDisplayExampleControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVDisplayExampleControlsView>();
  }

  PVDisplayExampleControlsView();

  static bool exampleVisible();
  static void setExampleVisible(bool visible);

  // Whose line width an example draws with: the context's, or a width of
  // its own (the panels' examples all draw a 6-point line), which a change
  // of the context's line width alone leaves as it was.
  enum class LineWidth { Context, Own };
  // `drawer` names who draws: a drawer installing its drawing again (sets
  // do at every layout) leaves the example as it was drawn.
  void setDrawInvocation(PVDisplayExampleView::DrawInvocation invocation, const void* drawer = nullptr,
                         LineWidth lineWidth = LineWidth::Context);
  // 0 × 0 without the example view.
  platform::Size exampleViewSize() const;

  void setToolContext(PVToolContext* context) override;
  // The example below the button row while it is shown; the width is the
  // button row's.
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  // Redraws the example at once, unless it is validated for a change of
  // the line width alone that it does not show.
  void validate() override;

  // The button: shows or hides the example and asks for a new layout.
  void handleShowExampleButton(platform::gui::ActionSender* sender);

  PVDisplayExampleView* displayExampleView() const { return displayExampleView_; }
  platform::gui::View* displayExampleContainingView() const { return displayExampleContainingView_; }
  QAbstractButton* showExampleButton() const { return showExampleButton_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  // What the example was last drawn for by a validation.
  struct Drawn {
    const PVToolContext* context = nullptr;
    std::uint64_t contextChanges = 0;
  };
  // Whether the example shows what it would draw now: its context has
  // changed only its line width, which the example does not show, and
  // nothing marked it (or a view it lies in) for drawing since.
  bool showsContextAlready() const;

  // How far a hide and show of the example has come. Its pixels are kept
  // when the layout right after a validation that drew it leaves it out,
  // and put back by the validation of the very next layout, which shows it
  // again in place. Any other layout or validation in between, or a change
  // of units, drops them: the example is then drawn afresh.
  enum class Step { None, Drawn, LeftOut, LeftOutValidated, ShownAgain };
  // What the kept pixels were drawn from.
  struct KeptFor {
    const PVToolContext* context = nullptr;
    std::uint64_t contextChanges = 0;
    double lineWidth = 0;
    const void* drawer = nullptr;
  };
  void keepExample(platform::gui::View& superview);
  bool keptPixelsStillShowTheExample() const;
  void dropKeptExample();

  QPointer<PVDisplayExampleView> displayExampleView_;
  const void* drawer_ = nullptr;
  LineWidth lineWidth_ = LineWidth::Context;
  std::optional<Drawn> drawn_;
  Step step_ = Step::None;
  KeptFor keptFor_;
  platform::ObserverToken unitsChanged_;
  QPointer<platform::gui::View> displayExampleContainingView_;
  QPointer<QAbstractButton> showExampleButton_;
};
