#include "support/gui/GuiTestApplication.h"

#include "platform/gui/windows/Application.h"
#include "platform/runtime/RunLoop.h"
#include "platform/text/GuiApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace pellmark::testing {
namespace {

// Cases share a process. A case that ends with a button pressed (a press
// whose release never came, as when a popup takes the grab) would leave the
// run loop holding idle notifications for every case after it; each case
// starts with the buttons up, as a new gesture does.
class ReleaseHeldButtons : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { platform::RunLoop::main().setMouseButtonDown(false); }
};

}  // namespace

platform::gui::Application& guiTestApplication()
{
  static int argc = 1;
  static char name[] = "pellmark-tests";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process: Qt must not be torn down while other
  // static objects still hold widgets.
  static QApplication* qt = [] {
    if (QApplication::instance())
      return static_cast<QApplication*>(QApplication::instance());
    platform::gui::Application::configureQtBeforeStart();
    return new QApplication(argc, argv);
  }();
  // Also brings in what the text layer needs of a GUI application (and the
  // sanitizer's allowance for fontconfig's own leaks).
  [[maybe_unused]] static bool fonts = platform::ensureGuiApplication();
  static platform::gui::Application* app = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseHeldButtons);
    return new platform::gui::Application(*qt);
  }();
  return *app;
}

}  // namespace pellmark::testing
