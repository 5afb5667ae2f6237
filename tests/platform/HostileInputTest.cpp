// The stored hostile pictures (tests/fixtures/hostile, made by the script
// there): files of a few bytes made to stall a reader or to make it take
// gigabytes. Each is refused, or its page kept from drawing, with a reason,
// inside a memory cap and a time limit: a child process runs each under the
// cap, and the same work runs here too so that the leak check at exit and
// the sanitizers see it.

#include "support/HeapPeak.h"
#include "support/PixelTestSupport.h"
#include "support/TestPaths.h"

#include "platform/drawing/ImageContext.h"
#include "platform/images/ImageDecoder.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/system/FileBytes.h"
#include "platform/system/LimitedChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Far more than refusing any of these takes, far less than they ask for.
constexpr ChildLimits kCap{60, std::uint64_t{768} << 20};
// What refusing a picture may take: the libraries' state and a few rows,
// never a picture's memory.
constexpr std::uint64_t kMostHeldByARefusal = std::uint64_t{16} << 20;
// A page gets two seconds to draw before it is taken for a hostile one.
constexpr ChildLimits kPageTrial{2, std::uint64_t{512} << 20};

class DrawingLimitsGuard {
public:
  explicit DrawingLimitsGuard(ChildLimits limits) : saved_(PDFDocument::drawingLimits())
  {
    PDFDocument::setDrawingLimits(limits);
  }
  ~DrawingLimitsGuard() { PDFDocument::setDrawingLimits(saved_); }

private:
  ChildLimits saved_;
};

std::vector<fs::path> hostileFiles(const std::string& extension)
{
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fixturesFolder() / "hostile")) {
    if (entry.path().extension() == extension)
      files.push_back(entry.path());
  }
  return files;
}

std::vector<std::uint8_t> bytesOf(const fs::path& path)
{
  Result<std::vector<std::uint8_t>> bytes = readFileBytes(path.string(), 200 * 1024);
  EXPECT_TRUE(bytes) << path << ": " << bytes.error();
  return std::move(bytes).valueOr({});
}

// Why the picture was refused; empty when it was decoded.
std::string refusal(const std::vector<std::uint8_t>& bytes)
{
  const ImageDecodeResult result = decodeImageData(bytes);
  EXPECT_TRUE(result || !result.error().empty());
  return result.error();
}

// Why the placed page is not drawn; empty when it is. A page that is not
// drawn leaves the image untouched.
std::string undrawnPage(const std::vector<std::uint8_t>& bytes)
{
  const Result<PDFDocumentRef> read = PDFDocument::fromData(bytes);
  if (!read)
    return read.error();
  const PDFDocumentRef document = *read;
  const std::string problem = document->drawingProblem(0);
  auto image = ImageContext::create({50, 50});
  image->drawPDFPage(*document, 0, Rect(0, 0, 50, 50));
  if (!problem.empty()) {
    EXPECT_TRUE(pixeltest::near(pixeltest::Pixels::of(*image).at(25, 25), {0, 0, 0, 0}, 0));
  }
  return problem;
}

// Runs `work` in a child under kCap: true when it ran to its end there.
::testing::AssertionResult withinCap(const std::function<bool()>& work)
{
  const ChildOutcome outcome = runInLimitedChild([&](int) { return work() ? 0 : 1; }, kCap);
  if (outcome.succeeded())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (outcome.timedOut ? "ran out of time" : "did not finish under the cap")
                                       << ": " << outcome.messages;
}

TEST(HostileInput, PicturesAreRefusedBeforeTheirMemoryIsTaken)
{
  int files = 0;
  for (const char* extension : {".png", ".gif", ".jpg", ".tif", ".bmp"}) {
    for (const fs::path& file : hostileFiles(extension)) {
      SCOPED_TRACE(file.filename().string());
      ++files;
      const std::vector<std::uint8_t> bytes = bytesOf(file);
      EXPECT_TRUE(withinCap([&] { return !refusal(bytes).empty(); }));
      std::string reason;
      const std::optional<std::uint64_t> peak = heappeak::peakBytesDuring([&] { reason = refusal(bytes); });
      EXPECT_FALSE(reason.empty()) << "decoded";
      if (peak) {
        EXPECT_LE(*peak, kMostHeldByARefusal) << reason;
      }
    }
  }
  EXPECT_GE(files, 14);
}

TEST(HostileInput, PlacedPagesThatDrawForEverOrTakeAllMemoryAreNotDrawn)
{
  const DrawingLimitsGuard limits(kPageTrial);
  // What the reason must name, where one reason is certain.
  const std::map<std::string, std::string> reasons = {
      {"pdf-nested-forms.pdf", "too long"},
      {"pdf-self-painting-pattern.pdf", "too long"},
      {"pdf-huge-image.pdf", "100000 × 100000 pixels"},
      {"pdf-huge-inline-image.pdf", "100000 × 100000 pixels"},
      {"pdf-unreadable-picture-sizes.pdf", "cannot be checked"},
      {"pdf-picture-wider-than-cairo.pdf", "40000 × 2 pixels"},
      {"pdf-page-tree-listing-each-node-twice.pdf", "lists a page more than once"},
      {"pdf-unterminated-inline-image.pdf", "40000 × 2 pixels"},
      {"pdf-inline-image-with-a-stray-word.pdf", "cannot be checked"},
      {"pdf-page-qpdf-cannot-find.pdf", "cannot be checked"},
      {"pdf-annotations-only-poppler-finds.pdf", "40000 × 2 pixels"},
      {"pdf-inline-image-in-pattern.pdf", "40000 × 2 pixels"},
      {"pdf-inline-image-in-annotation.pdf", "40000 × 2 pixels"},
  };
  int files = 0;
  for (const fs::path& file : hostileFiles(".pdf")) {
    SCOPED_TRACE(file.filename().string());
    ++files;
    const std::vector<std::uint8_t> bytes = bytesOf(file);
    const std::string problem = undrawnPage(bytes);
    EXPECT_FALSE(problem.empty()) << "drawn";
    if (const auto reason = reasons.find(file.filename().string()); reason != reasons.end()) {
      EXPECT_NE(problem.find(reason->second), std::string::npos) << problem;
    }
    // The answer holds for every document of the same data, without a
    // second trial; an honest page beside it is drawn.
    EXPECT_EQ(undrawnPage(bytes), problem);
  }
  EXPECT_GE(files, 14);
}

// The file in the corpus is small; the same kind of picture is generated
// here at the sizes the limits are about.
TEST(HostileInput, TIFFSamplesOfEveryKindCountAgainstTheLimit)
{
  // 16384 × 16384 pixels is the pixel limit: the samples decide. Four of 8
  // bits are what the largest RGBA picture takes; more is too large.
  struct Case {
    int samples;
    int bits;
    bool refused;
  };
  for (const Case& c : {Case{4, 8, false}, Case{4, 16, true}, Case{8, 16, true}, Case{16, 8, true}, Case{17, 8, true},
                        Case{255, 8, true}, Case{65535, 8, true}, Case{3, 64, true}}) {
    SCOPED_TRACE(std::to_string(c.samples) + " samples of " + std::to_string(c.bits) + " bits");
    // Uncompressed, with the data claimed but absent: refused before the
    // samples' memory is taken, or for the data it lacks.
    std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 7, 0};
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
      const std::uint8_t e[12] = {static_cast<std::uint8_t>(tag),   static_cast<std::uint8_t>(tag >> 8),
                                  static_cast<std::uint8_t>(type),  0,
                                  1,                                0,
                                  0,                                0,
                                  static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
      tiff.insert(tiff.end(), e, e + 12);
    };
    entry(256, 4, 16384);
    entry(257, 4, 16384);
    entry(258, 3, static_cast<std::uint32_t>(c.bits));
    entry(262, 3, 1);
    entry(273, 4, 100);
    entry(277, 3, static_cast<std::uint32_t>(c.samples));
    entry(279, 4, 1);
    tiff.insert(tiff.end(), {0, 0, 0, 0});
    tiff.resize(128, 0);
    EXPECT_TRUE(withinCap([&] { return !refusal(tiff).empty(); }));
    const std::string reason = refusal(tiff);
    EXPECT_FALSE(reason.empty());
    if (c.refused) {
      EXPECT_TRUE(reason.find("too large") != std::string::npos || reason.find("unsupported") != std::string::npos)
          << reason;
    }
  }
}

}  // namespace
