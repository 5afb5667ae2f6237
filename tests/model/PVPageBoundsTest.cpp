// The document's print arguments and its paper and printable-area paths:
// the paper turned to its orientation (and kept so), the print scale
// dividing both, a scale that cannot divide printing at 100 %, and paths
// that follow a file read after they were made.
#include "model/PVGraphicsDocument.h"
#include "model/PVPrintArguments.h"

#include "platform/plist/PlistSerialization.h"
#include "platform/system/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::Rect;

// Orientation 0 is portrait and 1 landscape. Without an imageable rect, the margins expected below
// are the paper inset by 18 points.
PVPrintInfo printInfoWithPaper(std::int64_t orientation, double width, double height, double scale = 1,
                               std::optional<Rect> imageable = std::nullopt)
{
  PVPrintInfo info;
  info.orientation = orientation;
  info.paperWidth = width;
  info.paperHeight = height;
  info.scalingFactor = scale;
  info.imageableBounds = imageable;
  return info;
}

TEST(PVPageBoundsTest, PaperIsTurnedToItsOrientationAndDividedByTheScale)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    PVPrintInfo info;
    platform::Size storedPaper;
    Rect bounds;
    Rect margins;
  };
  // The sides are swapped where they contradict the orientation: 792 by 612 as portrait is stored
  // as 612 by 792. The scale divides both paths, so at 0.5 the width 612 becomes 1224 and the
  // imageable x 10 becomes 20. Dividing by zero, a negative number or NaN would give infinite,
  // mirrored or NaN bounds, so those scales count as 1. The inset margins are 612 - 36 = 576 and
  // 792 - 36 = 756.
  const Case cases[] = {
      {"portrait holding a landscape size",
       printInfoWithPaper(0, 792, 612),
       {612, 792},
       {0, 0, 612, 792},
       {18, 18, 576, 756}},
      {"landscape holding a portrait size",
       printInfoWithPaper(1, 612, 792),
       {792, 612},
       {0, 0, 792, 612},
       {18, 18, 756, 576}},
      {"scale 0.5 doubles",
       printInfoWithPaper(0, 612, 792, 0.5, Rect{10, 20, 500, 700}),
       {612, 792},
       {0, 0, 1224, 1584},
       {20, 40, 1000, 1400}},
      {"scale 1", printInfoWithPaper(0, 612, 792, 1), {612, 792}, {0, 0, 612, 792}, {18, 18, 576, 756}},
      {"scale 0", printInfoWithPaper(0, 612, 792, 0), {612, 792}, {0, 0, 612, 792}, {18, 18, 576, 756}},
      {"negative scale", printInfoWithPaper(0, 612, 792, -2), {612, 792}, {0, 0, 612, 792}, {18, 18, 576, 756}},
      {"scale not a number", printInfoWithPaper(0, 612, 792, nan), {612, 792}, {0, 0, 612, 792}, {18, 18, 576, 756}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PVGraphicsDocument doc;
    doc.printInfo = c.info;
    // The print info has to be in place before this call, as both paths are built from it.
    doc.setPageBoundsPaths();
    EXPECT_EQ(doc.printInfo.paperSize(), c.storedPaper);
    EXPECT_EQ(doc.pageBoundsPath().bounds(), c.bounds);
    EXPECT_EQ(doc.pageMarginsPath().bounds(), c.margins);
  }
}

TEST(PVPageBoundsTest, PathsAreHairlinesAndTheMarginsDashed)
{
  PVGraphicsDocument doc;
  // Made on first request, without a call to build them.
  EXPECT_EQ(doc.pageBoundsPath().bounds(), Rect(0, 0, 612, 792));
  EXPECT_EQ(doc.pageBoundsPath().lineWidth(), 1);
  EXPECT_TRUE(doc.pageBoundsPath().dashPattern().empty());
  EXPECT_EQ(doc.pageMarginsPath().lineWidth(), 1);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(doc.pageMarginsPath().dashPattern(), (std::vector<double>{1, 1}));
  EXPECT_EQ(doc.pageMarginsPath().dashPhase(), 0);
}

TEST(PVPageBoundsTest, ReadingAFileRebuildsThePaths)
{
  std::optional<platform::TemporaryFolder> folder = platform::TemporaryFolder::create("page-bounds-test");
  ASSERT_TRUE(folder);
  const std::string file = folder->path() + "/a4.pl2";
  {
    PVGraphicsDocument a4;
    a4.printInfo = printInfoWithPaper(0, 595, 842);
    // Print arguments are not kept in the file.
    a4.printArguments()[kPVScaleKey] = 3.0;
    ASSERT_TRUE(a4.writeToFile(file));
  }
  PVGraphicsDocument doc;
  // Asking for the bounds here makes the paths before the file is read. Otherwise they would be
  // made on first request afterwards, and the test could not tell whether reading rebuilds them.
  EXPECT_EQ(doc.pageBoundsPath().bounds(), Rect(0, 0, 612, 792));
  ASSERT_TRUE(doc.readFromFile(file, kPellmarkFileType));
  EXPECT_EQ(doc.pageBoundsPath().bounds(), Rect(0, 0, 595, 842));
  // Had the scale of 3 been written to the file, it would show here as a difference from the
  // defaults.
  EXPECT_EQ(doc.printArguments(), defaultPrintArguments());
}

TEST(PVPageBoundsTest, PrintArgumentsStartAsOnePageAtFullSize)
{
  PVGraphicsDocument doc;
  const platform::PlistDictionary& args = doc.printArguments();
  EXPECT_EQ(*args.string(kPVPrintTypeKey), kPVPrintPage);
  // Compared without dereferencing, so a missing key fails the check. The area's four numbers are
  // dereferenced and need their keys to be present.
  EXPECT_EQ(args.number(kPVScaleKey), 1);
  EXPECT_EQ(Rect(*args.number(kPVAreaXKey), *args.number(kPVAreaYKey), *args.number(kPVAreaWidthKey),
                 *args.number(kPVAreaHeightKey)),
            Rect(0, 0, 756, 576));
  EXPECT_EQ(args.number(kPVAreaOverlapKey), 18);
  EXPECT_EQ(args.boolean(kPVShowColorchipsKey), false);
  EXPECT_EQ(args.boolean(kPVPrintSelectionOnlyKey), false);
}

}  // namespace
