#pragma once
// The page-setup dialog, window-modal on a document window: the paper size
// and the orientation. It is the program's own, not Qt's, which refuses to
// work (and says so on stderr) without an installed printer, while a page
// is worth setting up for export and print to file too. The margins are
// the default printer's for the chosen paper, or stay as they were without
// one. The scale is not chosen here; the print setup sheet edits it.

#include "platform/values/Geometry.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;

namespace platform::gui {

class Window;

// A page as printing sees it: points, the paper in its orientation, the
// printable area in paper coordinates with y up.
struct PageLayout {
  std::int64_t orientation = 0;  // 0 portrait, 1 landscape
  Size paper{612, 792};
  Rect imageable{18, 18, 576, 756};
};

// The default printer's page for `paper` in `orientation`: its printable
// area on that paper. Nothing without a default printer.
std::optional<PageLayout> defaultPrinterPageLayout(Size paper, std::int64_t orientation);

// A paper the dialog offers, in points, portrait.
struct PaperChoice {
  std::string name;
  Size size;
};

// The papers the default printer takes, or the common sizes without one.
std::vector<PaperChoice> paperChoices();

class PageLayoutPanel {
public:
  using Completion = std::function<void(bool accepted, const PageLayout& layout)>;

  PageLayoutPanel();
  ~PageLayoutPanel();
  PageLayoutPanel(const PageLayoutPanel&) = delete;
  PageLayoutPanel& operator=(const PageLayoutPanel&) = delete;

  // Shows the dialog over `window` starting from `start`; `done` learns the
  // answer and, when accepted, the chosen page. The panel must live until then.
  // Its controls: the pop-ups "paperSizePopUp" and "orientationPopUp".
  void beginSheet(Window& window, const PageLayout& start, Completion done);

private:
  QPointer<QDialog> dialog_;
};

}  // namespace platform::gui
