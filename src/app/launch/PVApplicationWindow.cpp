#include "app/launch/PVApplicationWindow.h"

#include "platform/gui/windows/WindowMenuBar.h"
#include "platform/runtime/RunLoop.h"

#include <QMenuBar>

namespace {

constexpr double kWidth = 420;

}  // namespace

PVApplicationWindow::PVApplicationWindow(platform::gui::Menu& mainMenu, std::function<bool()> hasDocumentWindow,
                                         std::function<void()> quit)
    : hasDocumentWindow_(std::move(hasDocumentWindow)), quit_(std::move(quit))
{
  window_ = std::make_unique<platform::gui::Window>(platform::Rect(0, 0, kWidth, 30),
                                                    platform::gui::WindowKind::Document);
  window_->setTitle("Pellmark");
  window_->setDelegate(this);
  if (QMenuBar* bar = platform::gui::WindowMenuBar::attach(*window_, mainMenu))
    window_->setContentSize(platform::Size{kWidth, static_cast<double>(bar->sizeHint().height())});
  window_->center();
  // Document windows come and go on their own; the check waits until the
  // event that showed or closed one has ended.
  auto later = [this](const platform::Notification& n) {
    if (n.object == window_.get() || updateScheduled_)
      return;
    updateScheduled_ = true;
    platform::RunLoop::main().performAfterDelay(this, "update", 0, [this] {
      updateScheduled_ = false;
      update();
    });
  };
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(platform::gui::kWindowWillCloseNotification, nullptr, later));
  observers_.push_back(center.addObserver(platform::gui::kWindowDidBecomeVisibleNotification, nullptr, later));
}

PVApplicationWindow::~PVApplicationWindow()
{
  platform::RunLoop::main().cancelAllPerformRequests(this);
  observers_.clear();
  window_->setDelegate(nullptr);
}

void PVApplicationWindow::update()
{
  const bool documentShown = hasDocumentWindow_ && hasDocumentWindow_();
  if (documentShown && window_->isVisible())
    window_->orderOut();
  else if (!documentShown && !window_->isVisible()) {
    // Placed at launch, before the window manager had framed any window,
    // the frame asked for then is that of the bar alone; taken again once
    // framed, it would leave the bar no room. Sized by the bar as it shows.
    if (const int bar = platform::gui::WindowMenuBar::height(*window_); bar > 0)
      window_->setContentSize(platform::Size{kWidth, static_cast<double>(bar)});
    window_->makeKeyAndOrderFront();
  }
}

bool PVApplicationWindow::windowShouldClose(platform::gui::Window&)
{
  if (quit_)
    quit_();
  return false;
}
