#pragma once
// Numbers typed into option fields: in the user's locale or with a point,
// with an optional suffix ("°", "%"); nothing for anything else.


#include <QComboBox>
#include <QLineEdit>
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

// Calls `typed` when Return ends typing into an editable combo box, also
// for a value that is none of its list's (the list's own entries arrive as
// the box's action). Return reaches the field twice; only typing since the
// last call counts.
template <class Handler>
void onComboBoxTyped(QComboBox* box, Handler typed)
{
  QLineEdit* field = box ? box->lineEdit() : nullptr;
  if (!field)
    return;
  QObject::connect(field, &QLineEdit::returnPressed, field, [field, typed] {
    if (!field->isModified())
      return;
    field->setModified(false);
    typed();
  });
}
