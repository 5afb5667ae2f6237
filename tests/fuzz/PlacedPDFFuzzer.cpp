// Feeds arbitrary bytes to the placed-PDF path: opening the data, the trial
// of its first page in a child process, and drawing the page here. No input
// may crash, hang or leak in this process; a page that failed its trial is
// never drawn.

#include "platform/drawing/ImageContext.h"
#include "platform/pdf/PDFDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
  std::fprintf(stderr, "placed PDF: %s\n", what);
  std::abort();
}

void prepareOnce()
{
  // A page gets two seconds to draw before it is taken for a hostile one:
  // far more than the small inputs of a fuzzing run need.
  static const bool prepared = [] {
    platform::PDFDocument::setDrawingLimits({2, std::uint64_t{1} << 30});
    return true;
  }();
  (void)prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  prepareOnce();
  const platform::Result<platform::PDFDocumentRef> read = platform::PDFDocument::fromData({data, data + size});
  if (!read) {
    if (read.error().empty())
      fail("a PDF was refused without a reason");
    return 0;
  }
  const platform::PDFDocumentRef document = *read;
  const std::string problem = document->drawingProblem(0);
  auto image = platform::ImageContext::create({48, 48});
  image->drawPDFPage(*document, 0, platform::Rect(0, 0, 48, 48));
  const std::vector<std::uint8_t> alpha = image->alphaRows();
  if (!problem.empty() && std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 0; }))
    fail("a page that failed its trial was drawn");
  return 0;
}
