#include "platform/gui/controls/common/Control.h"

#include "platform/gui/windows/Application.h"
#include "platform/gui/controls/common/ControlAdapters.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace platform::gui {
namespace {

class AdapterHolder;

// Each widget's adapter holder, by widget: panels look their controls up
// at every validation, and going through a widget's children for it cost
// a type check each. Never destroyed, as widgets may outlive statics.
std::unordered_map<const QWidget*, AdapterHolder*>& holders()
{
  static auto* byWidget = new std::unordered_map<const QWidget*, AdapterHolder*>;
  return *byWidget;
}

// Keeps an adapter for as long as its widget lives.
class AdapterHolder : public QObject {
public:
  AdapterHolder(QWidget& widget, std::unique_ptr<Control> control)
      : QObject(&widget), widget_(&widget), control_(std::move(control))
  {
    holders()[widget_] = this;
  }
  ~AdapterHolder() override { holders().erase(widget_); }
  Control* control() const { return control_.get(); }

private:
  const QWidget* widget_;
  std::unique_ptr<Control> control_;
};

std::unique_ptr<Control> makeAdapter(QWidget& widget)
{
  if (auto* button = qobject_cast<QAbstractButton*>(&widget))
    return std::make_unique<ButtonControl>(*button);
  if (auto* slider = qobject_cast<QAbstractSlider*>(&widget))
    return std::make_unique<SliderControl>(*slider);
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(&widget))
    return std::make_unique<SpinBoxControl>(*spin);
  if (auto* field = qobject_cast<QLineEdit*>(&widget))
    return std::make_unique<LineEditControl>(*field);
  if (auto* box = qobject_cast<QComboBox*>(&widget))
    return std::make_unique<ComboBoxControl>(*box);
  return nullptr;
}

}  // namespace

Control::~Control() = default;

Control* Control::of(const QWidget* widget)
{
  if (!widget)
    return nullptr;
  if (const auto held = holders().find(widget); held != holders().end())
    return held->second->control();
  if (auto* own = dynamic_cast<const Control*>(widget))
    return const_cast<Control*>(own);
  return nullptr;
}

Control* Control::attach(QWidget* widget)
{
  if (Control* existing = of(widget))
    return existing;
  if (!widget)
    return nullptr;
  std::unique_ptr<Control> adapter = makeAdapter(*widget);
  if (!adapter)
    return nullptr;
  return (new AdapterHolder(*widget, std::move(adapter)))->control();
}

bool Control::isEnabled() const
{
  const QWidget* w = widget();
  return w && w->isEnabled();
}

void Control::setEnabled(bool enabled)
{
  if (QWidget* w = widget())
    w->setEnabled(enabled);
}

int Control::intValue() const
{
  const double value = doubleValue();
  return std::isfinite(value) ? static_cast<int>(std::lround(value)) : 0;
}

std::string Control::stringValue() const
{
  return std::to_string(intValue());
}

bool Control::sendAction()
{
  if (action_.empty())
    return false;
  if (target_)
    return target_->performAction(action_, this);
  Application* app = Application::shared();
  return app && app->sendAction(action_, nullptr, this);
}

void Control::userChanged()
{
  if (!programChanging_)
    sendAction();
}

}  // namespace platform::gui
