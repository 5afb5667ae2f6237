#pragma once
// A control bound to one user default: it shows the stored value and stores
// the user's change at once, through a named value transformer when the
// binding names one (stored form → shown form and back).
//
// The binding is described by dynamic properties of the control, so that an
// interface file can state it:
//   "defaultsKey"       the key (required);
//   "valueTransformer"  the transformer's registered name;
//   "minimum", "maximum" the range of a number as shown;
//   "numberFormat"      how a field shows its number ("0.# %");
//   "itemValues"        the stored values of a pop-up's items, in order
//                       ("0,1,3"); without it items store their own data.
// Fields hold numbers, check boxes booleans, pop-ups the value of their
// chosen item, colour wells colours. A change that is not a number, lies
// outside the range or that the transformer cannot take back is refused:
// nothing is stored and the control shows the stored value again.

#include "platform/gui/events/Responder.h"
#include "platform/runtime/ValueTransformer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace platform::gui {

class DefaultsBinding : public Responder {
public:
  struct Description {
    std::string key;
    std::string transformer;
    std::optional<double> minimum;
    std::optional<double> maximum;
    std::string numberFormat;
  };

  // `userDefaults` is kept, not owned, and must outlive the binding.
  DefaultsBinding(QWidget& control, UserDefaults& userDefaults, Description description);
  ~DefaultsBinding() override;

  // Bindings for every descendant of `root` that names a "defaultsKey".
  static std::vector<std::unique_ptr<DefaultsBinding>> bindDescendants(QWidget& root, UserDefaults& userDefaults);

  const std::string& key() const { return description_.key; }
  QWidget* control() const { return control_.data(); }
  // Shows the value stored now (another part of the program may have
  // changed it).
  void showStoredValue();
  // Called after each change the binding stored.
  void setOnStored(std::function<void()> onStored) { onStored_ = std::move(onStored); }

  const ActionTable& actionTable() const override;

private:
  void controlChanged(ActionSender* sender);
  // The control's value in its shown form; nothing when it is refused.
  std::optional<TransformableValue> shownValue() const;
  void show(const TransformableValue& shown);
  bool store(const TransformableValue& shown);
  bool inRange(double number) const;
  std::shared_ptr<ValueTransformer> transformer() const;

  QPointer<QWidget> control_;
  UserDefaults& userDefaults_;
  Description description_;
  std::function<void()> onStored_;
};

}  // namespace platform::gui
