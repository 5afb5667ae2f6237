/*
 * Moves a palette bar between floating and docked through one press, drag and release. The press
 * records a rounded screen point, each drag step shifts the frame by the distance from the last
 * point, and the release picks a side and docks. The mother window's delegate takes the bar in or
 * lets it go, while the owning controller swaps layouts and stores the choice. setMotherWindow()
 * has to come before dock(), which fails without a docking host.
 */
#include "app/palettes/bars/PVDockableBorderlessKeyWindow.h"

#include "app/palettes/bars/PVPaletteBarController.h"
#include "platform/gui/windows/DisplayScreen.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves go up on both sides of zero, 2.5 to 3 and -2.5 to -2, so rounding keeps its direction
// across negative coordinates.
double wholePoints(double v)
{
  return std::floor(v + 0.5);
}

}  // namespace

PVDockableBorderlessKeyWindow::PVDockableBorderlessKeyWindow(const platform::Rect& contentRect)
    : PVBorderlessKeyWindow(contentRect)
{
}

double PVDockableBorderlessKeyWindow::minimumDockedWidth() const
{
  return owner_ ? owner_->minimumDockedWidth() : 0;
}

void PVDockableBorderlessKeyWindow::setMotherWindow(platform::gui::Window* window)
{
  motherWindow_ = window;
  // A delegate that hosts no bars gives null here; dock() and inDockingRegion() then return false.
  motherWindowDelegate_ = window ? dynamic_cast<PVDockingHost*>(window->delegate()) : nullptr;
}

void PVDockableBorderlessKeyWindow::setShouldDockDefault(bool flag)
{
  if (owner_)
    owner_->setShouldDockDefault(flag);
}

void PVDockableBorderlessKeyWindow::setFloatingLevel(bool floating)
{
  floating_ = floating;
}

bool PVDockableBorderlessKeyWindow::dock()
{
  if (isDocked_)
    return true;
  if (!motherWindowDelegate_ || !motherWindowDelegate_->dockingAllowed())
    return false;
  // The owner changes to the docked layout before the host is asked, so a refusal has to be undone
  // through windowDidUndock().
  if (owner_)
    owner_->windowWillDock();
  setFloatingLevel(false);
  if (!motherWindowDelegate_->dockWindow(*this)) {
    // The host refused after all: the bar stays a floating one.
    if (owner_)
      owner_->windowDidUndock();
    setFloatingLevel(true);
    return false;
  }
  isDocked_ = true;
  setHidesOnDeactivate(false);
  return true;
}

void PVDockableBorderlessKeyWindow::undockWhere(UndockPlace where, platform::Point at)
{
  if (!isDocked_)
    return;
  if (motherWindowDelegate_)
    motherWindowDelegate_->undockWindow(*this);
  isDocked_ = false;
  switch (where) {
  // windowDidUndock() is not called here, so the stored choice still says docked until mouseUp()
  // finds the bar dropped outside the row.
  case UndockPlace::TrimmedInPlace:
    // The docked layout stays until the drag leaves the row.
    if (owner_)
      owner_->trimDockedToNaturalWidth();
    break;
  case UndockPlace::OffScreen:
    if (owner_) {
      owner_->windowDidUndock();
      owner_->switchToUndockedView({}, true);
    }
    setFrameOrigin({-2 * frame().width(), -2 * frame().height()});
    break;
  case UndockPlace::AtPoint:
    if (owner_) {
      owner_->windowDidUndock();
      owner_->switchToUndockedView(at, false);
    }
    // switchToUndockedView() has centred the bar on the point; this puts its origin there instead.
    setFrameOrigin(at);
    break;
  }
  setHidesOnDeactivate(true);
  setFloatingLevel(true);
}

bool PVDockableBorderlessKeyWindow::inDockingRegion() const
{
  if (!motherWindow_ || !motherWindowDelegate_)
    return false;
  const platform::Rect f = frame();
  const platform::Rect m = motherWindow_->frame();
  const platform::Point p = motherWindowDelegate_->currentDockingPosition();
  // With the mother's bottom at 100 and a docking position of 500 the row's top is 632, so a bar
  // top from 596 to 668 is in reach. Sideways, a gap of less than 5 points still counts.
  return std::abs(p.y + m.minY() + kRowHeight - f.maxY()) <= kDockingReach && f.maxX() + 5 > m.minX() &&
         f.minX() - 5 < m.maxX();
}

platform::Point PVDockableBorderlessKeyWindow::screenLocation(const platform::gui::Event& e) const
{
  const platform::gui::Window* from = e.window ? e.window : this;
  return from->convertBaseToScreen(e.location);
}

void PVDockableBorderlessKeyWindow::mouseDown(platform::gui::Event& e)
{
  makeFirstResponder(this);
  // Docked, the bar is part of the document window, which keeps the keys.
  if (!isDocked_)
    makeKeyWindow();
  const platform::Point m = screenLocation(e);
  lastDragPoint_ = {wholePoints(m.x), wholePoints(m.y)};
  dragOccurred_ = false;
  undockingOccurred_ = false;
  dragAllowed_ = true;
  mouseDownOccurred_ = true;
}

void PVDockableBorderlessKeyWindow::mouseDragged(platform::gui::Event& e)
{
  if (!dragAllowed_)
    return;
  setFloatingLevel(true);
  const auto screen = platform::gui::DisplayScreen::mainScreen();
  const platform::Rect v = screen ? screen->visibleFrame() : platform::Rect();
  const platform::Rect f = frame();
  platform::Point m = screenLocation(e);
  m = {wholePoints(m.x), wholePoints(m.y)};
  if (screen)
    m.y = std::min(m.y, v.maxY());
  // The frame is read anew at each step, so a layout switch that recentred the bar does not upset
  // the next one. A pointer going from 100 to 112 takes a left edge of 40 to 52.
  const double x = m.x - lastDragPoint_.x + f.minX();
  double y = m.y - lastDragPoint_.y + f.minY();
  // The top edge stays within the visible frame.
  if (screen)
    y = std::min(y, v.maxY() - f.height());
  setFrameOrigin({x, y});
  lastDragPoint_ = m;

  if (isDocked_) {
    undockWhere(UndockPlace::TrimmedInPlace, {});
    // Otherwise orderFront() would dock the bar again in the middle of the drag.
    shouldDock_ = false;
    undockingOccurred_ = true;
  } else if (owner_) {
    // Hovering over the docking row shows the docked layout.
    const bool inRegion = inDockingRegion();
    if (inRegion && !owner_->usingDockedView())
      owner_->switchToDockedView(m, false);
    else if (!inRegion && owner_->usingDockedView())
      owner_->switchToUndockedView(m, false);
  }
  dragOccurred_ = true;
}

void PVDockableBorderlessKeyWindow::mouseUp(platform::gui::Event& e)
{
  if (!mouseDownOccurred_)
    return;
  dragAllowed_ = false;
  mouseDownOccurred_ = false;
  if (!motherWindow_ || !dragOccurred_)
    return;
  const bool inRegion = inDockingRegion();
  if (!inRegion && !undockingOccurred_)
    return;
  if (inRegion) {
    PVDockableBar* first = motherWindowDelegate_ ? motherWindowDelegate_->firstDockedWindow() : nullptr;
    if (!first) {
      setDockingSidePreference(0);
    } else {
      // With a first bar 300 wide and this one 400, a drop at x 250 puts this one first in a
      // window 800 wide, but second in one 650 wide.
      const double x = motherWindow_->convertScreenToBase(screenLocation(e)).x;
      const double firstWidth = first->minimumDockedWidth();
      // Dropped in front of the first bar, with room for both: this one
      // goes first.
      if (firstWidth > x && motherWindow_->frame().width() >= firstWidth + minimumDockedWidth()) {
        setDockingSidePreference(0);
        first->setDockingSidePreference(1);
      } else {
        setDockingSidePreference(1);
      }
    }
    // The side is settled before this call, because docking makes the owner store it along with
    // the choice.
    if (dock())
      shouldDock_ = true;
  } else if (owner_) {
    owner_->windowDidUndock();
  }
  platform::NotificationCenter::defaultCenter().post(kPVWindowNeedsLayout, motherWindow_);
}
