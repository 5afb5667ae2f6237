#pragma once
// The yardstick of the document benchmarks: what a plain program pays to read
// a drawing and write it back. The drawing is held as flat arrays of the
// graphics' numbers and strings (no objects per graphic) and stored as JSON
// text, read and written by the small hand-written reader and writer below.
// Whatever our own file costs beyond this is the price of the document model
// and its format.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One graphic is a row across the per-graphic arrays; its variable parts
// (colours, gradient, elements, points) are runs in shared arrays, found by
// offsets (-1: the graphic has none).
struct PlainDrawing {
  // Per graphic.
  std::vector<std::string> className;
  std::vector<std::int32_t> layer;
  std::vector<std::int32_t> group;  // the group's number in its layer, or -1
  std::vector<double> lineWidth;
  std::vector<std::int32_t> lineDash;  // in `dashNames`, or -1: solid
  std::vector<std::int32_t> blendMode;
  std::vector<std::int64_t> fillAt;      // 3 numbers in `colors`
  std::vector<std::int64_t> strokeAt;    // 3 numbers in `colors`
  std::vector<std::int64_t> gradientAt;  // kGradientNumbers in `gradients`
  std::vector<std::int64_t> elementsAt;  // a run of `elements`, to the next graphic's
  std::vector<std::int64_t> pointsAt;    // a run of `points`, to the next graphic's
  // Shared.
  std::vector<double> colors;
  std::vector<double> gradients;
  std::string elements;  // one letter an element: m, l, c, z
  std::vector<double> points;
  std::vector<std::string> dashNames;  // each name once

  // Start and end points, then t, r, g, b of each of two stops.
  static constexpr int kGradientNumbers = 12;

  std::size_t size() const { return className.size(); }

  void clear() { *this = PlainDrawing(); }

  // Starts a graphic; its runs are appended after.
  void beginGraphic(std::string name, std::int32_t onLayer, std::int32_t inGroup, double width)
  {
    className.push_back(std::move(name));
    layer.push_back(onLayer);
    group.push_back(inGroup);
    lineWidth.push_back(width);
    lineDash.push_back(-1);
    blendMode.push_back(0);
    fillAt.push_back(-1);
    strokeAt.push_back(-1);
    gradientAt.push_back(-1);
    elementsAt.push_back(static_cast<std::int64_t>(elements.size()));
    pointsAt.push_back(static_cast<std::int64_t>(points.size()));
  }
  // The place of the dash `name` in dashNames, added if new.
  std::int32_t dashNamed(std::string_view name)
  {
    for (std::size_t i = 0; i < dashNames.size(); ++i) {
      if (dashNames[i] == name)
        return static_cast<std::int32_t>(i);
    }
    dashNames.emplace_back(name);
    return static_cast<std::int32_t>(dashNames.size() - 1);
  }
  std::int64_t elementEnd(std::size_t i) const
  {
    return i + 1 < size() ? elementsAt[i + 1] : static_cast<std::int64_t>(elements.size());
  }
  std::int64_t pointEnd(std::size_t i) const
  {
    return i + 1 < size() ? pointsAt[i + 1] : static_cast<std::int64_t>(points.size());
  }
};

// --- Writing -------------------------------------------------------------------

namespace plainjson {

inline void number(std::string& out, double v)
{
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, written.ptr);
}

inline void numbers(std::string& out, const std::vector<double>& values, std::int64_t from, std::int64_t to)
{
  out += '[';
  for (std::int64_t i = from; i < to; ++i) {
    if (i > from)
      out += ',';
    number(out, values[static_cast<std::size_t>(i)]);
  }
  out += ']';
}

}  // namespace plainjson

inline std::string writePlainJson(const PlainDrawing& d)
{
  using namespace plainjson;
  std::string out;
  out.reserve(d.points.size() * 20 + d.size() * 160);
  out += "{\"graphics\":[";
  for (std::size_t i = 0; i < d.size(); ++i) {
    out += i ? ",\n{\"class\":\"" : "\n{\"class\":\"";
    out += d.className[i];
    out += "\",\"layer\":";
    number(out, d.layer[i]);
    out += ",\"group\":";
    number(out, d.group[i]);
    out += ",\"lineWidth\":";
    number(out, d.lineWidth[i]);
    if (d.lineDash[i] >= 0) {
      out += ",\"dash\":\"";
      out += d.dashNames[static_cast<std::size_t>(d.lineDash[i])];
      out += '"';
    }
    if (d.blendMode[i] != 0) {
      out += ",\"blend\":";
      number(out, d.blendMode[i]);
    }
    if (d.fillAt[i] >= 0) {
      out += ",\"fill\":";
      numbers(out, d.colors, d.fillAt[i], d.fillAt[i] + 3);
    }
    if (d.strokeAt[i] >= 0) {
      out += ",\"stroke\":";
      numbers(out, d.colors, d.strokeAt[i], d.strokeAt[i] + 3);
    }
    if (d.gradientAt[i] >= 0) {
      out += ",\"gradient\":";
      numbers(out, d.gradients, d.gradientAt[i], d.gradientAt[i] + PlainDrawing::kGradientNumbers);
    }
    out += ",\"elements\":\"";
    out.append(d.elements, static_cast<std::size_t>(d.elementsAt[i]),
               static_cast<std::size_t>(d.elementEnd(i) - d.elementsAt[i]));
    out += "\",\"points\":";
    numbers(out, d.points, d.pointsAt[i], d.pointEnd(i));
    out += '}';
  }
  out += "\n]}\n";
  return out;
}

// --- Reading -------------------------------------------------------------------

// A reader of the JSON that writePlainJson writes (any spacing, keys in any
// order); anything else throws.
class PlainJsonReader {
public:
  explicit PlainJsonReader(std::string_view text) : text_(text) {}

  PlainDrawing read()
  {
    PlainDrawing d;
    expect('{');
    if (key() != "graphics")
      fail("graphics expected");
    expect('[');
    if (!peekIs(']')) {
      do
        graphic(d);
      while (comma());
    }
    expect(']');
    expect('}');
    return d;
  }

private:
  void graphic(PlainDrawing& d)
  {
    expect('{');
    d.beginGraphic({}, 0, -1, 1);
    const std::size_t i = d.size() - 1;
    do {
      const std::string_view name = key();
      if (name == "class")
        d.className[i] = std::string(string());
      else if (name == "layer")
        d.layer[i] = static_cast<std::int32_t>(number());
      else if (name == "group")
        d.group[i] = static_cast<std::int32_t>(number());
      else if (name == "lineWidth")
        d.lineWidth[i] = number();
      else if (name == "dash")
        d.lineDash[i] = d.dashNamed(string());
      else if (name == "blend")
        d.blendMode[i] = static_cast<std::int32_t>(number());
      else if (name == "fill")
        d.fillAt[i] = numbers(d.colors);
      else if (name == "stroke")
        d.strokeAt[i] = numbers(d.colors);
      else if (name == "gradient")
        d.gradientAt[i] = numbers(d.gradients);
      else if (name == "elements")
        d.elements += string();
      else if (name == "points")
        numbers(d.points);
      else
        fail("unknown key");
    } while (comma());
    expect('}');
  }

  void skipSpace()
  {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
      ++at_;
  }
  bool peekIs(char c)
  {
    skipSpace();
    return at_ < text_.size() && text_[at_] == c;
  }
  void expect(char c)
  {
    if (!peekIs(c))
      fail(std::string("'") + c + "' expected");
    ++at_;
  }
  bool comma()
  {
    if (!peekIs(','))
      return false;
    ++at_;
    return true;
  }
  // Strings of this format hold no escapes.
  std::string_view string()
  {
    expect('"');
    const std::size_t end = text_.find('"', at_);
    if (end == std::string_view::npos)
      fail("unterminated string");
    const std::string_view s = text_.substr(at_, end - at_);
    at_ = end + 1;
    return s;
  }
  std::string_view key()
  {
    const std::string_view k = string();
    expect(':');
    return k;
  }
  double number()
  {
    skipSpace();
    double v = 0;
    const auto read = std::from_chars(text_.data() + at_, text_.data() + text_.size(), v);
    if (read.ec != std::errc())
      fail("number expected");
    at_ = static_cast<std::size_t>(read.ptr - text_.data());
    return v;
  }
  // Appends an array of numbers to `to`; answers where it starts.
  std::int64_t numbers(std::vector<double>& to)
  {
    const auto start = static_cast<std::int64_t>(to.size());
    expect('[');
    if (!peekIs(']')) {
      do
        to.push_back(number());
      while (comma());
    }
    expect(']');
    return start;
  }
  [[noreturn]] void fail(const std::string& why) const
  {
    throw std::runtime_error("plain JSON: " + why + " at byte " + std::to_string(at_));
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// --- Files ---------------------------------------------------------------------

inline void writePlainFile(const std::string& path, const std::string& text)
{
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0)
    throw std::runtime_error("could not write " + path);
}

inline std::string readPlainFile(const std::string& path)
{
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    throw std::runtime_error("could not open " + path);
  std::fseek(file, 0, SEEK_END);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::fseek(file, 0, SEEK_SET);
  const std::size_t read = std::fread(text.data(), 1, text.size(), file);
  std::fclose(file);
  if (read != text.size())
    throw std::runtime_error("could not read " + path);
  return text;
}
