#include "platform/runtime/ProblemReport.h"

#include <gtest/gtest.h>

namespace {

using platform::Problem;
using platform::ProblemPlace;
using platform::ProblemReport;

TEST(ProblemReport, EntriesNameThePlacesTheyWereFoundIn)
{
  ProblemReport report;
  report.report("The file's title is damaged.");
  {
    ProblemReport::Place layer(report, "layer", 2);
    {
      ProblemReport::Place group(report, "graphic", 5);
      ProblemReport::Place member(report, "member", 1);
      report.report("A colour could not be read.");
    }
    report.report("A layer name is damaged.");
  }
  {
    ProblemReport::Place windowState(report, "window state");
    report.report("The magnification is damaged.");
  }
  report.report("The object count is damaged.");

  // Kept as words and numbers, so that a window can translate them.
  const std::vector<Problem> expected = {
      {"The file's title is damaged.", {}},
      {"A colour could not be read.", {{"layer", 2}, {"graphic", 5}, {"member", 1}}},
      {"A layer name is damaged.", {{"layer", 2}}},
      {"The magnification is damaged.", {{"window state", 0}}},
      {"The object count is damaged.", {}},
  };
  EXPECT_EQ(report.entries(), expected);
  EXPECT_EQ(report[1].whereText(), "layer 2 \u203a graphic 5 \u203a member 1");
  EXPECT_EQ(report[3].whereText(), "window state");
  EXPECT_EQ(report[4].whereText(), "");
}

TEST(ProblemReport, AppendedReportsArePlacedInsideTheCurrentPlace)
{
  ProblemReport brush;
  {
    ProblemReport::Place motif(brush, "motif");
    brush.report("A graphic could not be read.");
  }
  brush.report("The colour could not be read.");

  ProblemReport document;
  document.report("The font list is damaged.");
  {
    ProblemReport::Place slot(document, "brush", 3);
    document.append(brush);
  }
  ASSERT_EQ(document.size(), 3u);
  EXPECT_EQ(document[1].where, (std::vector<ProblemPlace>{{"brush", 3}, {"motif", 0}}));
  EXPECT_EQ(document[2].whereText(), "brush 3");

  EXPECT_EQ(document.sentences(),
            (std::vector<std::string>{"The font list is damaged.", "A graphic could not be read. (brush 3 \u203a motif)",
                                      "The colour could not be read. (brush 3)"}));
  document.clear();
  EXPECT_TRUE(document.empty());
}

}  // namespace
