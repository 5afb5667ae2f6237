#pragma once
// The platform's page-setup dialog, window-modal on a document window:
// paper size, orientation and margins. The scale is not chosen here; the
// print setup sheet edits it.

#include "platform/values/Geometry.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPageSetupDialog;
class QPrinter;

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

class PageLayoutPanel {
public:
  using Completion = std::function<void(bool accepted, const PageLayout& layout)>;

  PageLayoutPanel();
  ~PageLayoutPanel();
  PageLayoutPanel(const PageLayoutPanel&) = delete;
  PageLayoutPanel& operator=(const PageLayoutPanel&) = delete;

  // Shows the dialog over `window` starting from `start`; `done` learns the
  // answer and, when accepted, the chosen page. The panel must live until then.
  void beginSheet(Window& window, const PageLayout& start, Completion done);

private:
  std::unique_ptr<QPrinter> printer_;
  QPointer<QPageSetupDialog> dialog_;
};

}  // namespace platform::gui
