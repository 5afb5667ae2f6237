#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PostScriptConverter.h"
#include "platform/system/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace platform;

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

const std::string kEPS =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 10 20 110 70\n"
    "%%EndComments\n"
    "1 0 0 setrgbcolor 10 20 100 50 rectfill\n"
    "showpage\n";

// What the process's private folder holds now.
std::set<std::string> privateFolderEntries()
{
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(*TemporaryFolder::processFolderPath()))
    names.insert(entry.path().filename().string());
  return names;
}

PostScriptConverter quickConverter()
{
  return PostScriptConverter(PostScriptConverter::Limits{30, std::uint64_t{512} << 20});
}

}  // namespace

TEST(PostScriptConverter, EPSBecomesOnePagePDFOfItsBoundingBox)
{
  const PostScriptConversion result = quickConverter().convertData(bytes(kEPS));
  ASSERT_TRUE(result) << result.error();
  const PDFDocumentRef pdf = PDFDocument::fromData(*result).valueOr(nullptr);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->pageCount(), 1);
  const Size size = pdf->pageSize(0).value_or(Size{});
  EXPECT_NEAR(size.width, 100, 0.5);
  EXPECT_NEAR(size.height, 50, 0.5);
}

TEST(PostScriptConverter, PostScriptFileKeepsItsFirstPage)
{
  auto folder = TemporaryFolder::create("postscript-test");
  ASSERT_TRUE(folder);
  // A name Ghostscript could mistake for a switch if it were passed as it is.
  const std::string path = folder->path() + "/-dNOSAFER.ps";
  std::ofstream(path) << "%!PS\n<< /PageSize [200 300] >> setpagedevice\n0 0 moveto 100 100 lineto stroke showpage\n"
                         "<< /PageSize [50 50] >> setpagedevice showpage\n";
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder->path());
  const PostScriptConversion result = quickConverter().convertFile("-dNOSAFER.ps");
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(result) << result.error();
  const PDFDocumentRef pdf = PDFDocument::fromData(*result).valueOr(nullptr);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->pageCount(), 1);
  EXPECT_EQ(pdf->pageSize(0), (Size{200, 300}));
}

TEST(PostScriptConverter, FailuresAreReportedNeverSuccess)
{
  const std::pair<const char*, std::string> cases[] = {
      {"undefined operator", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nthisisnooperator\n"},
      {"not PostScript", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
      {"stack underflow", "%!PS\npop pop pop\n"},
  };
  for (const auto& [name, text] : cases) {
    const PostScriptConversion result = quickConverter().convertData(bytes(text));
    EXPECT_FALSE(result) << name;
    EXPECT_FALSE(result.error().empty()) << name;
  }
  EXPECT_FALSE(quickConverter().convertData({}));
  EXPECT_FALSE(quickConverter().convertFile("/no/such/file.eps"));
}

TEST(PostScriptConverter, SafeModeRefusesFileAccessOutsideItsFiles)
{
  auto folder = TemporaryFolder::create("postscript-victim");
  ASSERT_TRUE(folder);
  const std::string victim = folder->path() + "/keep-me";
  const std::string planted = folder->path() + "/planted";
  std::ofstream(victim) << "precious";
  const std::string attacks[] = {
      "%!PS\n(" + victim + ") deletefile\nshowpage\n",
      "%!PS\n(" + planted + ") (w) file dup (owned) writestring closefile\nshowpage\n",
      "%!PS\n(%pipe%touch " + planted + ") (w) file closefile\nshowpage\n",
  };
  for (const std::string& attack : attacks) {
    const PostScriptConversion result = quickConverter().convertData(bytes(attack));
    EXPECT_FALSE(result) << attack;
    EXPECT_TRUE(std::filesystem::exists(victim)) << attack;
    EXPECT_FALSE(std::filesystem::exists(planted)) << attack;
  }
}

TEST(PostScriptConverter, RunawayInterpreterIsStopped)
{
  const std::set<std::string> before = privateFolderEntries();
  const PostScriptConverter converter(PostScriptConverter::Limits{1, std::uint64_t{256} << 20});
  // The loop runs once the PDF device is open, so Ghostscript's scratch
  // files exist when the child is killed: none of them may stay behind.
  const PostScriptConversion endless = converter.convertData(bytes("%!PS\n1 0 0 setrgbcolor 0 0 10 10 rectfill {} loop\n"));
  EXPECT_FALSE(endless);
  EXPECT_NE(endless.error().find("too long"), std::string::npos) << endless.error();
  EXPECT_EQ(privateFolderEntries(), before);

  // Scratch files made as fast as the interpreter can, thousands of them
  // by the time it is stopped: every one goes with the conversion.
  const PostScriptConversion scratch =
      converter.convertData(bytes("%!PS\n{ (gs_) (w+) .tempfile pop pop } loop\n"));
  EXPECT_FALSE(scratch);
  EXPECT_EQ(privateFolderEntries(), before);

  // 16 MB more every turn: 256 MB are reached at once. The time limit lies
  // far beyond that, so that only the memory limit can stop the child even
  // on a loaded machine.
  const PostScriptConverter limited(PostScriptConverter::Limits{240, std::uint64_t{256} << 20});
  const PostScriptConversion greedy =
      limited.convertData(bytes("%!PS\n/keep [] def { /keep [ keep 1000000 array ] def } loop\n"));
  EXPECT_FALSE(greedy);
  EXPECT_EQ(greedy.error().find("too long"), std::string::npos) << "stopped by the memory limit: " << greedy.error();
}
