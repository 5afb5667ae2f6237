#pragma once
// The pop-up menu a window opened (a context menu), chosen from or
// dismissed with the keyboard, as a user does.

#include <QString>

class QMenu;

namespace pellmark::testing {

// The pop-up menu open now, if any.
QMenu* openPopUpMenu();
// Chooses the enabled item titled `title` (without its mnemonic or key) of
// the open pop-up menu; false without one.
bool chooseInOpenMenu(const QString& title);
// Closes the open pop-up menu with Escape, choosing nothing.
void dismissOpenMenu();

}  // namespace pellmark::testing
