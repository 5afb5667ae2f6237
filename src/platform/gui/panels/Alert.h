#pragma once
// A message with buttons, shown application-modal or as a sheet over one
// window. Buttons answer 1000, 1001, 1002… in the order they were added
// (with none added, one "OK"); Return picks the first, Escape the one titled
// "Cancel".

#include <functional>
#include <string>
#include <vector>

namespace platform::gui {

class Window;

inline constexpr int kAlertFirstButtonReturn = 1000;

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

class Alert {
public:
  using Completion = std::function<void(int code)>;

  void setMessageText(const std::string& text) { message_ = text; }
  const std::string& messageText() const { return message_; }
  void setInformativeText(const std::string& text) { informative_ = text; }
  const std::string& informativeText() const { return informative_; }
  void setAlertStyle(AlertStyle style) { style_ = style; }
  AlertStyle alertStyle() const { return style_; }
  void addButtonWithTitle(const std::string& title) { buttons_.push_back(title); }
  // The titles in order, "OK" when none was added.
  std::vector<std::string> buttonTitles() const;

  // Blocks every window until answered.
  int runModal();
  // Blocks `window` only; `completion` gets the answer. The alert may be
  // destroyed once this returns.
  void beginSheetModalForWindow(Window& window, Completion completion);

  // Tells the user that the file at `path` gave no picture (unreadable,
  // damaged or of a format no reader knows): critical, titled with the
  // file's name, shown modally.
  static void cannotImportFileWarning(const std::string& path);
  // Tells the user that the file at `path` gave a picture only by a guess
  // (colours or transparency its damage left unsure): a warning, titled
  // with the file's name, listing `notes`, shown modally. The picture is
  // imported all the same.
  static void damagedImportFileWarning(const std::string& path, const std::vector<std::string>& notes);

private:
  std::string message_;
  std::string informative_;
  AlertStyle style_ = AlertStyle::Warning;
  std::vector<std::string> buttons_;
};

// `format` (already localized) with its "%@" replaced by `name`; the name is
// never read as a format, so a name holding "%@" shows as it is.
std::string withName(const std::string& format, const std::string& name);

}  // namespace platform::gui
