/*
 * Takes over as the mother window's delegate and keeps a list of bars laid out in rows from the
 * top of its content area. Docking and undocking only change the list; layoutDockedWindows gives
 * the bars their frames and works out the height they take. Notifications about sheets switch the
 * bars' mouse input off and on, and docking is refused in between. The bars are held by address,
 * so each must be undocked before it is destroyed.
 */
#include "canvas/PVWindowDelegate.h"

#include <QWidget>

#include <algorithm>

namespace {

// Registration and the later comparison with a notification's object both use this address, taken
// from a Window reference, so the two agree.
const void* identity(const platform::gui::Window& window)
{
  return &window;
}

}  // namespace

PVWindowDelegate::PVWindowDelegate(platform::gui::Window& motherWindow)
    : motherWindow_(motherWindow), previousDelegate_(motherWindow.delegate())
{
  motherWindow_.setDelegate(this);
  dockedWindows_.reserve(2);
  currentDockingPosition_ = firstRowPosition();
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(platform::gui::kWindowWillBeginSheetNotification, identity(motherWindow_),
                                          [this](const platform::Notification&) { windowWillBeginSheet(); }));
  observers_.push_back(center.addObserver(platform::gui::kWindowDidEndSheetNotification, identity(motherWindow_),
                                          [this](const platform::Notification&) { windowDidEndSheet(); }));
  // No window is named here because the sheet is not known yet; the handler picks it out.
  observers_.push_back(center.addObserver(platform::gui::kWindowDidBecomeVisibleNotification, nullptr,
                                          [this](const platform::Notification& note) { putDockedBelowSheet(note); }));
}

PVWindowDelegate::~PVWindowDelegate()
{
  // The callbacks capture this, so they go first. The earlier delegate is put back only if no
  // other has since replaced this one.
  observers_.clear();
  if (motherWindow_.delegate() == this)
    motherWindow_.setDelegate(previousDelegate_);
}

bool PVWindowDelegate::windowShouldClose(platform::gui::Window& window)
{
  return previousDelegate_ ? previousDelegate_->windowShouldClose(window) : WindowDelegate::windowShouldClose(window);
}

platform::Point PVWindowDelegate::firstRowPosition() const
{
  return {0, motherWindow_.contentHeight() - kRowHeight};
}

bool PVWindowDelegate::dockWindow(PVDockableBar& bar)
{
  if (hasSheet_)
    return false;
  if (std::find(dockedWindows_.begin(), dockedWindows_.end(), &bar) == dockedWindows_.end())
    dockedWindows_.push_back(&bar);
  bar.barWindow().orderFront();
  return true;
}

void PVWindowDelegate::undockWindow(PVDockableBar& bar)
{
  // During a sheet the bar has its mouse input off, and once off the list windowDidEndSheet would
  // no longer reach it, so it is restored here.
  std::erase(dockedWindows_, &bar);
  setBarTakesMouse(bar, true);
}

PVDockableBar* PVWindowDelegate::firstDockedWindow() const
{
  return dockedWindows_.empty() ? nullptr : dockedWindows_.front();
}

void PVWindowDelegate::layoutDockedWindows()
{
  // A bar that prefers the second place goes there when it shares the
  // window with one other bar; with more, their docking order stands.
  if (dockedWindows_.size() == 2 && dockedWindows_[0]->dockingSidePreference() == 1 &&
      dockedWindows_[1]->dockingSidePreference() == 0)
    std::swap(dockedWindows_[0], dockedWindows_[1]);

  const double width = motherWindow_.contentSize().width;
  currentDockingPosition_ = firstRowPosition();
  int rows = 0;
  PVDockableBar* previous = nullptr;
  for (PVDockableBar* bar : dockedWindows_) {
    const double minimum = bar->minimumDockedWidth();
    // With a width of 500 and three bars of minimum 200, the third finds only 100 left: the second
    // grows to 300, and the third starts a new row and ends up 500 wide.
    if (minimum > width - currentDockingPosition_.x) {
      // The previous bar ends its row; there is none when even the first
      // bar is wider than the window, and then the first row stays empty.
      if (previous)
        widenToRowEnd(*previous, width);
      currentDockingPosition_ = {0, currentDockingPosition_.y - kRowHeight};
      ++rows;
    }
    const platform::Point origin = motherWindow_.convertBaseToScreen(currentDockingPosition_);
    bar->barWindow().setFrame(platform::Rect(origin.x, origin.y, minimum, bar->barWindow().frame().height()), true);
    currentDockingPosition_.x += minimum;
    previous = bar;
  }
  if (previous)
    widenToRowEnd(*previous, width);
  dockedBarsHeight_ = dockedWindows_.empty() ? 0 : kRowHeight * rows + kRowHeight;
}

void PVWindowDelegate::widenToRowEnd(PVDockableBar& bar, double windowWidth) const
{
  // Relies on currentDockingPosition_.x lying just past this bar, so it must run before the
  // position moves to the next row. A bar of minimum 600 in a window of 500 gets 600 + 500 - 600 =
  // 500.
  platform::Rect frame = bar.barWindow().frame();
  frame.size.width = bar.minimumDockedWidth() + windowWidth - currentDockingPosition_.x;
  bar.barWindow().setFrame(frame, true);
}

void PVWindowDelegate::windowWillBeginSheet()
{
  hasSheet_ = true;
  for (PVDockableBar* bar : dockedWindows_)
    setBarTakesMouse(*bar, false);
}

void PVWindowDelegate::windowDidEndSheet()
{
  hasSheet_ = false;
  for (PVDockableBar* bar : dockedWindows_)
    setBarTakesMouse(*bar, true);
}

void PVWindowDelegate::putDockedBelowSheet(const platform::Notification& note)
{
  // The sheet lies above the document window; the bars go under it again,
  // so that it covers them.
  platform::gui::Window* sheet = motherWindow_.attachedSheet();
  if (!sheet || note.object != identity(*sheet) || !motherWindow_.isMainWindow())
    return;
  for (PVDockableBar* bar : dockedWindows_)
    if (QWidget* surface = bar->barWindow().surface())
      surface->stackUnder(sheet->surface());
}

void PVWindowDelegate::setBarTakesMouse(PVDockableBar& bar, bool takesMouse)
{
  if (QWidget* surface = bar.barWindow().surface())
    surface->setAttribute(Qt::WA_TransparentForMouseEvents, !takesMouse);
}
