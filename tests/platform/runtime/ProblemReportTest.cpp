/*
 * Checks how problems are collected together with the place where they were found. Place objects
 * push a name and number onto the report's current path and take it off at the end of their scope,
 * and report() stores the sentence with that path. Repeats of a sentence are kept up to a limit
 * and then counted, and sentences beyond a limit of distinct kinds are counted without being
 * listed. Appending one report to another keeps both the paths and the counts.
 */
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
      // Two places in one block are destroyed in reverse order, so the member leaves the path
      // before the group does, and the next report is back at "layer 2".
      ProblemReport::Place member(report, "member", 1);
      report.report("A colour could not be read.");
    }
    report.report("A layer name is damaged.");
  }
  {
    // Without a number the place is stored with 0, and whereText() then leaves the number out.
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
    // Appended entries keep their own path behind the current one: "motif" becomes "brush 3"
    // followed by "motif", and an entry without a place becomes just "brush 3".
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

TEST(ProblemReport, OfEachKindTheFirstFewAreKeptAndTheRestCounted)
{
  ProblemReport report;
  // The colour sentence comes in each round and the name sentence in even rounds, which makes
  // 100000 + 50000, plus one title: 150001 in all.
  for (std::size_t i = 1; i <= 100000; ++i) {
    ProblemReport::Place graphic(report, "graphic", i);
    report.report("A colour could not be read.");
    if (i % 2 == 0)
      report.report("A name is damaged.");
  }
  report.report("The title is damaged.");

  ASSERT_EQ(report.size(), 2 * ProblemReport::kEntriesPerKind + 1);
  EXPECT_EQ(report.totalCount(), 150001u);
  // The kept ones are the first, in the order they were found.
  EXPECT_EQ(report[0].where, (std::vector<ProblemPlace>{{"graphic", 1}}));
  EXPECT_EQ(report[1].where, (std::vector<ProblemPlace>{{"graphic", 2}}));
  const std::vector<std::string> sentences = report.sentences();
  ASSERT_EQ(sentences.size(), report.size());
  // With five entries kept per kind, the fifth colour problem (graphic 5) is entry 6, as two name
  // problems came in between. It carries the remainder, 100000 - 5 = 99,995. The fifth name
  // problem is at graphic 10.
  EXPECT_EQ(sentences[6], "A colour could not be read. (graphic 5) \u2014 and 99,995 more like this");
  EXPECT_EQ(sentences[9], "A name is damaged. (graphic 10) \u2014 and 49,995 more like this");
  EXPECT_EQ(sentences[10], "The title is damaged.");
}

TEST(ProblemReport, KindsBeyondTheLimitAreOnlyCountedAndAppendingKeepsTheCounts)
{
  ProblemReport brush;
  // Seven sentences more than the limit of kinds, so the last seven are merely counted.
  for (std::size_t i = 0; i < ProblemReport::kMaxKinds + 7; ++i)
    brush.report("Value " + std::to_string(i) + " is damaged.");
  for (int i = 0; i < 12; ++i)
    brush.report("Value 0 is damaged.");
  // "Value 0" has now been reported 13 times: five are kept and eight counted on the fifth. The
  // other listed kinds have one entry each.
  EXPECT_EQ(brush.size(), ProblemReport::kMaxKinds + ProblemReport::kEntriesPerKind - 1);
  EXPECT_EQ(brush.unlistedCount(), 7u);
  EXPECT_EQ(brush.sentences().back(), "And 7 other problems.");

  ProblemReport document;
  for (int i = 0; i < 3; ++i)
    document.report("Value 0 is damaged.");
  {
    ProblemReport::Place slot(document, "brush", 1);
    document.append(brush);
  }
  EXPECT_EQ(document.totalCount(), 3 + brush.totalCount());
  EXPECT_EQ(document.unlistedCount(), 7u);
  // Five of the sentence kept, three of them the document's own; the last
  // carries the brush's count of those it left out.
  std::vector<const Problem*> valueZero;
  for (const Problem& problem : document)
    if (problem.what == "Value 0 is damaged.")
      valueZero.push_back(&problem);
  ASSERT_EQ(valueZero.size(), ProblemReport::kEntriesPerKind);
  // The document has room for two of the brush's five entries. The three left over count 1, 1 and
  // 9, the last being itself plus the eight it already stood for, which gives 11.
  EXPECT_EQ(valueZero.back()->moreLikeThis, 1u + 1 + 9);
  EXPECT_EQ(valueZero.back()->where, (std::vector<ProblemPlace>{{"brush", 1}}));
}

}  // namespace
