#include "platform/gui/panels/PageLayoutPanel.h"

#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform::gui {

namespace {

QPageLayout qtLayoutOf(const PageLayout& layout)
{
  const bool landscape = layout.orientation == 1;
  // Qt names the paper portrait and turns it for the orientation.
  const QSizeF portrait =
      landscape ? QSizeF(layout.paper.height, layout.paper.width) : QSizeF(layout.paper.width, layout.paper.height);
  const Rect& in = layout.imageable;
  const QMarginsF margins(in.minX(), layout.paper.height - in.maxY(), layout.paper.width - in.maxX(), in.minY());
  QPageLayout qt(QPageSize(portrait, QPageSize::Point), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                 QMarginsF(), QPageLayout::Point);
  qt.setMode(QPageLayout::StandardMode);
  qt.setMargins(margins);
  return qt;
}

PageLayout layoutOf(const QPageLayout& qt)
{
  const QRectF paper = qt.fullRect(QPageLayout::Point);
  const QMarginsF margins = qt.margins(QPageLayout::Point);
  PageLayout layout;
  layout.orientation = qt.orientation() == QPageLayout::Landscape ? 1 : 0;
  layout.paper = {paper.width(), paper.height()};
  layout.imageable = {margins.left(), margins.bottom(), paper.width() - margins.left() - margins.right(),
                      paper.height() - margins.top() - margins.bottom()};
  return layout;
}

}  // namespace

std::optional<PageLayout> defaultPrinterPageLayout(Size paper, std::int64_t orientation)
{
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (printer.isNull())
    return std::nullopt;
  QPrinter asked(printer);
  PageLayout wanted;
  wanted.orientation = orientation;
  wanted.paper = paper;
  wanted.imageable = {0, 0, paper.width, paper.height};
  // The printer's own margins for this paper replace the empty ones.
  QPageLayout layout = qtLayoutOf(wanted);
  layout.setMinimumMargins(QMarginsF());
  layout.setMargins(QMarginsF());
  asked.setPageLayout(layout);
  asked.setPageMargins(asked.pageLayout().minimumMargins(), QPageLayout::Point);
  return layoutOf(asked.pageLayout());
}

PageLayoutPanel::PageLayoutPanel() : printer_(std::make_unique<QPrinter>())
{
  // The page is all this dialog chooses: no printer needs to answer.
  printer_->setOutputFormat(QPrinter::PdfFormat);
}

PageLayoutPanel::~PageLayoutPanel()
{
  if (dialog_) {
    dialog_->hide();
    dialog_->deleteLater();
  }
}

void PageLayoutPanel::beginSheet(Window& window, const PageLayout& start, Completion done)
{
  printer_->setPageLayout(qtLayoutOf(start));
  dialog_ = new QPageSetupDialog(printer_.get(), window.surface());
  dialog_->setWindowModality(Qt::WindowModal);
  QObject::connect(dialog_, &QDialog::finished, dialog_, [this, done = std::move(done)](int result) {
    QObject::disconnect(dialog_, &QDialog::finished, nullptr, nullptr);
    const bool accepted = result == QDialog::Accepted;
    const PageLayout chosen = accepted ? layoutOf(printer_->pageLayout()) : PageLayout{};
    dialog_->deleteLater();
    if (done)
      done(accepted, chosen);
  });
  dialog_->open();
  DialogAnswerer::dialogWillWait(*dialog_, {localized("Page Setup"), ""});
}

}  // namespace platform::gui
