#pragma once
// How a field shows and reads a number: "0.00# in" shows at least two and at
// most three fraction digits followed by " in". Numbers are shown in the
// user's locale (its decimal separator, no grouping) and read with or
// without the suffix, with "." or the locale's separator.

#include <QLocale>

#include <optional>
#include <string>
#include <string_view>

namespace platform::gui {

class NumberFormat {
public:
  NumberFormat(int minimumFractionDigits, int maximumFractionDigits, std::string suffix, QLocale locale = QLocale());
  // A pattern of '0's, a '.', '0's then '#'s, then the suffix ("0.# pt").
  // Nothing for anything else.
  static std::optional<NumberFormat> fromPattern(std::string_view pattern, QLocale locale = QLocale());

  int minimumFractionDigits() const { return minDigits_; }
  int maximumFractionDigits() const { return maxDigits_; }
  const std::string& suffix() const { return suffix_; }

  std::string format(double value) const;
  // Nothing for text that is not one finite number (and the suffix).
  std::optional<double> parse(std::string_view text) const;

private:
  int minDigits_;
  int maxDigits_;
  std::string suffix_;
  QLocale locale_;
};

}  // namespace platform::gui
