#include "canvas/window/PVWindowDelegate.h"

#include "platform/gui/windows/View.h"

#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

const void* identity(const platform::gui::Window& window)
{
  return &window;
}

// Where the bar lies in its row, in window coordinates.
platform::Rect rowFrame(PVDockableBar& bar, const platform::gui::Window& host)
{
  platform::gui::Window& barWindow = bar.barWindow();
  if (platform::gui::View* content = barWindow.contentView(); content && barWindow.contentViewIsLent())
    return content->frame();
  const platform::Rect f = barWindow.frame();
  return platform::Rect(host.convertScreenToBase(f.origin), f.size);
}

}  // namespace

PVWindowDelegate::PVWindowDelegate(platform::gui::Window& motherWindow)
    : motherWindow_(motherWindow), previousDelegate_(motherWindow.delegate())
{
  motherWindow_.setDelegate(this);
  dockedWindows_.reserve(2);
  currentDockingPosition_ = firstRowPosition();
  auto& center = platform::NotificationCenter::defaultCenter();
  const void* mother = identity(motherWindow_);
  observers_.push_back(center.addObserver(platform::gui::kWindowWillBeginSheetNotification, mother,
                                          [this](const platform::Notification&) { windowWillBeginSheet(); }));
  observers_.push_back(center.addObserver(platform::gui::kWindowDidEndSheetNotification, mother,
                                          [this](const platform::Notification&) { windowDidEndSheet(); }));
  observers_.push_back(center.addObserver(platform::gui::kWindowDidMoveNotification, mother,
                                          [this](const platform::Notification&) { keepBarWindowsOverRows(); }));
}

PVWindowDelegate::~PVWindowDelegate()
{
  observers_.clear();
  releaseBars();
  // The window's views go with it; the bars' content must not.
  for (PVDockableBar* bar : std::exchange(dockedWindows_, {}))
    returnContent(*bar);
  if (motherWindow_.delegate() == this)
    motherWindow_.setDelegate(previousDelegate_);
}

void PVWindowDelegate::releaseBars()
{
  // A window can lose its delegate without closing first (its document
  // goes away): the bars it hosts would keep pointing at both and dock
  // through them at the next change of main window.
  for (PVDockableBar* bar : dockableToolBars()) {
    if (bar->motherWindow() != &motherWindow_)
      continue;
    if (bar->isDocked()) {
      bar->undockWhere(PVDockableBar::UndockPlace::OffScreen, {});
      // Undocking records that the bar no longer docks, as after a drag
      // out of the row; this one was let go, not dragged, and docks again
      // into the next window and at the next launch.
      bar->setShouldDockDefault(bar->shouldDock());
    }
    bar->setMotherWindow(nullptr);
  }
}

bool PVWindowDelegate::windowShouldClose(platform::gui::Window& window)
{
  return previousDelegate_ ? previousDelegate_->windowShouldClose(window) : WindowDelegate::windowShouldClose(window);
}

platform::Point PVWindowDelegate::firstRowPosition() const
{
  // Rows start under the window's menu bar.
  return {0, motherWindow_.contentLayoutRect().maxY() - kRowHeight};
}

bool PVWindowDelegate::dockWindow(PVDockableBar& bar)
{
  if (hasSheet_)
    return false;
  if (std::ranges::find(dockedWindows_, &bar) != dockedWindows_.end())
    return true;
  platform::gui::View* holder = motherWindow_.contentView();
  if (!holder)
    return false;
  dockedWindows_.push_back(&bar);
  platform::gui::Window& barWindow = bar.barWindow();
  const platform::Size size = barWindow.contentSize();
  barWindow.lendContentView(*holder);
  // Where the next layout starts, until it places the bar.
  placeBar(bar, platform::Rect(firstRowPosition(), size));
  // A bar dropped into its row had the keyboard; the window it is now part
  // of takes it.
  const bool hadKeys = barWindow.isVisible() && barWindow.isKeyWindow();
  barWindow.orderOut();
  if (hadKeys)
    motherWindow_.makeKeyWindow();
  return true;
}

void PVWindowDelegate::undockWindow(PVDockableBar& bar)
{
  const auto found = std::ranges::find(dockedWindows_, &bar);
  if (found == dockedWindows_.end())
    return;
  dockedWindows_.erase(found);
  returnContent(bar);
}

void PVWindowDelegate::returnContent(PVDockableBar& bar) const
{
  platform::gui::Window& barWindow = bar.barWindow();
  setBarTakesMouse(bar, true);
  platform::gui::View* content = barWindow.contentView();
  if (content && barWindow.contentViewIsLent() && content->window() == &motherWindow_) {
    const platform::Rect row = content->frame();
    barWindow.takeBackContentView();
    if (platform::gui::View* holder = motherWindow_.contentView())
      holder->setNeedsDisplayInRect(row);
  }
  barWindow.orderFront();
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
    if (minimum > width - currentDockingPosition_.x) {
      // The previous bar ends its row; there is none when even the first
      // bar is wider than the window, and then the first row stays empty.
      if (previous)
        widenToRowEnd(*previous, width);
      currentDockingPosition_ = {0, currentDockingPosition_.y - kRowHeight};
      ++rows;
    }
    placeBar(*bar, platform::Rect(currentDockingPosition_, {minimum, bar->barWindow().contentSize().height}));
    currentDockingPosition_.x += minimum;
    previous = bar;
  }
  if (previous)
    widenToRowEnd(*previous, width);
  dockedBarsHeight_ = dockedWindows_.empty() ? 0 : kRowHeight * rows + kRowHeight;
}

void PVWindowDelegate::placeBar(PVDockableBar& bar, const platform::Rect& frame) const
{
  platform::gui::Window& barWindow = bar.barWindow();
  if (platform::gui::View* content = barWindow.contentView(); content && barWindow.contentViewIsLent())
    content->setFrame(frame);
  barWindow.setFrame(platform::Rect(motherWindow_.convertBaseToScreen(frame.origin), frame.size), false);
}

void PVWindowDelegate::widenToRowEnd(PVDockableBar& bar, double windowWidth) const
{
  platform::Rect frame = rowFrame(bar, motherWindow_);
  frame.size.width = bar.minimumDockedWidth() + windowWidth - currentDockingPosition_.x;
  placeBar(bar, frame);
}

void PVWindowDelegate::keepBarWindowsOverRows() const
{
  for (PVDockableBar* bar : dockedWindows_)
    placeBar(*bar, rowFrame(*bar, motherWindow_));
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

void PVWindowDelegate::setBarTakesMouse(PVDockableBar& bar, bool takesMouse)
{
  // The content, in its row or in the bar's window: Qt's own controls in it
  // take their clicks before any window sees them.
  if (platform::gui::View* content = bar.barWindow().contentView())
    content->setAttribute(Qt::WA_TransparentForMouseEvents, !takesMouse);
}
