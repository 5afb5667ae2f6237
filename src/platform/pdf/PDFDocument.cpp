#include "platform/pdf/PDFDocument.h"

#include "platform/images/ImageDecoder.h"
#include "platform/pdf/QpdfAnalysis.h"

#include <poppler.h>

#include <QCryptographicHash>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <tuple>

namespace platform {

namespace {

Rect rectFromCorners(double x1, double y1, double x2, double y2)
{
  return Rect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

// The media boxes of every page as qpdf reads them (poppler-glib does not
// show them); empty when qpdf cannot read the file.
std::vector<Rect> mediaBoxes(const std::vector<std::uint8_t>& data)
{
  std::vector<Rect> boxes;
  for (const QpdfPageBox& box : qpdfMediaBoxes(data.data(), data.size()))
    boxes.push_back(rectFromCorners(box.x1, box.y1, box.x2, box.y2));
  return boxes;
}

bool isUsableSize(Size s)
{
  return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
}

// Every call into poppler holds this lock, whatever the document: poppler
// draws all pages of a document through one output device the document
// keeps (two threads drawing one document overwrite each other's cairo
// context and crash), and every document opens its fonts on one FreeType
// library poppler keeps for the process, to which FreeType lets only one
// thread at a time add or remove faces. A trial forks while holding it, so
// that the child never starts inside another thread's drawing. The canvas
// does not wait on it much: its tiles share one drawing of a page
// (KeptPDFPages) rather than each drawing the page.
std::mutex& popplerLock()
{
  static std::mutex lock;
  return lock;
}

// Ten seconds is many times what a page of a large map takes; the memory
// holds a few pictures of hundreds of megapixels.
ChildLimits& limitsOfTrials()
{
  static ChildLimits limits{10, std::uint64_t{2} << 30};
  return limits;
}

// A trial's page is drawn at most this many pixels a side: pages up to that
// many points are drawn as at 100 %, and a poster-sized page does not take
// the trial's memory for its pixels. Interpreting the page costs the same
// at any size.
constexpr double kMaxTrialPixels = 1024;

// The answers of trials, by the data's digest, page and limits: a picture
// placed many times, or opened again, is tried once. Kept for the process's
// life, the oldest forgotten first past a few hundred.
class TrialAnswers {
public:
  using Key = std::tuple<QByteArray, int, double, std::uint64_t>;

  std::optional<std::string> find(const Key& key)
  {
    std::lock_guard lock(mutex_);
    const auto it = answers_.find(key);
    return it == answers_.end() ? std::nullopt : std::optional<std::string>(it->second.first);
  }

  void keep(const Key& key, const std::string& answer)
  {
    std::lock_guard lock(mutex_);
    if (answers_.size() >= kMaxAnswers) {
      auto oldest = answers_.begin();
      for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (it->second.second < oldest->second.second)
          oldest = it;
      }
      answers_.erase(oldest);
    }
    answers_[key] = {answer, ++clock_};
  }

  static TrialAnswers& shared()
  {
    static TrialAnswers answers;
    return answers;
  }

private:
  static constexpr std::size_t kMaxAnswers = 256;
  std::mutex mutex_;
  std::map<Key, std::pair<std::string, std::uint64_t>> answers_;
  std::uint64_t clock_ = 0;
};

QByteArray digestOf(const std::vector<std::uint8_t>& data)
{
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Far more pages than a placed or imported PDF needs (only its first page
// is shown); a tree beyond it is refused before it is walked.
constexpr std::size_t kMaxPages = 10000;

// The longest side of a cairo image surface; poppler cannot draw a longer
// picture.
constexpr std::uint64_t kMaxCairoSide = 32767;

std::string describePicture(const QpdfPictureSize& size)
{
  return "it holds a picture of " + std::to_string(size.width) + " × " + std::to_string(size.height) + " pixels";
}

// Pictures of more pixels than the image decoders read, or of a side longer
// than a cairo surface takes, are refused before drawing: poppler gives up
// on them part-way and loses memory at every draw. A file whose pictures
// qpdf cannot list is refused too: its sizes are unknown.
std::string checkPictureSizes(const std::vector<std::uint8_t>& data, int pageIndex)
{
  const std::optional<QpdfPictures> largest = qpdfLargestPictures(data.data(), data.size(), pageIndex);
  if (!largest)
    return "the sizes of its pictures cannot be checked (the file is damaged)";
  const QpdfPictureSize& most = largest->mostPixels;
  if (most.height != 0 && most.width > kMaxDecodedImagePixels / most.height)
    return describePicture(most);
  if (std::max(largest->longest.width, largest->longest.height) > kMaxCairoSide)
    return describePicture(largest->longest);
  return {};
}

// The child's part of a trial: checks the sizes of the pictures, then draws
// the page into a small image and answers 0 when cairo took all of it.
int drawInChild(const std::vector<std::uint8_t>& data, PopplerDocument* document, int pageIndex, Size size,
                int messageFd)
{
  if (const std::string tooLarge = checkPictureSizes(data, pageIndex); !tooLarge.empty()) {
    dprintf(messageFd, "%s\n", tooLarge.c_str());
    return 4;
  }
  PopplerPage* page = poppler_document_get_page(document, pageIndex);
  if (!page)
    return 2;
  const double scale = std::min(1.0, kMaxTrialPixels / std::max(size.width, size.height));
  const int width = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  poppler_page_render(page, cr);
  const cairo_status_t status = cairo_status(cr);
  if (status != CAIRO_STATUS_SUCCESS)
    dprintf(messageFd, "%s\n", cairo_status_to_string(status));
  // The child ends at once: what it holds goes with it.
  return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}

std::string describeFailedTrial(const ChildOutcome& outcome)
{
  if (!outcome.started)
    return "the page could not be tried before drawing";
  if (outcome.timedOut)
    return "the page took too long to draw and was stopped";
  if (const std::optional<int> signal = outcome.signal())
    return "drawing the page stopped with signal " + std::to_string(*signal) + " (too much memory, or damage)";
  const std::string detail = outcome.firstMessageLine();
  return "the page cannot be drawn" + (detail.empty() ? std::string() : ": " + detail);
}

}  // namespace

Result<PDFDocumentRef> PDFDocument::fromData(std::vector<std::uint8_t> data)
{
  auto fail = [](std::string reason) { return Failure{std::move(reason)}; };
  if (data.empty())
    return fail("the PDF data is empty");
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<gsize>::max()))
    return fail("the PDF data is too large");

  // poppler and qpdf each walk the page tree page by page: a tree is
  // checked, once per node, before either of them sees it.
  if (std::optional<std::string> problem = qpdfPageTreeProblem(data.data(), data.size(), kMaxPages))
    return fail("cannot open the PDF: " + *problem);

  std::shared_ptr<PDFDocument> document(new PDFDocument);
  document->data_ = std::move(data);
  std::lock_guard popplerHeld(popplerLock());
  // poppler reads the bytes in place; the document owns them and outlives
  // poppler's handle.
  GBytes* bytes = g_bytes_new_static(document->data_.data(), document->data_.size());
  GError* gerror = nullptr;
  PopplerDocument* poppler = poppler_document_new_from_bytes(bytes, nullptr, &gerror);
  g_bytes_unref(bytes);
  if (!poppler) {
    std::string reason = gerror && gerror->message ? gerror->message : "not a PDF";
    if (gerror)
      g_error_free(gerror);
    return fail("cannot open the PDF: " + reason);
  }
  document->document_ = poppler;

  const int count = poppler_document_get_n_pages(poppler);
  if (count <= 0)
    return fail("the PDF has no pages");
  const std::vector<Rect> media = mediaBoxes(document->data_);
  for (int i = 0; i < count; ++i) {
    PopplerPage* page = poppler_document_get_page(poppler, i);
    if (!page)
      return fail("cannot read page " + std::to_string(i + 1) + " of the PDF");
    Page p;
    PopplerRectangle crop{};
    poppler_page_get_crop_box(page, &crop);
    p.cropBox = rectFromCorners(crop.x1, crop.y1, crop.x2, crop.y2);
    p.mediaBox = media.size() == static_cast<std::size_t>(count) ? media[static_cast<std::size_t>(i)] : Rect();
    poppler_page_get_size(page, &p.size.width, &p.size.height);
    g_object_unref(page);
    document->pages_.push_back(p);
  }
  if (!isUsableSize(document->pages_.front().size))
    return fail("the PDF's first page has no size");
  return PDFDocumentRef(std::move(document));
}

PDFDocument::~PDFDocument()
{
  if (document_) {
    std::lock_guard popplerHeld(popplerLock());
    g_object_unref(static_cast<PopplerDocument*>(document_));
  }
}

std::optional<Rect> PDFDocument::mediaBox(int pageIndex) const
{
  if (pageIndex < 0 || pageIndex >= pageCount() || isEmptyRect(pages_[static_cast<std::size_t>(pageIndex)].mediaBox))
    return std::nullopt;
  return pages_[static_cast<std::size_t>(pageIndex)].mediaBox;
}

std::optional<Rect> PDFDocument::cropBox(int pageIndex) const
{
  if (pageIndex < 0 || pageIndex >= pageCount())
    return std::nullopt;
  return pages_[static_cast<std::size_t>(pageIndex)].cropBox;
}

std::optional<Size> PDFDocument::pageSize(int pageIndex) const
{
  if (pageIndex < 0 || pageIndex >= pageCount() || !isUsableSize(pages_[static_cast<std::size_t>(pageIndex)].size))
    return std::nullopt;
  return pages_[static_cast<std::size_t>(pageIndex)].size;
}

ChildLimits PDFDocument::drawingLimits()
{
  return limitsOfTrials();
}

void PDFDocument::setDrawingLimits(ChildLimits limits)
{
  limitsOfTrials() = limits;
}

std::string PDFDocument::drawingProblem(int pageIndex) const
{
  return problemOf(pageIndex, nullptr);
}

std::string PDFDocument::drawingProblem(int pageIndex, ReadBudget& budget) const
{
  return problemOf(pageIndex, &budget);
}

std::string PDFDocument::problemOf(int pageIndex, ReadBudget* budget) const
{
  if (!pageSize(pageIndex))
    return "the PDF has no such page";
  std::lock_guard lock(problemsMutex_);
  if (problems_.empty())
    problems_.resize(pages_.size());
  std::optional<std::string>& problem = problems_[static_cast<std::size_t>(pageIndex)];
  if (!problem)
    problem = tryDrawing(pageIndex, budget);
  return *problem;
}

void PDFDocument::stopDrawing(int pageIndex, std::string reason) const
{
  if (pageIndex < 0 || pageIndex >= pageCount())
    return;
  std::lock_guard lock(problemsMutex_);
  if (problems_.empty())
    problems_.resize(pages_.size());
  problems_[static_cast<std::size_t>(pageIndex)] = std::move(reason);
}

std::string PDFDocument::tryDrawing(int pageIndex, ReadBudget* budget) const
{
  const ChildLimits full = drawingLimits();
  const TrialAnswers::Key key{digestOf(data_), pageIndex, full.seconds, full.memoryBytes};
  if (std::optional<std::string> known = TrialAnswers::shared().find(key))
    return *known;
  ChildLimits limits = full;
  if (budget) {
    if (!budget->conversionTimeLeft())
      return "the document's time for trying pictures (" +
             std::to_string(std::lround(budget->limits().conversionSeconds)) + " s) has run out";
    limits.seconds = budget->conversionSecondsFor(full.seconds);
  }
  auto* document = static_cast<PopplerDocument*>(document_);
  const Size size = *pageSize(pageIndex);
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock popplerHeld(popplerLock());
  // poppler is held only for the child to be made with it at rest: a window
  // painting while the child works may draw other pages.
  std::function<void()> whileWaiting;
  if (budget && budget->whileWaiting())
    whileWaiting = [&popplerHeld, &paint = budget->whileWaiting()] {
      if (popplerHeld.owns_lock())
        popplerHeld.unlock();
      paint();
    };
  const ChildOutcome outcome = runInLimitedChild(
      [&](int messageFd) { return drawInChild(data_, document, pageIndex, size, messageFd); }, limits, whileWaiting);
  if (popplerHeld.owns_lock())
    popplerHeld.unlock();
  if (budget)
    budget->spendConversionSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  const std::string answer = outcome.succeeded() ? std::string() : describeFailedTrial(outcome);
  // A trial that could not start says nothing about the page, nor does one
  // stopped early for want of the document's time: the next document of
  // the same data tries again.
  if (outcome.started && !(outcome.timedOut && limits.seconds < full.seconds))
    TrialAnswers::shared().keep(key, answer);
  return answer;
}

void PDFDocument::renderPage(void* cairoContext, int pageIndex) const
{
  if (pageIndex < 0 || pageIndex >= pageCount() || !drawingProblem(pageIndex).empty())
    return;
  std::lock_guard popplerHeld(popplerLock());
  PopplerPage* page = poppler_document_get_page(static_cast<PopplerDocument*>(document_), pageIndex);
  if (!page)
    return;
  poppler_page_render(page, static_cast<cairo_t*>(cairoContext));
  g_object_unref(page);
}

Result<Image> imageWithPDFData(std::vector<std::uint8_t> data)
{
  Result<PDFDocumentRef> document = PDFDocument::fromData(std::move(data));
  if (!document)
    return document.failure();
  return Image::withDataRep({DataImageRep::Kind::PDF, (*document)->data(), *(*document)->pageSize(0)});
}

}  // namespace platform
