#include "platform/gui/windows/PVClickDismissBorderlessWindow.h"

#include "platform/gui/windows/Cursor.h"

namespace platform::gui {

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
