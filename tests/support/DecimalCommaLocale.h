#pragma once
// Switches the whole process to a decimal-comma locale for one test, the way
// a German desktop session would start the program. scripts/setup generates
// de_DE.UTF-8.

#include <clocale>
#include <string>

class DecimalCommaLocale {
public:
  DecimalCommaLocale()
  {
    saved_ = std::setlocale(LC_ALL, nullptr);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
  bool active() const { return active_; }

private:
  std::string saved_;
  bool active_ = false;
};
