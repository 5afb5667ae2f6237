/*
 * Checks that formatC and parseDouble keep the decimal point under a comma locale, that long
 * output arrives whole, and that parsing reports a leading number and how far it read. The
 * expected values are literals, so nothing here depends on the machine's own locale.
 */
#include "platform/values/CNumbers.h"

#include "support/DecimalCommaLocale.h"

#include <clocale>
#include <gtest/gtest.h>
#include <locale>

namespace {

TEST(CNumbers, FormattingIgnoresADecimalCommaLocale)
{
  DecimalCommaLocale german;
  ASSERT_TRUE(german.active()) << "scripts/setup generates de_DE.UTF-8";
  // Plain snprintf must print a comma first; otherwise the checks below would pass without testing
  // anything.
  char native[32];
  std::snprintf(native, sizeof native, "%.1f", 0.5);
  ASSERT_STREQ(native, "0,5") << "the locale should really use a decimal comma";

  EXPECT_EQ(platform::formatC("%.3f", 12.0), "12.000");
  EXPECT_EQ(platform::formatC("[%.3f %.3f ] %d d", 12.0, 0.25, 0), "[12.000 0.250 ] 0 d");
  EXPECT_EQ(platform::formatC("%.17g", 0.1), "0.10000000000000001");
  EXPECT_EQ(platform::parseDouble("1.5"), 1.5);
}

TEST(CNumbers, LongOutputIsNotCut)
{
  std::string wide(1000, 'x');
  EXPECT_EQ(platform::formatC("%s%.2f", wide.c_str(), 1.0), wide + "1.00");
}

TEST(CNumbers, ParsingReadsLeadingNumbers)
{
  struct Case {
    const char* text;
    std::optional<double> value;
    std::size_t consumed;
  };
  // The count includes leading blanks: two blanks and the five characters of -1.25 make 7.
  const Case cases[] = {
      {"  -1.25, rest", -1.25, 7}, {"+2", 2.0, 2}, {".5", 0.5, 2}, {"3e2}", 300.0, 3},
      {"abc", std::nullopt, 0},    {"", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    std::size_t consumed = 0;
    auto value = platform::parseDouble(c.text, &consumed);
    EXPECT_EQ(value, c.value) << c.text;
    // The count is compared only after a successful parse.
    if (value) {
      EXPECT_EQ(consumed, c.consumed) << c.text;
    }
  }
  EXPECT_EQ(platform::parseInteger(" -42x"), -42);
  EXPECT_EQ(platform::parseInteger("x"), std::nullopt);
}

}  // namespace
