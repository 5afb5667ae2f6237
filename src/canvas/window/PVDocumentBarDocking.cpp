/*
 * Moves the application's palette bars in and out of one document window as that window's
 * notifications arrive. Becoming main docks them at once or sets a pending flag, which a later
 * mouse-up or move settles; miniaturizing and closing undock them. Where they go depends on the
 * shared count of visible documents, so the handlers lower that count before they undock.
 */
#include "canvas/window/PVDocumentBarDocking.h"

#include "canvas/window/PVDockingHost.h"
#include "canvas/window/PVDocumentWindow.h"
#include "canvas/window/PVWindowDelegate.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/system/UserDefaults.h"

#include <algorithm>

namespace {

// Where the bars of the last closed document wait, side by side.
constexpr platform::Point kFirstWaitingPlace{300, 300};
constexpr double kWaitingPlaceStep = 150;
constexpr double kWaitingPlaceGap = 10;

}  // namespace

PVDocumentBarDocking::PVDocumentBarDocking(PVDocumentWindow& window, PVWindowDelegate& delegate)
    : window_(window), delegate_(delegate)
{
  observe(platform::gui::kWindowDidBecomeMainNotification, &PVDocumentBarDocking::windowBecameMain);
  observe(kPVDocumentWindowCompletedMouseUp, &PVDocumentBarDocking::checkForDelayedToolbarDocking);
  observe(platform::gui::kWindowDidMoveNotification, &PVDocumentBarDocking::windowDidMove);
  observe(platform::gui::kWindowWillCloseNotification, &PVDocumentBarDocking::windowWillClose);
  observe(platform::gui::kWindowDidMiniaturizeNotification, &PVDocumentBarDocking::windowWillMiniaturize);
  observe(platform::gui::kWindowDidDeminiaturizeNotification, &PVDocumentBarDocking::windowDidDeminiaturize);
}

PVDocumentBarDocking::~PVDocumentBarDocking() = default;

void PVDocumentBarDocking::observe(const char* name, void (PVDocumentBarDocking::*handler)())
{
  // Observes this window only. The cast gives the same base-class pointer that the document window
  // posts as its object.
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      name, static_cast<const platform::gui::Window*>(&window_),
      [this, handler](const platform::Notification&) { (this->*handler)(); }));
}

void PVDocumentBarDocking::postNeedsLayout(const void* window)
{
  platform::NotificationCenter::defaultCenter().post(kPVWindowNeedsLayout, window);
}

void PVDocumentBarDocking::dockToolBars()
{
  platform::gui::Window* here = &window_;
  platform::gui::Window* leftWindow = nullptr;
  bool dockedHere = false;
  for (PVDockableBar* bar : dockableToolBars()) {
    // A bar that is hidden or should float still takes this window as its mother window, but is
    // not docked.
    if (!bar->shouldDock() || !bar->isVisible()) {
      bar->setMotherWindow(here);
      continue;
    }
    if (bar->motherWindow() != here) {
      if (bar->motherWindow() && bar->isDocked()) {
        leftWindow = bar->motherWindow();
        // The bar leaves its old window before its mother window is replaced, and the old window
        // is remembered so that it can be told to lay out again.
        bar->undockWhere(PVDockableBar::UndockPlace::OffScreen, {});
      }
      bar->setMotherWindow(here);
      // dock() stands first so that it runs for each bar even once dockedHere is true.
      dockedHere = bar->dock() || dockedHere;
    } else if (!bar->isDocked()) {
      dockedHere = bar->dock() || dockedHere;
    }
  }
  if (leftWindow)
    postNeedsLayout(static_cast<const platform::gui::Window*>(leftWindow));
  if (dockedHere || hadDockedToolbarsWhenMiniaturized_)
    postNeedsLayout(static_cast<const platform::gui::Window*>(here));
}

bool PVDocumentBarDocking::mainWindowUndockToolbars()
{
  if (delegate_.dockedWindows().empty())
    return false;
  // Both handlers that call this have already lowered the count, so 0 means no other document is
  // visible.
  const bool lastDocument = PVSettingsHub::shared().numVisibleDocuments() <= 0;
  // Starting at x 300, a bar whose frame ends at 380 puts the next at 450; one ending at 500 puts
  // it at 510.
  platform::Point place = kFirstWaitingPlace;
  for (PVDockableBar* bar : dockableToolBars()) {
    const auto& docked = delegate_.dockedWindows();
    if (std::find(docked.begin(), docked.end(), bar) != docked.end()) {
      if (lastDocument) {
        bar->undockWhere(PVDockableBar::UndockPlace::AtPoint, place);
        // The next bar starts 150 points on, or past this one when it is
        // wider, so that neither covers the other.
        place.x = std::max(place.x + kWaitingPlaceStep, bar->barWindow().frame().maxX() + kWaitingPlaceGap);
      } else {
        bar->undockWhere(PVDockableBar::UndockPlace::OffScreen, {});
      }
      // The window went, not the user's wish: a bar that was docked still
      // wants to dock, into the next document window and after a relaunch.
      bar->setShouldDockDefault(true);
    }
    // Cleared for bars that were not docked here as well.
    bar->setMotherWindow(nullptr);
  }
  if (lastDocument)
    platform::UserDefaults::standardUserDefaults().synchronize();
  return true;
}

void PVDocumentBarDocking::windowBecameMain()
{
  // A click in the title area may start a drag of the window: the bars
  // wait for its end.
  if (window_.betweenWindowStripeMouseDownandUp())
    needsDelayedToolbarDocking_ = true;
  else
    dockToolBars();
}

void PVDocumentBarDocking::checkForDelayedToolbarDocking()
{
  // After a drag the flag stays set, which leaves the docking to windowDidMove.
  if (!needsDelayedToolbarDocking_ || window_.windowStripeDragOccurred())
    return;
  needsDelayedToolbarDocking_ = false;
  dockToolBars();
}

void PVDocumentBarDocking::windowDidMove()
{
  if (!needsDelayedToolbarDocking_)
    return;
  needsDelayedToolbarDocking_ = false;
  dockToolBars();
}

void PVDocumentBarDocking::windowWillMiniaturize()
{
  PVSettingsHub::shared().decrementNumVisibleDocuments();
  // Remembered so that the next dockToolBars asks for a layout even if no bar docks.
  hadDockedToolbarsWhenMiniaturized_ = mainWindowUndockToolbars();
  // Left set, it would make the next windowBecameMain put off the docking.
  window_.clearBetweenWindowStripeMouseDownandUp();
}

void PVDocumentBarDocking::windowDidDeminiaturize()
{
  PVSettingsHub::shared().incrementNumVisibleDocuments();
}

void PVDocumentBarDocking::windowWillClose()
{
  // A repeated close must not lower the count twice.
  if (closed_)
    return;
  closed_ = true;
  PVSettingsHub::shared().decrementNumVisibleDocuments();
  if (willClose_)
    willClose_();
  mainWindowUndockToolbars();
}
