#pragma once
// One QApplication and one platform Application for a whole test program
// (Qt allows a single application per process); made on first use.

namespace platform::gui {
class Application;
}

namespace pellmark::testing {

platform::gui::Application& guiTestApplication();

}  // namespace pellmark::testing
