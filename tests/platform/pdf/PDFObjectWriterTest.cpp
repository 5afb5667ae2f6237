// The PDF file writer: numbers as PDF readers read them in any locale, files
// that qpdf and poppler accept, the same bytes for the same calls, and
// failures (a refusing sink, objects left unwritten or written twice) that
// are answered instead of a broken file.
#include "platform/pdf/PDFObjectWriter.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/system/Compression.h"

#include "support/DecimalCommaLocale.h"
#include "support/PDFFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace platform;

namespace {

// Appending to a fresh string isolates the text of one number, because appendPDFNumber adds to
// what its caller already holds.
std::string numberText(double value, int decimals)
{
  std::string out;
  appendPDFNumber(out, value, decimals);
  return out;
}

TEST(PDFObjectWriterTest, NumbersDropTrailingZerosAndNeverUseTheLocale)
{
  const DecimalCommaLocale german;
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // Rounding comes before the zeros are dropped: -3.00001 at four decimals becomes -3.0000 and
  // then "-3". A negative value that rounds to nothing must lose its sign too, so -0.00001 gives
  // "0" and not "-0". NaN and infinity have no PDF spelling and are expected as "0".
  const Case cases[] = {
      {0.5, 4, "0.5"},        {12.34500, 4, "12.345"},   {100, 4, "100"},       {-3.00001, 4, "-3"},
      {-0.00001, 4, "0"},     {-0.0, 5, "0"},            {0.123456, 5, "0.12346"}, {2.5e-5, 5, "0.00003"},
      {-41.25, 4, "-41.25"},  {1e6, 4, "1000000"},       {std::nan(""), 4, "0"},
      {std::numeric_limits<double>::infinity(), 4, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(numberText(c.value, c.decimals), c.text) << c.value;
}

// A catalog, a page tree of one page and its content, which
// `writeContent` writes as object `content`.
std::vector<std::uint8_t> onePageFile(const std::function<void(PDFObjectWriter&, int content)>& writeContent)
{
  std::vector<std::uint8_t> bytes;
  // The sink gathers the parts in the order they are handed on. Returning true tells the writer to
  // go on; false would make finish fail.
  PDFObjectWriter writer([&](std::span<const std::uint8_t> part) {
    bytes.insert(bytes.end(), part.begin(), part.end());
    return true;
  });
  // All four numbers are taken before anything is written, because the objects name one another:
  // the page needs its parent's and its content's numbers, the tree the page's. The objects
  // themselves then go out in another order than they were numbered.
  const int catalog = writer.newObject();
  const int pages = writer.newObject();
  const int page = writer.newObject();
  const int content = writer.newObject();
  writeContent(writer, content);
  writer.writeObject(page, "<</Type/Page/Parent " + std::to_string(pages) + " 0 R/MediaBox[0 0 50 40]/Contents " +
                               std::to_string(content) + " 0 R>>");
  writer.writeObject(pages, "<</Type/Pages/Kids[" + std::to_string(page) + " 0 R]/Count 1>>");
  writer.writeObject(catalog, "<</Type/Catalog/Pages " + std::to_string(pages) + " 0 R>>");
  // Every number given out above has to be written by now, or finish refuses. A failure is
  // recorded here, and the caller still gets the bytes to look at.
  EXPECT_TRUE(writer.finish(catalog));
  return bytes;
}

// The same with a red square, deflated.
std::vector<std::uint8_t> onePageFile()
{
  return onePageFile([](PDFObjectWriter& writer, int content) {
    const std::string text = "1 0 0 rg 10 10 30 30 re f\n";
    writer.writeStream(content, "", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  });
}

TEST(PDFObjectWriterTest, WritesAFileReadersAcceptAndTheSameBytesEachTime)
{
  const std::vector<std::uint8_t> pdf = onePageFile();
  EXPECT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  // A second, separate run has to give identical bytes, so nothing that varies between runs, such
  // as the time or a random identifier, may enter the file.
  EXPECT_EQ(pdf, onePageFile());
  const std::string text(pdf.begin(), pdf.end());
  EXPECT_EQ(text.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_NE(text.find("/Filter/FlateDecode"), std::string::npos);
  EXPECT_EQ(text.find("/Info"), std::string::npos) << "no document information";

  const PDFDocumentRef document = PDFDocument::fromData(pdf).valueOr(nullptr);
  ASSERT_TRUE(document);
  ASSERT_EQ(document->pageCount(), 1);
  EXPECT_EQ(document->mediaBox(0).value_or(Rect{}), (Rect{0, 0, 50, 40}));
  const pixeltest::Pixels pixels = pdffixtures::popplerRendering(pdf, 50, 40);
  // The square covers 10 to 40 both ways on a page of 50 by 40, so (25, 15) lies inside it
  // whichever way up the rows are counted. At (5, 5) nothing is painted, and the alpha there stays
  // 0.
  EXPECT_EQ(pixels.at(25, 15), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixels.at(5, 5)[3], 0);
}

TEST(PDFObjectWriterTest, FailuresAreAnsweredNotWritten)
{
  std::vector<std::uint8_t> ignored;
  const auto collect = [&](std::span<const std::uint8_t> part) {
    ignored.insert(ignored.end(), part.begin(), part.end());
    return true;
  };
  {
    // A full disk: the sink refuses after the header.
    int calls = 0;
    // Only the first call is accepted. The refusal comes during later output, and finish has to
    // answer for it.
    PDFObjectWriter writer([&](std::span<const std::uint8_t>) { return ++calls == 1; });
    const int catalog = writer.newObject();
    writer.writeObject(catalog, "<</Type/Catalog>>");
    EXPECT_FALSE(writer.finish(catalog));
  }
  {
    PDFObjectWriter writer(collect);
    const int catalog = writer.newObject();
    writer.newObject();
    writer.writeObject(catalog, "<</Type/Catalog>>");
    EXPECT_FALSE(writer.finish(catalog)) << "an object given out but never written";
  }
  {
    PDFObjectWriter writer(collect);
    const int catalog = writer.newObject();
    writer.writeObject(catalog, "<</Type/Catalog>>");
    writer.writeObject(catalog, "<</Type/Catalog>>");
    // Only one number was given out, so 7 belongs to no object. The writes return nothing that is
    // looked at here; their misuse is remembered until finish is asked.
    writer.writeObject(7, "null");
    EXPECT_FALSE(writer.finish(catalog)) << "one object twice, and one never numbered";
  }
  {
    PDFObjectWriter writer(collect);
    const int catalog = writer.newObject();
    writer.writeObject(catalog, "<</Type/Catalog>>");
    EXPECT_TRUE(writer.finish(catalog));
    EXPECT_FALSE(writer.finish(catalog)) << "finished twice";
  }
}

TEST(PDFObjectWriterTest, ADeflatedStreamInPartsGivesBackEveryByte)
{
  PDFStreamDeflater deflater;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    // The numbers vary from line to line while the wording repeats, for example "200 0 m 400 5 l
    // S" for i = 200, since 1400 % 1000 is 400. That repetition is what lets the text shrink below
    // a third.
    const std::string line = std::to_string(i) + " 0 m " + std::to_string(i * 7 % 1000) + " 5 l S\n";
    deflater.append(line);
    expected += line;
  }
  EXPECT_EQ(deflater.appendedBytes(), expected.size());
  const std::vector<std::uint8_t> deflated = deflater.finish();
  EXPECT_LT(deflated.size(), expected.size() / 3);
  // The size handed to uncompressData is the exact length of the original text, as is the 4 for "q
  // Q\n" further down.
  const Result<std::vector<std::uint8_t>> back = uncompressData(deflated, expected.size());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(std::string(back->begin(), back->end()), expected);
  // The deflater starts afresh after finishing.
  deflater.append(std::string_view("q Q\n"));
  const std::vector<std::uint8_t> again = deflater.finish();
  const Result<std::vector<std::uint8_t>> small = uncompressData(again, 4);
  ASSERT_TRUE(small);
  EXPECT_EQ(std::string(small->begin(), small->end()), "q Q\n");
}

// A page's content that compresses to more than the deflater keeps in
// memory: it waits in the temporary file and still reaches the PDF whole.
TEST(PDFObjectWriterTest, AContentTooLargeToHoldIsDrainedIntoTheFileWhole)
{
  // The red square comes first, and the lines after it start with "%", a comment in PDF content.
  // They add bulk without changing what is drawn.
  std::string expected = "1 0 0 rg 10 10 30 30 re f\n";
  std::uint64_t seed = 88172645463325252ull;
  const char* hex = "0123456789abcdef";
  while (expected.size() < 3 * PDFStreamDeflater::kSpillSize) {
    std::string line = "% ";
    for (int i = 0; i < 24; ++i) {
      // The fixed starting seed gives the same digits on each run. A line has 27 bytes but 24
      // random hex digits, which hold 12 bytes of information, so it cannot shrink much below
      // 12/27. Three times kSpillSize of text therefore still compresses to about 1.3 times
      // kSpillSize.
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      line += hex[seed & 15];
    }
    expected += line + "\n";
  }
  const auto fill = [&](PDFStreamDeflater& deflater) {
    for (std::size_t at = 0; at < expected.size(); at += 4096)
      deflater.append(std::string_view(expected).substr(at, 4096));
  };

  PDFStreamDeflater whole;
  fill(whole);
  const std::vector<std::uint8_t> deflated = whole.finish();
  // Without this the rest could pass on content small enough to stay in memory, and the temporary
  // file would go untested.
  ASSERT_GT(deflated.size(), PDFStreamDeflater::kSpillSize);
  const Result<std::vector<std::uint8_t>> back = uncompressData(deflated, expected.size());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(std::string(back->begin(), back->end()), expected);

  const std::vector<std::uint8_t> bytes = onePageFile([&](PDFObjectWriter& writer, int content) {
    PDFStreamDeflater streamed;
    // Filled with the same pieces as `whole`, so that its compressed bytes can be searched for in
    // the PDF.
    fill(streamed);
    writer.writeDeflatedStream(content, "", streamed);
  });
  const std::string text(bytes.begin(), bytes.end());
  // The closing ">>" belongs to the search: it keeps a longer number that merely starts with these
  // digits from matching.
  EXPECT_NE(text.find("/Length " + std::to_string(deflated.size()) + ">>"), std::string::npos);
  EXPECT_NE(text.find(std::string(deflated.begin(), deflated.end())), std::string::npos);
  EXPECT_TRUE(pdffixtures::passesQpdfCheck(bytes));
  EXPECT_EQ(pdffixtures::popplerRendering(bytes, 50, 40).at(25, 15), (std::array<int, 4>{255, 0, 0, 255}));
}

}  // namespace
