#pragma once
// Numbers in stored and exchanged text (PostScript, PDF, dash names, point
// strings, property lists) are always written and read in the C locale: a
// German desktop must never turn 0.5 into "0,5" inside a PostScript file.

#include <cstdarg>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// printf-style formatting with '.' as the decimal separator, whatever the
// process or thread locale is.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformatC(const char* format, va_list args);

// Reads a decimal number ("-1.5", "+2", "3e4", ".25") at the start of `text`,
// after optional white space. Answers nothing when no number is there; when
// `consumed` is given it receives the count of characters read.
std::optional<double> parseDouble(std::string_view text, std::size_t* consumed = nullptr);

// The same for a whole signed integer.
std::optional<long long> parseInteger(std::string_view text, std::size_t* consumed = nullptr);

// Switches the calling thread to the C locale while it lives, around calls
// into C libraries that format or parse numbers with the current locale.
// Other threads keep their locale.
class ScopedCLocale {
public:
  ScopedCLocale();
  ~ScopedCLocale();
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
  locale_t previous_;
};

}  // namespace platform
