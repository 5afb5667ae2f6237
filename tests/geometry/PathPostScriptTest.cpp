/*
 * Writes paths and clip procedures as PostScript text and checks the stream underneath. A stream
 * made directly collects its text in memory, while one from openFile writes to disk and keeps no
 * copy. Write errors do not show at the call itself but in good() and in the result of close, so a
 * file counts as written only after close succeeds.
 */
#include "geometry/PathPostScript.h"
#include "geometry/PVPSStream.h"

#include "support/DecimalCommaLocale.h"
#include "platform/system/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using platform::BezierPath;
using platform::Point;

namespace {

std::string postScriptOf(const BezierPath& path)
{
  PVPSStream stream;
  pathToPS(path, stream);
  return stream.text();
}

BezierPath closedTriangle()
{
  BezierPath path;
  path.moveTo({0, 0});
  path.lineTo({10, 0});
  path.lineTo({5, 8.5});
  path.closePath();
  return path;
}

TEST(PathPostScript, WritesOneLinePerElement)
{
  BezierPath trailingMove = closedTriangle();
  trailingMove.moveTo({-1.25, 2});

  BezierPath curve;
  curve.moveTo({0, 0});
  curve.curveTo({30, 0}, {10, 20}, {20, -20});

  struct Case {
    const char* what;
    BezierPath path;
    const char* text;
  };
  const Case cases[] = {
      {"empty path", BezierPath(), "np\n"},
      {"closed triangle", closedTriangle(), "np\n0.000 0.000 M\n10.000 0.000 L\n5.000 8.500 L\nz\n"},
      {"move after the close", trailingMove,
       "np\n0.000 0.000 M\n10.000 0.000 L\n5.000 8.500 L\nz\n-1.250 2.000 M\n"},
      {"curve: controls, then end", curve, "np\n0.000 0.000 M\n10.000 20.000 20.000 -20.000 30.000 0.000 C\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(postScriptOf(c.path), c.text) << c.what;
}

// Clip names run on across the graphics of a document, so that no two clip
// procedures of one clip dictionary share a name.
TEST(PathPostScript, ClipsAreNumberedOnFromTheDocumentsCount)
{
  BezierPath line;
  line.moveTo({1, 2});
  PVPSStream stream;
  // Passed by reference: the two clips take 3 and 4, and the count is left at 5 for the next
  // graphic.
  std::int64_t clipIndex = 3;
  clipPathsToPS({closedTriangle(), line}, clipIndex, stream);
  EXPECT_EQ(stream.text(), "clipDict begin\n"
                           "/CLIP3 {\nnp\n0.000 0.000 M\n10.000 0.000 L\n5.000 8.500 L\nz\n} def\nCLIP3 clip\n"
                           "/CLIP4 {\nnp\n1.000 2.000 M\n} def\nCLIP4 clip\n"
                           "end\n");
  EXPECT_EQ(clipIndex, 5);

  // An empty list uses up no number.
  clipPathsToPS({}, clipIndex, stream);
  EXPECT_EQ(clipIndex, 5);
}

TEST(PathPostScript, NumbersKeepTheDecimalPointUnderACommaLocale)
{
  DecimalCommaLocale german;
  // Without this check the test would pass on a machine that lacks the locale, having tried no
  // comma at all.
  ASSERT_TRUE(german.active()) << "scripts/setup generates de_DE.UTF-8";
  BezierPath path;
  path.moveTo({0.5, -0.25});
  EXPECT_EQ(postScriptOf(path), "np\n0.500 -0.250 M\n");
}

TEST(PVPSStream, WritesFilesAndReportsFailures)
{
  std::optional<platform::TemporaryFolder> folder = platform::TemporaryFolder::create("pvpsstream");
  ASSERT_TRUE(folder);
  std::string path = folder->path() + "/out.ps";

  std::unique_ptr<PVPSStream> stream = PVPSStream::openFile(path).valueOr(nullptr);
  ASSERT_TRUE(stream);
  // The format follows printf, so a doubled percent sign writes a single one.
  stream->write("%%!PS %d\n", 3);
  stream->write("%.3f lw\n", 1.5);
  // The close must come before the file is read back, since buffered text may not have reached it
  // yet.
  EXPECT_TRUE(stream->close());
  EXPECT_TRUE(stream->text().empty()) << "file streams keep no copy";
  std::stringstream read;
  read << std::ifstream(path).rdbuf();
  EXPECT_EQ(read.str(), "%!PS 3\n1.500 lw\n");

  stream->writeText("late");
  EXPECT_FALSE(stream->good()) << "a write after the close is lost and must show";

  const auto missing = PVPSStream::openFile(folder->path() + "/missing/out.ps");
  // The folder in between does not exist, and opening the file does not create it.
  EXPECT_FALSE(missing);
  EXPECT_FALSE(missing.error().empty());
}

TEST(PVPSStream, FullDiskMakesTheStreamBad)
{
  // This Linux device accepts an open but fails writes as if the disk were full.
  std::unique_ptr<PVPSStream> stream = PVPSStream::openFile("/dev/full").valueOr(nullptr);
  if (!stream)
    GTEST_SKIP() << "/dev/full is not available";
  // Larger than the file buffer, so that the failure surfaces while writing
  // or at the latest when closing.
  std::string block(1 << 16, 'x');
  stream->writeText(block);
  const auto closed = stream->close();
  EXPECT_FALSE(closed);
  EXPECT_FALSE(closed.error().empty()) << "a failure always says why";
  EXPECT_FALSE(stream->good());
}

}  // namespace
