// Number formats: fraction digits and suffix from a pattern, shown in a
// locale, read with or without the suffix and with either separator.

#include "platform/gui/controls/common/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace pellmark::testing {
namespace {

using platform::gui::NumberFormat;

// Runs tables of patterns, values and texts through formats that fromPattern builds, checking the
// parts read from the pattern, then format and parse. A result can be empty, so a format is usable
// only where its pattern was accepted. Three tests pass their locale, which keeps them independent
// of the machine; the last leaves it out and picks its expectations from the environment.
TEST(NumberFormatTest, PatternsGiveDigitsAndSuffix)
{
  struct Case {
    const char* pattern;
    int minDigits;
    int maxDigits;
    const char* suffix;
  };
  // Zeros after the point are required digits and a # there is optional, so "0.00#" gives 2 to 3.
  // The # in "#0.000" stands before the point and adds nothing to the fraction. The suffix keeps
  // its leading space.
  for (const Case& c :
       {Case{"0.00# in", 2, 3, " in"}, Case{"0.# pt", 0, 1, " pt"}, Case{"0", 0, 0, ""}, Case{"#0.000", 3, 3, ""}}) {
    SCOPED_TRACE(c.pattern);
    const auto format = NumberFormat::fromPattern(c.pattern, QLocale::c());
    // Ends the test here, because the lines below dereference the result.
    ASSERT_TRUE(format);
    EXPECT_EQ(format->minimumFractionDigits(), c.minDigits);
    EXPECT_EQ(format->maximumFractionDigits(), c.maxDigits);
    EXPECT_EQ(format->suffix(), c.suffix);
  }
  EXPECT_FALSE(NumberFormat::fromPattern("in", QLocale::c()));
  // An optional digit may not come before a required one.
  EXPECT_FALSE(NumberFormat::fromPattern("0.#0", QLocale::c()));
}

TEST(NumberFormatTest, ShownInTheLocale)
{
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QLocale german(QLocale::German, QLocale::Germany);
  struct Case {
    const char* pattern;
    const QLocale* locale;
    double value;
    const char* text;
  };
  // At most three digits turn 1.23456 into 1.235, while 0.5 is padded to two. With one optional
  // digit 7.04 rounds to 7.0 and drops both zero and point. German 1234.5 gets no grouping mark,
  // and -0.01 rounds to zero and loses its sign.
  const std::vector<Case> cases = {
      {"0.00# in", &english, 0.5, "0.50 in"}, {"0.00# in", &english, 1.23456, "1.235 in"},
      {"0.# pt", &english, 7, "7 pt"},        {"0.# pt", &english, 7.04, "7 pt"},
      {"0.00# in", &german, 0.5, "0,50 in"},  {"0.00# in", &german, 1234.5, "1234,50 in"},
      {"0.# pt", &english, -0.01, "0 pt"},    {"0.00# in", &english, -2.5, "-2.50 in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + std::string(" ") + std::to_string(c.value));
    EXPECT_EQ(NumberFormat::fromPattern(c.pattern, *c.locale)->format(c.value), c.text);
  }
}

TEST(NumberFormatTest, ReadWithOrWithoutSuffixAndEitherSeparator)
{
  const QLocale german(QLocale::German, QLocale::Germany);
  const auto de = *NumberFormat::fromPattern("0.00# in", german);
  const auto en = *NumberFormat::fromPattern("0.00# in", QLocale(QLocale::English, QLocale::UnitedStates));
  struct Case {
    const NumberFormat* format;
    const char* text;
    std::optional<double> value;
  };
  // Spaces around the text and a missing space before the suffix are accepted, but another unit is
  // not. 1e400 is beyond what a double holds.
  const std::vector<Case> cases = {
      {&de, "2,5", 2.5},
      {&de, "2.5", 2.5},
      {&de, "2,5 in", 2.5},
      {&de, " 2,5in ", 2.5},
      {&de, "-1,25", -1.25},
      {&en, "2.5 in", 2.5},
      {&en, "3", 3.0},
      {&en, "2.5 cm", std::nullopt},
      {&en, "", std::nullopt},
      {&en, "in", std::nullopt},
      {&en, "1e400", std::nullopt},
      {&en, "nan", std::nullopt},
      {&en, "1.2.3", std::nullopt},
      {&de, "2,5,1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Compares optionals, so a refused text must give no value; a zero would fail.
    EXPECT_EQ(c.format->parse(c.text), c.value);
  }
}

// The default locale is the user's: run with LC_ALL=de_DE.UTF-8, a German
// desktop shows a decimal comma.
TEST(NumberFormatTest, FollowsTheUsersLocale)
{
  const auto format = *NumberFormat::fromPattern("0.00# in");
  const char* all = std::getenv("LC_ALL");
  if (all && std::strncmp(all, "de_DE", 5) == 0) {
    EXPECT_EQ(format.format(0.5), "0,50 in");
    EXPECT_EQ(format.parse("2,5"), 2.5);
    EXPECT_EQ(format.parse("2.5"), 2.5);
  } else {
    // Elsewhere the expected text is built from the default locale's own decimal point.
    EXPECT_EQ(format.format(0.5), "0" + QLocale().decimalPoint().toStdString() + "50 in");
  }
}

}  // namespace
}  // namespace pellmark::testing
