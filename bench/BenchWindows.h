#pragma once
// What the window benchmarks share: one Qt application and platform
// application for the program (the offscreen platform unless told
// otherwise), and waiting until a window is really shown before measuring.

#include "platform/gui/windows/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

// Made on first use and kept for the life of the program.
inline platform::gui::Application& benchApplication()
{
  static platform::gui::Application* app = [] {
    static int argc = 1;
    static char name[] = "pellmark-bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::gui::Application::configureQtBeforeStart();
    auto* qt = new QApplication(argc, argv);
    return new platform::gui::Application(*qt);
  }();
  return *app;
}

// Waits at most five seconds for `surface` to be exposed.
inline void waitUntilExposed(QWidget& surface)
{
  QElapsedTimer waited;
  waited.start();
  while (!surface.windowHandle()->isExposed() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
