/*
 * Converts the first page of a PDF into a group of graphics and words the problems met on the way
 * for an alert. Parsing prepares one long-lived read context, lets a scanner drive it through the
 * shared operator table, and takes the finished group out of it. The limits and the budget are set
 * up anew for each conversion, while the context also holds the problem flags that the alert text
 * is built from.
 */
#include "io/pdf/PVPDFReader.h"

#include "io/color/PVDocumentColorMatching.h"
#include "io/pdf/PVPDFOperatorTable.h"

#include "graphics/kinds/PVGroupGraphic.h"
#include "model/PVGraphicsDocument.h"

#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"

#include <algorithm>
#include <chrono>

// Without a document the colour space is null; the image matcher is the same either way.
PVPDFReader::PVPDFReader(const PVGraphicsDocument* document)
    : PVPDFReader(document ? document->documentColorSpace() : nullptr, &PVDocumentColorMatching::matchedImageForImage)
{
}

PVPDFReader::PVPDFReader(platform::ColorSpacePtr documentColorSpace, PVVectorReadContext::ImageMatcher matcher)
    : readContext_(std::move(documentColorSpace), std::move(matcher))
{
}

void PVPDFReader::installAsObjectsReader()
{
  // The lambda captures nothing, so the installed factory depends on no reader and builds a new
  // one for the document it is given.
  PVPDFObjectsReader::install([](const PVGraphicsDocument* document) -> std::unique_ptr<PVPDFObjectsReader> {
    return std::make_unique<PVPDFReader>(document);
  });
}

std::shared_ptr<PVGroupGraphic> PVPDFReader::parsePDFToPellmark(std::span<const std::uint8_t> data)
{
  std::optional<platform::PDFFirstPage> page = platform::pdfFirstPage(data.data(), data.size());
  if (!page) {
    readContext_.setHasUnreadableData();
    return nullptr;
  }
  // Each conversion has bounds of its own: a read's memory and time,
  // charged as the conversion goes.
  platform::ReadBudget budget;
  // The context holds a plain pointer to a local variable, so it has to be reset before this
  // function returns.
  readContext_.setReadBudget(&budget);
  platform::PDFScanLimits& limits = readContext_.scanLimits();
  // The limits live in the context and are used up by a scan. Starting from fresh defaults keeps
  // one conversion from inheriting what an earlier one left over.
  limits = platform::PDFScanLimits{};
  limits.operatorsLeft = PVVectorReadContext::kMaxOperators;
  limits.operandsLeft = PVVectorReadContext::kMaxOperands;
  limits.maxContentBytes = std::min<std::uint64_t>(limits.maxContentBytes, budget.bytesLeft());
  const auto start = std::chrono::steady_clock::now();
  limits.deadline =
      start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(budget.conversionSecondsFor(budget.limits().conversionSeconds)));

  // The page is read moved by minus its crop box's origin from the start,
  // which leaves the group where moving it at the end would: each graphic
  // is then placed once instead of twice (a clipped one measures its box by
  // drawing).
  const double* box = page->cropBox;
  // A crop box from (10, 20) to (110, 220) becomes a rectangle of 100 by 200 at the origin, and
  // the page transform moves content by (-10, -20) to match.
  readContext_.setCropBox(platform::Rect(0, 0, box[2] - box[0], box[3] - box[1]));
  readContext_.setPageTransform(platform::AffineTransform::translation(-box[0], -box[1]));
  // The state's matrix is set from the page transform, so this must follow setPageTransform and
  // come before the scan, whose "cm" operators build on it.
  readContext_.currentState().ctm = readContext_.pageTransform();
  readContext_.beginGroup();
  platform::PDFScanner scanner(page->contents, PVPDFOperatorTable::sharedOperatorTable(), &readContext_);
  const platform::PDFScanResult result = scanner.scan(limits);
  // A conversion given up makes nothing: the placed page stays as it was,
  // and the alert says why.
  const bool stopped = readContext_.stopAtScanLimit();
  // A scan that ended early without reaching a limit counts as unreadable data, but the graphics
  // made up to that point are still returned.
  if (result != platform::PDFScanResult::Finished && !stopped)
    readContext_.setHasUnreadableData();
  // The group is ended even when the conversion was stopped, to pair with beginGroup; the result
  // is then dropped at the return.
  std::shared_ptr<PVGroupGraphic> group = readContext_.endGroup();
  budget.spendConversionSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  readContext_.setReadBudget(nullptr);
  readContext_.clearAndResetContext();
  return stopped ? nullptr : group;
}

std::string PVPDFReader::unsupportedEntitiesText() const
{
  const PVVectorReadContext& context = readContext_;
  const std::pair<bool, const char*> lines[] = {
      {context.hasSubstitutedFonts(), "\nFonts not present on your system were substituted.\n"},
      {context.hasUnsupportedShading(), "\nThe pdf had unsupported shading types.\n"},
      {context.hasUnsupportedColorSpace(), "\nThe pdf had unsupported color spaces.\n"},
      {context.hasUnsupportedImage(), "\nThe pdf had unsupported image types.\n"},
      {context.hasUnreadableData(), "\nSome pdf data could not be read.\n"},
      {keptShownPage_, "\nNothing on a pdf page that draws could be converted, so it was left placed as it was.\n"},
  };
  std::string text;
  // Reasons for stopping come first and are added as they stand, while the fixed lines below are
  // passed through localization. Those English texts, line breaks included, are the lookup keys,
  // so editing one also means editing its translations.
  for (const std::string& reason : context.stopReasons())
    text += "\n" + reason + "\n";
  for (const auto& [set, line] : lines)
    if (set)
      text += platform::localized(line);
  // An empty result means there was nothing to report, and runUnsupportedEntitiesAlert relies on
  // it to stay silent. The heading is therefore added only after this check.
  if (text.empty())
    return text;
  return platform::localized("The following problems were encountered\nwhile converting the pdf to objects:\n") +
         text;
}

void PVPDFReader::runUnsupportedEntitiesAlert()
{
  const std::string text = unsupportedEntitiesText();
  if (text.empty())
    return;
  platform::gui::Alert alert;
  alert.setMessageText(platform::localized("PDF Problems"));
  alert.setInformativeText(text);
  alert.setAlertStyle(platform::gui::AlertStyle::Warning);
  // The call is modal and returns only once the user has dismissed the alert.
  alert.runModal();
}
