#pragma once
// Numbers typed into option fields: in the user's locale or with a point,
// with an optional suffix ("°", "%"); nothing for anything else.


#include <QLocale>
#include <QString>

#include <cmath>
#include <optional>

inline std::optional<double> parseTypedNumber(QString text, const QString& suffix = {})
{
  text = text.trimmed();
  if (!suffix.isEmpty() && text.endsWith(suffix))
    text.chop(suffix.size());
  text = text.trimmed();
  bool ok = false;
  double value = QLocale().toDouble(text, &ok);
  if (!ok)
    value = QLocale::c().toDouble(text, &ok);
  if (!ok || !std::isfinite(value))
    return std::nullopt;
  return value;
}
