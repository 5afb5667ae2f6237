#pragma once
// Numbers typed into option fields: in the user's locale or with a point,
// with an optional suffix ("°", "%"); nothing for anything else.

#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/common/NumberFormat.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QString>

#include <cmath>
#include <optional>
#include <string>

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

// The number a field or its stepper sent: a field's text read through
// `format` (a length in the user's units) or as a plain number, a stepper's
// value as it stands; nothing for another sender or a number that is not
// finite.
inline std::optional<double> sentNumber(platform::gui::ActionSender* sender,
                                        const std::optional<platform::gui::NumberFormat>& format)
{
  const auto* control = dynamic_cast<const platform::gui::Control*>(sender);
  if (!control)
    return std::nullopt;
  std::optional<double> value;
  if (qobject_cast<QLineEdit*>(control->widget())) {
    const std::string text = control->stringValue();
    value = format ? format->parse(text) : parseTypedNumber(QString::fromStdString(text));
  } else {
    value = control->doubleValue();
  }
  if (!value || !std::isfinite(*value))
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
