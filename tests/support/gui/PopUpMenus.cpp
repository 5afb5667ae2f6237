/*
 * Finds the active pop-up through Qt and drives it with key presses.
 */
#include "support/gui/PopUpMenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace pellmark::testing {

QMenu* openPopUpMenu()
{
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

bool chooseInOpenMenu(const QString& title)
{
  QMenu* menu = openPopUpMenu();
  if (!menu)
    return false;
  for (QAction* action : menu->actions()) {
    // Text after a tab is the shortcut, and & marks the mnemonic: "&Copy\tCtrl+C" is compared as
    // "Copy".
    QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    if (text != title || !action->isEnabled())
      continue;
    // Return triggers the active item, so it must be set first.
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
  }
  return false;
}

void dismissOpenMenu()
{
  if (QMenu* menu = openPopUpMenu())
    QTest::keyClick(menu, Qt::Key_Escape);
}

}  // namespace pellmark::testing
