/*
 * Reads a dash pattern out of its name and applies it to a path or writes it as a dash operator.
 * withName splits the name into fields, settles the count and only then reads the lengths, so a
 * refused name yields no object. The stream output asks dashes() first, while a path receives the
 * lengths unchecked.
 */
#include "graphics/linestyle/PVLineDash.h"

#include "platform/values/CNumbers.h"
#include "platform/runtime/DebugLog.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <string_view>

namespace {

std::vector<std::string_view> splitOnBlanks(std::string_view name)
{
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t blank = name.find(' ', start);
    // Blanks are not merged: "2  12" gives "2", an empty field and "12". A name without blanks
    // gives one field, so the result is never empty and withName may take its front.
    fields.push_back(name.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
    if (blank == std::string_view::npos)
      return fields;
    start = blank + 1;
  }
}

// The count field; nothing when it holds a number too large to be a count.
std::optional<std::int64_t> readCount(std::string_view field)
{
  if (std::optional<long long> count = platform::parseInteger(field))
    return *count;
  // The parse failed, either for want of digits or because there were too many. Only the second
  // refuses the name; "abc" counts as 0 and gives a solid pattern.
  std::size_t i = 0;
  while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i])))
    ++i;
  if (i < field.size() && (field[i] == '+' || field[i] == '-'))
    ++i;
  // Digits that do not fit a 64-bit integer.
  if (i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])))
    return std::nullopt;
  return 0;
}

double readLength(std::string_view field)
{
  std::optional<double> value = platform::parseDouble(field);
  // Words such as "inf" and "nan" are no decimal numbers; values beyond
  // single precision have no length to hold.
  if (!value || !std::isfinite(*value) || std::fabs(*value) > FLT_MAX)
    return 0;
  // The limit above keeps this narrowing to float within range.
  return static_cast<double>(static_cast<float>(*value));
}

}  // namespace

PVLineDash::PVLineDash(std::string name, std::vector<double> segments)
    : name_(std::move(name)), segments_(std::move(segments))
{
}

std::optional<PVLineDash> PVLineDash::withName(std::string name)
{
  std::vector<std::string_view> fields = splitOnBlanks(name);
  std::optional<std::int64_t> count = readCount(fields.front());
  if (!count || *count > kMaxCount) {
    platform::debugLogf("line dash \"%s\" refused: count beyond %lld", name.c_str(),
                        static_cast<long long>(kMaxCount));
    return std::nullopt;
  }
  // The count field itself is not a length. "5 3 4" announces 5 but has 2 present, so 2 are read
  // and the name stays as given.
  std::int64_t present = static_cast<std::int64_t>(fields.size()) - 1;
  if (*count > present) {
    platform::debugLogf("line dash \"%s\": %lld lengths announced, %lld present", name.c_str(),
                        static_cast<long long>(*count), static_cast<long long>(present));
    count = present;
  }
  std::vector<double> segments;
  // Field 0 is the count, so lengths start at 1; a negative count runs no pass.
  for (std::int64_t i = 1; i <= *count; ++i)
    segments.push_back(readLength(fields[static_cast<std::size_t>(i)]));
  // The fields are views into name, so it may be moved only after the last length has been read.
  return PVLineDash(std::move(name), std::move(segments));
}

void PVLineDash::setDashForPath(platform::BezierPath& path) const
{
  path.setLineDash(segments_, 0);
}

bool PVLineDash::dashes() const
{
  bool anyPositive = false;
  for (double length : segments_) {
    // One negative length makes the whole pattern solid, whatever the others are; lengths that are
    // all 0, or no lengths, fall through to false as well.
    if (length < 0)
      return false;
    anyPositive = anyPositive || length > 0;
  }
  return anyPositive;
}

void PVLineDash::pdfAndPSWriteLineDashTofile(PVPSStream& stream) const
{
  if (!dashes()) {
    writeSolidLineDash(stream);
    return;
  }
  stream.writeText("[");
  for (double length : segments_)
    stream.write("%.3f ", length);
  stream.writeText("] 0 d\n");
}

void writeSolidLineDash(PVPSStream& stream)
{
  stream.writeText("[] 0 d\n");
}
