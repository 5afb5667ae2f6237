/*
 * Converts between percentage text and magnification numbers without keeping any state;
 * zoomFactor() runs the text through parse(), clamps the result and divides it by the current
 * magnification.
 */
#include "canvas/view/PVMagnificationText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace PVMagnificationText {

std::optional<double> parse(const std::string& text)
{
  std::string number = text;
  while (!number.empty() && std::isspace(static_cast<unsigned char>(number.back())))
    number.pop_back();
  // Just one sign is removed: "150 % " passes, while "150%%" leaves a '%' that the end check below
  // refuses.
  if (!number.empty() && number.back() == '%')
    number.pop_back();
  const char* start = number.c_str();
  while (std::isspace(static_cast<unsigned char>(*start)))
    ++start;
  if (*start == '\0')
    return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  while (end && std::isspace(static_cast<unsigned char>(*end)))
    ++end;
  if (!end || *end != '\0' || !std::isfinite(value) || !(value > 0))
    return std::nullopt;
  return value;
}

std::string format(double magnification)
{
  char text[64];
  if (magnification < 1)
    std::snprintf(text, sizeof text, "%.1f%%", magnification * 100);
  else
    std::snprintf(text, sizeof text, "%.0f%%", magnification * 100);
  return text;
}

std::optional<double> zoomFactor(const std::string& text, double current)
{
  const std::optional<double> percent = parse(text);
  if (!percent || !(current > 0) || !std::isfinite(current))
    return std::nullopt;
  // "10000" means 100 and is held to 64; from a current magnification of 2 the factor is then 32.
  const double wanted = std::clamp(*percent * 0.01, kSmallestTyped, kLargestTyped);
  const double factor = wanted / current;
  // A tiny current magnification can still overflow the division, as 64 / 1e-308 does.
  if (!(factor > 0) || !std::isfinite(factor))
    return std::nullopt;
  return factor;
}

}  // namespace PVMagnificationText
