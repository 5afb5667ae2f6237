#include "platform/gui/windows/BorderlessKeyWindow.h"

#include "platform/runtime/RunLoop.h"

#include <QCoreApplication>
#include <QWidget>

namespace platform::gui {

BorderlessKeyWindow::BorderlessKeyWindow(const Rect& contentRect) : Window(contentRect, WindowKind::Borderless)
{
  if (QWidget* s = surface())
    s->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void BorderlessKeyWindow::orderFrontAndShow()
{
  makeKeyAndOrderFront();
  RunLoopHold hold;
  // User input waits (a click now would land in the middle of the work),
  // and so do timers, ours among them.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
  displayIfNeeded();
  flushWindow();
}

}  // namespace platform::gui
