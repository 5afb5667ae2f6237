/*
 * Shows a progress view in a borderless window and switches it between a stepped bar and an
 * animated one. A begin call sets the mode and labels and brings the window to the front; steps
 * then advance the bar until endProgressPanel() hides it. The mode flag decides which of the later
 * calls take effect. The same panel can begin again after it has ended.
 */
#include "canvas/window/PVProgressPanel.h"

#include "canvas/window/PVProgressAccessoryView.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/windows/PVBorderlessKeyWindow.h"
#include "platform/gui/controls/widgets/ProgressIndicator.h"
#include "platform/gui/windows/View.h"
#include "platform/runtime/RunLoop.h"

#include <QCoreApplication>

#include <QWidget>

#include <cmath>

PVProgressPanel::PVProgressPanel() : progressView_(std::make_unique<PVProgressAccessoryView>())
{
  QWidget* view = progressView_->getView();
  // Without a view window_ stays null, which the methods that show, move or hide the panel test
  // for. progressView_ exists regardless, so the other calls need no such test.
  if (!view)
    return;
  const platform::Rect bounds(0, 0, view->width(), view->height());
  window_ = std::make_unique<platform::gui::PVBorderlessKeyWindow>(bounds);
  // Above the document windows, as modal panels are.
  if (QWidget* surface = window_->surface())
    surface->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* content = new platform::gui::View(bounds);
  progressView_->releaseTopLevelObject(view);
  view->setParent(content);
  view->move(0, 0);
  // Qt hides a widget when its parent changes, so it must be shown again.
  view->show();
  window_->setContentView(content);
}

PVProgressPanel::~PVProgressPanel()
{
  // The view is still alive here, because members are destroyed only after this body.
  if (auto* bar = progressView_->progressIndicator())
    bar->stopAnimation();
}

void PVProgressPanel::setLabels(const std::string& label1, const std::string& label2)
{
  progressView_->setLabelText1(label1);
  progressView_->setLabelText2(label2);
}

void PVProgressPanel::beginProgressPanelWithIncrement(double step, const std::string& label1, const std::string& label2)
{
  isIndeterminate_ = false;
  if (auto* bar = progressView_->progressIndicator()) {
    // The previous use may have been indeterminate and left the bar animating.
    bar->stopAnimation();
    bar->setIndeterminate(false);
  }
  progressView_->clearAndSetIncrementSize(step);
  setLabels(label1, label2);
  orderFront();
}

void PVProgressPanel::beginIndeterminateProgressPanel(const std::string& label1, const std::string& label2)
{
  isIndeterminate_ = true;
  if (auto* bar = progressView_->progressIndicator())
    bar->setIndeterminate(true);
  setLabels(label1, label2);
  orderFront();
  if (auto* bar = progressView_->progressIndicator())
    bar->startAnimation();
}

void PVProgressPanel::resetProgressPanelWithIncrement(double step)
{
  // Resets and steps do nothing in indeterminate mode, so callers may send them without knowing
  // the mode.
  if (!isIndeterminate_)
    progressView_->clearAndSetIncrementSize(step);
}

void PVProgressPanel::incrementProgressPanel()
{
  if (!isIndeterminate_)
    progressView_->increment();
}

void PVProgressPanel::endProgressPanel()
{
  // The flag keeps its value after the end; only the next begin call changes it.
  if (isIndeterminate_)
    if (auto* bar = progressView_->progressIndicator())
      bar->stopAnimation();
  if (window_)
    window_->orderOut();
}

void PVProgressPanel::orderFront()
{
  if (!window_)
    return;
  if (const auto screen = platform::gui::DisplayScreen::mainScreen()) {
    const platform::Rect visible = screen->visibleFrame();
    const platform::Rect f = window_->frame();
    // Centres the window first, so repeated calls do not add up the downward shift below. With a
    // visible frame of 1440 by 900 at the origin and a panel of 300 by 100, this gives (570, 400),
    // and the shift then gives (570, 250).
    window_->setFrameOrigin({std::round(visible.midX() - f.width() / 2), std::round(visible.midY() - f.height() / 2)});
  }
  moveProgressPanelDown();
  window_->orderFront();
}

void PVProgressPanel::keepPaintingWhileWaiting()
{
  // A hidden panel returns before any events are processed.
  if (!window_ || !window_->isVisible())
    return;
  window_->displayIfNeeded();
  // repaint() draws immediately, where update() would wait for the event loop.
  window_->surface()->repaint();
  const platform::RunLoopHold hold;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

void PVProgressPanel::moveProgressPanelDown()
{
  if (!window_)
    return;
  const platform::Rect f = window_->frame();
  // Relative to the current frame, with y pointing up: each direct call lowers the window by
  // another 150.
  window_->setFrameOrigin({f.minX(), f.minY() - kDistanceBelowCentre});
}
