/*
 * Formats and parses numbers the same way under any user locale. Formatting runs vsnprintf()
 * inside a ScopedCLocale; parsing needs no such switch, because std::from_chars ignores locales.
 * It also accepts neither leading blanks nor a plus, so both parsers step over those first.
 */
#include "platform/values/CNumbers.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace platform {
namespace {

// One C locale for the whole process; uselocale() switches only the calling
// thread, so formatting never disturbs the rest of the program.
locale_t cLocale()
{
  static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return locale;
}

std::size_t skipSpace(std::string_view text)
{
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
    ++i;
  return i;
}

}  // namespace

// uselocale() returns the thread's former locale, so nested scopes unwind in reverse order.
ScopedCLocale::ScopedCLocale() : previous_(uselocale(cLocale())) {}

ScopedCLocale::~ScopedCLocale()
{
  uselocale(previous_);
}

std::string vformatC(const char* format, va_list args)
{
  ScopedCLocale scope;
  va_list copy;
  // The first vsnprintf() uses up the list it is given, so args itself stays fresh for a second
  // pass.
  va_copy(copy, args);
  char small[256];
  int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0)
    return {};
  // length excludes the terminating null: 255 characters still fit, 256 need the larger buffer of
  // 257.
  if (static_cast<std::size_t>(length) < sizeof small)
    return std::string(small, static_cast<std::size_t>(length));
  std::vector<char> large(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(large.data(), large.size(), format, args);
  return std::string(large.data(), static_cast<std::size_t>(length));
}

std::string formatC(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::string result = vformatC(format, args);
  va_end(args);
  return result;
}

std::optional<double> parseDouble(std::string_view text, std::size_t* consumed)
{
  std::size_t start = skipSpace(text);
  std::size_t pos = start;
  if (pos < text.size() && text[pos] == '+')
    ++pos;  // from_chars refuses a leading plus
  double value = 0;
  auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  if (error != std::errc())
    return std::nullopt;
  // Counted from the start of text, skipped characters included: " +2.5x" gives 5. On failure,
  // overflow included, it stays unwritten.
  if (consumed)
    *consumed = static_cast<std::size_t>(end - text.data());
  return value;
}

std::optional<long long> parseInteger(std::string_view text, std::size_t* consumed)
{
  std::size_t pos = skipSpace(text);
  if (pos < text.size() && text[pos] == '+')
    ++pos;
  long long value = 0;
  auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  if (error != std::errc())
    return std::nullopt;
  // Parsing stops at the first non-digit, so "1.5" yields 1 with a count of 1.
  if (consumed)
    *consumed = static_cast<std::size_t>(end - text.data());
  return value;
}

}  // namespace platform
