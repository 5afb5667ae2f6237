/*
 * Asks for a paper and an orientation in a sheet and answers with a page in points. beginSheet
 * matches the starting page against paperChoices and leaves the rest to the dialog's finished
 * signal, which turns the selection into a layout through chosenLayout. That takes the margins
 * from defaultPrinterPageLayout, or else from the starting page. qtLayoutOf and layoutOf translate
 * between y-up rectangles on a turned paper and Qt's margins on a page size with an orientation.
 */
#include "platform/gui/panels/PageLayoutPanel.h"

#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform::gui {

namespace {

QPageLayout qtLayoutOf(const PageLayout& layout)
{
  // Only orientation 1 is landscape; other values count as portrait. A 792 by 612 paper with
  // orientation 1 becomes a 612 by 792 page size turned landscape.
  const bool landscape = layout.orientation == 1;
  // Qt names the paper portrait and turns it for the orientation.
  const QSizeF portrait =
      landscape ? QSizeF(layout.paper.height, layout.paper.width) : QSizeF(layout.paper.width, layout.paper.height);
  const Rect& in = layout.imageable;
  // QMarginsF takes left, top, right, bottom. With y up, the top margin is what lies above maxY:
  // for a 612 by 792 paper and an area of 18, 18, 576, 756, maxY is 774 and the top margin 18.
  const QMarginsF margins(in.minX(), layout.paper.height - in.maxY(), layout.paper.width - in.maxX(), in.minY());
  QPageLayout qt(QPageSize(portrait, QPageSize::Point), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                 QMarginsF(), QPageLayout::Point);
  qt.setMode(QPageLayout::StandardMode);
  qt.setMargins(margins);
  return qt;
}

PageLayout layoutOf(const QPageLayout& qt)
{
  // fullRect already has the orientation applied, so width and height need no swap here.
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
  // The minimum margins are read back from the printer, since the local layout's are zero. They
  // come in the layout's unit, points as qtLayoutOf set it.
  asked.setPageMargins(asked.pageLayout().minimumMargins(), QPageLayout::Point);
  return layoutOf(asked.pageLayout());
}

std::vector<PaperChoice> paperChoices()
{
  QList<QPageSize> sizes;
  if (const QPrinterInfo printer = QPrinterInfo::defaultPrinter(); !printer.isNull())
    sizes = printer.supportedPageSizes();
  if (sizes.isEmpty()) {
    for (QPageSize::PageSizeId id : {QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid, QPageSize::Executive,
                                     QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5})
      sizes.append(QPageSize(id));
  }
  std::vector<PaperChoice> choices;
  for (const QPageSize& size : sizes) {
    // A size defined in points is taken as defined; others are converted, and samePaper absorbs
    // the rounding.
    const QSizeF points =
        size.definitionUnits() == QPageSize::Point ? size.definitionSize() : size.size(QPageSize::Point);
    choices.push_back({size.name().toStdString(), {points.width(), points.height()}});
  }
  return choices;
}

namespace {

// Both sides must agree to within a point: 595 by 842 matches 595.28 by 841.89.
bool samePaper(Size a, Size b)
{
  constexpr double kSlack = 1;  // points: sizes defined in millimetres round
  return std::abs(a.width - b.width) < kSlack && std::abs(a.height - b.height) < kSlack;
}

// The offered papers are portrait, so a turned starting paper is stood up before it is compared:
// 792 by 612 gives 612 by 792.
Size portraitOf(Size paper)
{
  return paper.width > paper.height ? Size{paper.height, paper.width} : paper;
}

// The chosen paper in its orientation, with the printer's margins, or the
// margins `start` had when there is no printer (as far as they fit).
PageLayout chosenLayout(const PageLayout& start, Size portrait, std::int64_t orientation)
{
  const Size paper = orientation == 1 ? Size{portrait.height, portrait.width} : portrait;
  if (const auto printers = defaultPrinterPageLayout(paper, orientation))
    return *printers;
  const Rect& in = start.imageable;
  // Each margin is held to half the paper, so opposite ones together can't exceed it. Margins stay
  // on their own sides when the orientation changes: 612 by 792 with 18 all round, turned
  // landscape, gives a 792 by 612 paper and an area of 18, 18, 756, 576.
  const double left = std::clamp(in.minX(), 0.0, paper.width / 2);
  const double bottom = std::clamp(in.minY(), 0.0, paper.height / 2);
  const double right = std::clamp(start.paper.width - in.maxX(), 0.0, paper.width / 2);
  const double top = std::clamp(start.paper.height - in.maxY(), 0.0, paper.height / 2);
  PageLayout layout;
  layout.orientation = orientation;
  layout.paper = paper;
  layout.imageable = {left, bottom, std::max(0.0, paper.width - left - right),
                      std::max(0.0, paper.height - bottom - top)};
  return layout;
}

}  // namespace

PageLayoutPanel::PageLayoutPanel() = default;

PageLayoutPanel::~PageLayoutPanel()
{
  // The dialog may already be gone with its window, which QPointer shows as null. hide doesn't
  // emit finished, so a panel destroyed while its sheet is up doesn't call done.
  if (dialog_) {
    dialog_->hide();
    dialog_->deleteLater();
  }
}

void PageLayoutPanel::beginSheet(Window& window, const PageLayout& start, Completion done)
{
  dialog_ = new QDialog(window.surface());
  dialog_->setWindowTitle(QString::fromStdString(localized("Page Setup")));
  dialog_->setWindowModality(Qt::WindowModal);

  auto* paperPopUp = new QComboBox(dialog_);
  paperPopUp->setObjectName("paperSizePopUp");
  std::vector<PaperChoice> papers = paperChoices();
  const Size startPortrait = portraitOf(start.paper);
  auto current = std::find_if(papers.begin(), papers.end(),
                              [&](const PaperChoice& paper) { return samePaper(paper.size, startPortrait); });
  if (current == papers.end()) {
    // A paper set up elsewhere stays choosable.
    const QPageSize custom(QSizeF(startPortrait.width, startPortrait.height), QPageSize::Point);
    papers.push_back({custom.name().toStdString(), startPortrait});
    // push_back may move the vector's storage, so current is taken afresh.
    current = papers.end() - 1;
  }
  // Item order must follow papers, as the finished handler uses the index to look up the size.
  for (const PaperChoice& paper : papers)
    paperPopUp->addItem(QString::fromStdString(paper.name));
  paperPopUp->setCurrentIndex(static_cast<int>(current - papers.begin()));

  auto* orientationPopUp = new QComboBox(dialog_);
  orientationPopUp->setObjectName("orientationPopUp");
  orientationPopUp->addItem(QString::fromStdString(localized("Portrait")));
  orientationPopUp->addItem(QString::fromStdString(localized("Landscape")));
  orientationPopUp->setCurrentIndex(start.orientation == 1 ? 1 : 0);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog_);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog_, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog_, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QString::fromStdString(localized("Paper size:")), paperPopUp);
  form->addRow(QString::fromStdString(localized("Orientation:")), orientationPopUp);
  auto* column = new QVBoxLayout(dialog_);
  column->addLayout(form);
  column->addWidget(buttons);

  QObject::connect(dialog_, &QDialog::finished, dialog_,
                   [this, start, papers, paperPopUp, orientationPopUp, done = std::move(done)](int result) {
                     QObject::disconnect(dialog_, &QDialog::finished, nullptr, nullptr);
                     const bool accepted = result == QDialog::Accepted && paperPopUp->currentIndex() >= 0;
                     const PageLayout chosen =
                         accepted
                             ? chosenLayout(start, papers[static_cast<std::size_t>(paperPopUp->currentIndex())].size,
                                            orientationPopUp->currentIndex() == 1 ? 1 : 0)
                             : PageLayout{};
                     dialog_->deleteLater();
                     // After a cancel, chosen is just a default page, so done must look at
                     // accepted first. No member is used after this call, so the panel need not
                     // outlive it.
                     if (done)
                       done(accepted, chosen);
                   });
  dialog_->open();
  DialogAnswerer::dialogWillWait(*dialog_, {localized("Page Setup"), ""});
}

}  // namespace platform::gui
