/*
 * Ties a widget to one stored default in both directions. To show it, the stored value is run
 * through the optional transformer and put into the widget as its class needs. A user's change
 * arrives as the control's action, is read in its shown form, transformed in reverse, fitted to
 * the kind of value the key holds and stored. The control is then filled again from the store,
 * whether or not the change was accepted. The widget is held weakly, so a binding may outlive it.
 */
#include "platform/gui/controls/interface/DefaultsBinding.h"

#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/common/NumberFormat.h"
#include "platform/system/UserDefaults.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QVariant>

#include <cmath>

namespace platform::gui {

namespace {

constexpr const char* kBindingAction = "takeBoundControlValue:";

// A missing value and a string array both come out as monostate; the other kinds pass through
// unchanged.
TransformableValue transformableFromStored(const std::optional<UserDefaults::Value>& stored)
{
  if (!stored)
    return std::monostate{};
  return std::visit(
      [](const auto& v) -> TransformableValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, UserDefaults::StringArray>)
          return std::monostate{};
        else
          return v;
      },
      *stored);
}

// The value to store, in the kind the key holds now (its registered kind
// unless a stored value replaced it): a whole number for an integer setting
// (a fraction is refused), a real for a real.
std::optional<UserDefaults::Value> storableValue(const TransformableValue& value,
                                                 const std::optional<UserDefaults::Value>& registered)
{
  const bool wantsInteger = registered && std::holds_alternative<std::int64_t>(*registered);
  const bool wantsReal = registered && std::holds_alternative<double>(*registered);
  if (wantsInteger || wantsReal) {
    // Text and raw bytes are turned down before any conversion, so the string "12" does not become
    // 12 under a numeric key.
    if (std::holds_alternative<std::string>(value) || std::holds_alternative<std::vector<std::uint8_t>>(value))
      return std::nullopt;
    const std::optional<double> number = transformableNumber(value);
    if (!number || !std::isfinite(*number))
      return std::nullopt;
    if (wantsReal)
      return UserDefaults::Value{*number};
    // For an integer key 3.0 is stored as 3, while 2.5 is refused. Up to 1e15 a double holds whole
    // numbers exactly, so the cast below neither overflows nor rounds.
    if (*number != std::trunc(*number) || std::fabs(*number) > 1e15)
      return std::nullopt;
    return UserDefaults::Value{static_cast<std::int64_t>(*number)};
  }
  // With no number under the key, the value keeps its own kind. Monostate and colours are refused,
  // as is an infinite or NaN real.
  return std::visit(
      [](const auto& v) -> std::optional<UserDefaults::Value> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, Color>)
          return std::nullopt;
        else if constexpr (std::is_same_v<T, double>)
          return std::isfinite(v) ? std::optional<UserDefaults::Value>(v) : std::nullopt;
        else
          return UserDefaults::Value{v};
      },
      value);
}

// Whole numbers become qlonglong, the type tagItemsWithValues() gives numeric items, so that
// findData() can match: 2.0 and 2 both find the item tagged 2. A fraction such as 2.5 gives an
// invalid variant, which show() turns into no selection.
QVariant variantOf(const TransformableValue& value)
{
  if (const auto* i = std::get_if<std::int64_t>(&value))
    return QVariant::fromValue<qlonglong>(*i);
  if (const auto* b = std::get_if<bool>(&value))
    return QVariant::fromValue<qlonglong>(*b ? 1 : 0);
  if (const auto* d = std::get_if<double>(&value); d && *d == std::trunc(*d) && std::fabs(*d) < 1e15)
    return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(*d));
  if (const auto* s = std::get_if<std::string>(&value))
    return QString::fromStdString(*s);
  return {};
}

// Text stays text; other data becomes an integer where Qt can convert it. An item without data
// yields monostate, which shownValue() refuses.
TransformableValue transformableOfItem(const QVariant& data)
{
  if (data.typeId() == QMetaType::QString)
    return data.toString().toStdString();
  bool ok = false;
  const qlonglong number = data.toLongLong(&ok);
  if (ok)
    return std::int64_t{number};
  return std::monostate{};
}

// A property given as text works too: "0.5" reads as 0.5. A missing or non-numeric one gives
// nothing, which inRange() takes as no bound.
std::optional<double> optionalNumberProperty(const QWidget& w, const char* name)
{
  const QVariant v = w.property(name);
  bool ok = false;
  const double number = v.toDouble(&ok);
  return v.isValid() && ok ? std::optional<double>(number) : std::nullopt;
}

void tagItemsWithValues(QComboBox& box, const QString& values)
{
  // Empty parts are dropped before counting, so "0,,3" tags the first item 0 and the second 3.
  // Surplus values are ignored, and items beyond the list keep the data they had.
  const QStringList parts = values.split(',', Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size() && i < box.count(); ++i) {
    bool ok = false;
    const qlonglong value = parts[i].trimmed().toLongLong(&ok);
    box.setItemData(i, ok ? QVariant::fromValue(value) : QVariant(parts[i].trimmed()));
  }
}

}  // namespace

DefaultsBinding::DefaultsBinding(QWidget& control, UserDefaults& userDefaults, Description description)
    : control_(&control), userDefaults_(userDefaults), description_(std::move(description))
{
  // Items are tagged before the first showStoredValue(), which finds the item to select by its
  // data.
  if (auto* box = qobject_cast<QComboBox*>(&control)) {
    const QVariant values = control.property("itemValues");
    if (values.isValid())
      tagItemsWithValues(*box, values.toString());
  }
  if (Control* c = Control::attach(&control)) {
    c->setAction(kBindingAction);
    c->setTarget(this);
  }
  showStoredValue();
}

DefaultsBinding::~DefaultsBinding()
{
  // The widget may already be gone, or its control may have been given another target since, which
  // is then left alone.
  if (control_)
    if (Control* c = Control::of(control_); c && c->target() == this)
      c->setTarget(nullptr);
}

std::vector<std::unique_ptr<DefaultsBinding>> DefaultsBinding::bindDescendants(QWidget& root, UserDefaults& userDefaults)
{
  std::vector<std::unique_ptr<DefaultsBinding>> bindings;
  for (QWidget* w : root.findChildren<QWidget*>()) {
    const QString key = w->property("defaultsKey").toString();
    if (key.isEmpty())
      continue;
    Description d;
    d.key = key.toStdString();
    d.transformer = w->property("valueTransformer").toString().toStdString();
    d.minimum = optionalNumberProperty(*w, "minimum");
    d.maximum = optionalNumberProperty(*w, "maximum");
    d.numberFormat = w->property("numberFormat").toString().toStdString();
    bindings.push_back(std::make_unique<DefaultsBinding>(*w, userDefaults, std::move(d)));
  }
  return bindings;
}

const ActionTable& DefaultsBinding::actionTable() const
{
  static const ActionTable table(&Responder::actionTable(),
                                 {{kBindingAction, ActionTable::member(&DefaultsBinding::controlChanged)}});
  return table;
}

std::shared_ptr<ValueTransformer> DefaultsBinding::transformer() const
{
  // Looked up at each use rather than kept. Callers take null as no transformation and pass the
  // value on as it is.
  if (description_.transformer.empty())
    return nullptr;
  return ValueTransformerRegistry::valueTransformer(description_.transformer);
}

void DefaultsBinding::showStoredValue()
{
  // The transformer also runs on monostate, so it can supply something to show for a key with no
  // value.
  TransformableValue value = transformableFromStored(userDefaults_.objectForKey(description_.key));
  if (auto t = transformer())
    value = t->transformedValue(value);
  show(value);
}

// Without a usable value a field is emptied, a pop-up loses its selection, a button is unchecked,
// and a colour well keeps the colour it had.
void DefaultsBinding::show(const TransformableValue& shown)
{
  if (!control_)
    return;
  if (auto* field = qobject_cast<QLineEdit*>(control_)) {
    QString text;
    if (const std::optional<double> number = transformableNumber(shown)) {
      const std::optional<NumberFormat> format = NumberFormat::fromPattern(description_.numberFormat);
      text = QString::fromStdString(format ? format->format(*number) : NumberFormat(0, 3, "").format(*number));
    } else if (const auto* s = std::get_if<std::string>(&shown)) {
      text = QString::fromStdString(*s);
    }
    field->setText(text);
    field->setModified(false);
  } else if (auto* box = qobject_cast<QComboBox*>(control_)) {
    const QVariant wanted = variantOf(shown);
    box->setCurrentIndex(wanted.isValid() ? box->findData(wanted) : -1);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control_)) {
    button->setChecked(transformableNumber(shown).value_or(0) != 0);
  } else if (auto* well = dynamic_cast<ColorWell*>(control_.data())) {
    if (const auto* color = std::get_if<Color>(&shown))
      well->setColor(*color);
  }
}

std::optional<TransformableValue> DefaultsBinding::shownValue() const
{
  if (!control_)
    return std::nullopt;
  if (auto* field = qobject_cast<QLineEdit*>(control_)) {
    const std::string text = field->text().toStdString();
    const std::optional<NumberFormat> format = NumberFormat::fromPattern(description_.numberFormat);
    std::optional<double> number = format ? format->parse(text) : NumberFormat(0, 6, "").parse(text);
    if (!number || !inRange(*number))
      return std::nullopt;
    return TransformableValue{*number};
  }
  if (auto* box = qobject_cast<QComboBox*>(control_)) {
    if (box->currentIndex() < 0)
      return std::nullopt;
    TransformableValue item = transformableOfItem(box->currentData());
    if (std::holds_alternative<std::monostate>(item))
      return std::nullopt;
    return item;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control_))
    return TransformableValue{button->isChecked()};
  if (auto* well = dynamic_cast<ColorWell*>(control_.data())) {
    if (const std::optional<Color> color = well->color())
      return TransformableValue{*color};
  }
  return std::nullopt;
}

// Checks the number as shown, before the reverse transformation. Both bounds are inclusive: with a
// maximum of 100, 100 passes and 100.5 does not.
bool DefaultsBinding::inRange(double number) const
{
  if (!std::isfinite(number))
    return false;
  if (description_.minimum && number < *description_.minimum)
    return false;
  if (description_.maximum && number > *description_.maximum)
    return false;
  return true;
}

bool DefaultsBinding::store(const TransformableValue& shown)
{
  TransformableValue stored = shown;
  if (auto t = transformer()) {
    // With no way back from the shown form there is nothing to store, so the change is refused.
    if (!t->allowsReverseTransformation())
      return false;
    stored = t->reverseTransformedValue(shown);
  }
  const std::optional<UserDefaults::Value> value =
      storableValue(stored, userDefaults_.objectForKey(description_.key));
  if (!value)
    return false;
  userDefaults_.setObject(description_.key, *value);
  return true;
}

void DefaultsBinding::controlChanged(ActionSender*)
{
  // The control is read before showStoredValue() overwrites what the user entered.
  const std::optional<TransformableValue> shown = shownValue();
  const bool stored = shown && store(*shown);
  // A refused change shows what is stored; a stored one shows it as the
  // binding formats it.
  showStoredValue();
  // Called last, so a callback that looks at the control finds the stored value already shown.
  if (stored && onStored_)
    onStored_();
}

}  // namespace platform::gui
