#pragma once
// How tests answer alerts and panels. With a handler installed, every alert
// and panel calls it once it is up (from inside its own loop when modal),
// with the dialog and the texts it shows; the handler presses keys, clicks
// buttons or fills in names as a person would. Without one, dialogs wait for
// the person.

#include <functional>
#include <string>
#include <vector>

class QDialog;

namespace platform::gui {

class DialogAnswerer {
public:
  // Alerts: message, informative text, then the button titles in order.
  // Panels: title, prompt.
  using Handler = std::function<void(QDialog& dialog, const std::vector<std::string>& texts)>;

  static void setHandler(Handler handler);
  static bool hasHandler();
  // Called by a dialog just before it starts waiting for its answer.
  static void dialogWillWait(QDialog& dialog, std::vector<std::string> texts);
};

}  // namespace platform::gui
