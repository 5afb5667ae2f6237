/*
 * Checks dash patterns from the name that encodes them to the places that use them: the parsed
 * lengths, the PDF and PostScript dash operator, the dash of a path and the preview image. A name
 * starts with a count, followed by the lengths. The manager looks names up in a table, which
 * loadSystemLineDashes or addLineDashWithName has to fill first. A name it does not hold is
 * written, and set on a path, as a solid line, but gives no preview.
 */
#include "graphics/linestyle/PVLineDashManager.h"

#include "support/DecimalCommaLocale.h"
#include "graphics/fixtures/PreviewInk.h"

#include <cmath>
#include <gtest/gtest.h>

using platform::BezierPath;

namespace {

std::string dashText(const PVLineDashManager& manager, std::string_view name)
{
  PVPSStream stream;
  manager.pdfAndPSWriteLineDash(name, stream);
  return stream.text();
}

TEST(PVLineDash, NameEncodesThePattern)
{
  // The float nearest to 0.1 is about 0.1000000015, so an exact comparison with the double 0.1
  // would fail.
  const double tenth = static_cast<double>(0.1f);  // lengths are held in single precision
  struct Case {
    const char* name;
    std::vector<double> lengths;
  };
  const Case cases[] = {
      {"2 12 12", {12, 12}},
      {"2 1 9", {1, 9}},
      {"1 0.1", {tenth}},
      {"3 3.000000.1 4 5", {3, 4, 5}},  // text after a number is ignored
      {"2.5 4 4", {4, 4}},              // the count is an integer
      {"2  12 12", {0, 12}},            // an empty field reads 0
      {"2 inf nan", {0, 0}},            // no decimal numbers
      {"2 1e40 3", {0, 3}},             // beyond single precision
      {"2 x7 3", {0, 3}},
      {"4 1 2", {1, 2}},                // more announced than present
      {"3", {}},
      {"0 5 5", {}},
      {"-3 1 2", {}},
      {"abc 1 2", {}},
  };
  for (const Case& c : cases) {
    std::optional<PVLineDash> dash = PVLineDash::withName(c.name);
    ASSERT_TRUE(dash) << c.name;
    EXPECT_EQ(dash->name(), c.name);
    EXPECT_EQ(dash->segmentArray(), c.lengths) << c.name;
    EXPECT_EQ(dash->count(), static_cast<std::int64_t>(c.lengths.size())) << c.name;
  }
  // The bound applies to the announced count, not to the lengths present: 257 is refused with two
  // lengths after it, 256 is accepted with the same two.
  for (const char* absurd : {"257 1 2", "99999999999999999999 1 2", "1000000000"})
    EXPECT_FALSE(PVLineDash::withName(absurd)) << absurd;
  EXPECT_TRUE(PVLineDash::withName("256 1 2"));
}

TEST(PVLineDashManager, WritesTheDashOperator)
{
  PVLineDashManager manager;
  manager.loadSystemLineDashes();
  // Added first, so that the negative and all-zero patterns are judged by their lengths and not
  // missed in the lookup as 2 7 7 is. A zero beside positive lengths is still written as a dash.
  for (const char* name : {"1 0.1", "2 -5 5", "2 0 0", "3 0 4 2"})
    manager.addLineDashWithName(name);
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"2 12 12", "[12.000 12.000 ] 0 d\n"},
      {"2 1 9", "[1.000 9.000 ] 0 d\n"},
      {"1 0.1", "[0.100 ] 0 d\n"},
      {"3 0 4 2", "[0.000 4.000 2.000 ] 0 d\n"},
      {"", "[] 0 d\n"},             // solid
      {"2 7 7", "[] 0 d\n"},        // not in the table
      {"2 -5 5", "[] 0 d\n"},       // drawn solid; PostScript would refuse it
      {"2 0 0", "[] 0 d\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dashText(manager, c.name), c.text) << '"' << c.name << '"';

  DecimalCommaLocale german;
  // Without the locale the two checks below would pass without showing that the decimal separator
  // stays a point.
  ASSERT_TRUE(german.active()) << "scripts/setup generates de_DE.UTF-8";
  EXPECT_EQ(dashText(manager, "2 12 12"), "[12.000 12.000 ] 0 d\n");
  EXPECT_EQ(dashText(manager, "1 0.1"), "[0.100 ] 0 d\n");
}

TEST(PVLineDashManager, KeepsOnePatternPerNameInMenuOrder)
{
  PVLineDashManager manager;
  std::vector<std::string> heard;
  // Set before the system patterns are loaded, since their four additions are expected in the
  // record too.
  manager.setAdditionObserver([&](const PVLineDash& dash) { heard.push_back(dash.name()); });
  manager.loadSystemLineDashes();
  const std::vector<std::string> system{"2 12 12", "2 6 6", "2 2 2", "2 1 9"};
  EXPECT_EQ(manager.lineDashNames(), system);

  // Adding a name again returns it, but neither repeats it in the list nor calls the observer.
  EXPECT_EQ(manager.addLineDashWithName("2 6 6"), "2 6 6");
  EXPECT_EQ(manager.addLineDashWithName("2 3 1"), "2 3 1");
  EXPECT_EQ(manager.addLineDashWithName(""), "") << "a solid line has no name";
  EXPECT_EQ(manager.addLineDashWithName("100000 1 2"), "") << "absurd counts are refused";
  EXPECT_FALSE(manager.lineDashNamed("100000 1 2"));

  std::vector<std::string> expected = system;
  expected.push_back("2 3 1");
  EXPECT_EQ(manager.lineDashNames(), expected);
  EXPECT_EQ(heard, expected) << "each pattern is announced once";
}

TEST(PVLineDashManager, SetsOrClearsThePathDash)
{
  PVLineDashManager manager;
  manager.loadSystemLineDashes();
  BezierPath path;
  manager.setLineDashNamed("2 12 12", path);
  EXPECT_EQ(path.dashPattern(), (std::vector<double>{12, 12}));
  EXPECT_EQ(path.dashPhase(), 0);

  for (const char* solid : {"", "2 5 5"}) {
    // Set afresh in each round, so that the empty pattern and the zero phase show what the call
    // cleared.
    path.setLineDash({3, 3}, 1);
    manager.setLineDashNamed(solid, path);
    EXPECT_TRUE(path.dashPattern().empty()) << '"' << solid << '"';
    EXPECT_EQ(path.dashPhase(), 0);
  }
}

TEST(PVLineDashManager, PreviewShowsTheGaps)
{
  PVLineDashManager manager;
  manager.loadSystemLineDashes();
  std::optional<platform::Image> preview = manager.previewImage("2 12 12");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->size(), PVLineDashManager::kPreviewSize);
  // Dashes over 0 to 12, 24 to 36...; the line is 2 wide and ends at 85.
  EXPECT_GT(inkInColumn(*preview, 6), 0);
  // Columns 6, 18 and 30 are the middles of the first dash, the first gap and the second dash, six
  // units from where the ink starts or stops.
  EXPECT_EQ(inkInColumn(*preview, 18), 0);
  EXPECT_GT(inkInColumn(*preview, 30), 0);
  EXPECT_EQ(inkInColumn(*preview, 88), 0);
  EXPECT_FALSE(manager.previewImage("2 5 5"));
}

}  // namespace
