#pragma once
// The platform's print dialog, window-modal on a document window: the
// printer or a file, the copies and the pages.

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QPrintDialog;
class QPrinter;

namespace platform::gui {

class Window;

struct PrintChoice {
  // A PDF file instead of a printer.
  bool toFile = false;
  std::string filePath;
  std::string printerName;
  int copies = 1;
  // Counted from 1; 0 for "from the first" and "to the last".
  int fromPage = 0;
  int toPage = 0;
};

class PrintPanel {
public:
  using Completion = std::function<void(bool accepted, const PrintChoice& choice)>;

  PrintPanel();
  ~PrintPanel();
  PrintPanel(const PrintPanel&) = delete;
  PrintPanel& operator=(const PrintPanel&) = delete;

  // Shows the dialog over `window` for pages `firstPage` to `lastPage`;
  // `done` learns the answer. The panel must live until then.
  void beginSheet(Window& window, int firstPage, int lastPage, Completion done);

private:
  std::unique_ptr<QPrinter> printer_;
  QPointer<QPrintDialog> dialog_;
};

}  // namespace platform::gui
