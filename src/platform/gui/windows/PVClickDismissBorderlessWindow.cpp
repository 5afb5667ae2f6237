#include "platform/gui/windows/PVClickDismissBorderlessWindow.h"

#include "platform/gui/windows/Cursor.h"

namespace platform::gui {

void PVClickDismissBorderlessWindow::mouseDown(Event&)
{
  orderOut();
}

void PVClickDismissBorderlessWindow::mouseEntered(Event&)
{
  makeKeyWindow();
  Cursor::arrowCursor().set();
}

}  // namespace platform::gui
