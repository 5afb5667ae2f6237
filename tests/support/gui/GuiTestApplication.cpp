#include "support/gui/GuiTestApplication.h"

#include "platform/gui/Application.h"
#include "platform/text/GuiApplication.h"

#include <QApplication>

namespace pellmark::testing {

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
  static platform::gui::Application* app = new platform::gui::Application(*qt);
  return *app;
}

}  // namespace pellmark::testing
