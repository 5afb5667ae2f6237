/*
 * Tries the exact font name first and falls back to the system font, both at the same size.
 */
#include "graphics/text/FontAdditions.h"

#include <optional>

namespace {

constexpr char kInitialFontName[] = "Times";
constexpr double kInitialFontSize = 36;

}  // namespace

platform::Font initialFont()
{
  if (std::optional<platform::Font> times = platform::Font::named(kInitialFontName, kInitialFontSize))
    return *times;
  return platform::Font::systemFont(kInitialFontSize);
}
