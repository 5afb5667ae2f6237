#include "platform/gui/controls/common/NumberFormat.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform::gui {
namespace {

constexpr int kMostFractionDigits = 15;

std::string_view trimmed(std::string_view text)
{
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && space(text.back()))
    text.remove_suffix(1);
  return text;
}

}  // namespace

NumberFormat::NumberFormat(int minimumFractionDigits, int maximumFractionDigits, std::string suffix, QLocale locale)
    : minDigits_(std::clamp(minimumFractionDigits, 0, kMostFractionDigits)),
      maxDigits_(std::clamp(maximumFractionDigits, minDigits_, kMostFractionDigits)), suffix_(std::move(suffix)),
      locale_(std::move(locale))
{
  locale_.setNumberOptions(QLocale::OmitGroupSeparator);
}

std::optional<NumberFormat> NumberFormat::fromPattern(std::string_view pattern, QLocale locale)
{
  std::size_t i = 0;
  while (i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#'))
    ++i;
  if (i == 0)
    return std::nullopt;
  int zeros = 0;
  int hashes = 0;
  if (i < pattern.size() && pattern[i] == '.') {
    ++i;
    while (i < pattern.size() && pattern[i] == '0' && hashes == 0) {
      ++zeros;
      ++i;
    }
    while (i < pattern.size() && pattern[i] == '#') {
      ++hashes;
      ++i;
    }
    if (i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#'))
      return std::nullopt;  // "0.#0": digits after optional ones
  }
  return NumberFormat(zeros, zeros + hashes, std::string(pattern.substr(i)), std::move(locale));
}

std::string NumberFormat::format(double value) const
{
  if (!std::isfinite(value))
    value = 0;
  QString text = locale_.toString(value, 'f', maxDigits_);
  // Optional digits: trailing zeros go, down to the required ones.
  const QChar point = locale_.decimalPoint().front();
  const qsizetype dot = text.indexOf(point);
  if (dot >= 0) {
    qsizetype end = text.size();
    while (end > dot + 1 + minDigits_ && text[end - 1] == QLatin1Char('0'))
      --end;
    if (end == dot + 1)
      end = dot;
    text.truncate(end);
  }
  // A value that rounds to zero shows no minus sign.
  if (text.startsWith(locale_.negativeSign())) {
    bool allZero = true;
    for (QChar c : text)
      if (c.isDigit() && c != QLatin1Char('0'))
        allZero = false;
    if (allZero)
      text.remove(0, locale_.negativeSign().size());
  }
  return text.toStdString() + suffix_;
}

std::optional<double> NumberFormat::parse(std::string_view input) const
{
  std::string_view text = trimmed(input);
  const std::string_view suffix = trimmed(suffix_);
  if (!suffix.empty() && text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix)
    text = trimmed(text.substr(0, text.size() - suffix.size()));
  // Either separator reads as the decimal point; the locale's minus too.
  std::string number = QString::fromUtf8(text.data(), qsizetype(text.size()))
                           .replace(locale_.decimalPoint(), QStringLiteral("."))
                           .replace(locale_.negativeSign(), QStringLiteral("-"))
                           .toStdString();
  if (!number.empty() && number.front() == '+')
    number.erase(0, 1);
  if (number.empty())
    return std::nullopt;
  double value = 0;
  const char* first = number.data();
  const char* last = number.data() + number.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (error != std::errc() || end != last || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace platform::gui
