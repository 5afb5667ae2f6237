#include "platform/gui/windows/PVClickDismissBorderlessWindow.h"

#include "platform/gui/windows/Cursor.h"

#include <QWidget>

namespace platform::gui {

PVClickDismissBorderlessWindow::PVClickDismissBorderlessWindow(const Rect& contentRect)
    : PVBorderlessKeyWindow(contentRect)
{
  if (QWidget* s = surface()) {
    s->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // New flags take the native window away: made again, as the window's
    // own was, so that input sent before it shows reaches it.
    s->winId();
  }
  setHidesOnDeactivate(true);
}

void PVClickDismissBorderlessWindow::mouseDown(Event&)
{
  orderOut();
}

void PVClickDismissBorderlessWindow::sendEvent(Event& e)
{
  if (e.isMouseDown() && acceptsInput())
    mouseDown(e);
  else
    PVBorderlessKeyWindow::sendEvent(e);
}

void PVClickDismissBorderlessWindow::keyDown(Event& e)
{
  if (e.charactersIgnoringModifiers == std::string(1, char(EscapeCharacter)))
    orderOut();
  else
    PVBorderlessKeyWindow::keyDown(e);
}

void PVClickDismissBorderlessWindow::mouseEntered(Event&)
{
  makeKeyWindow();
  Cursor::arrowCursor().set();
}

}  // namespace platform::gui
