#pragma once
// A control as an action sender: a Qt widget (a button, slider, spin box,
// field, pop-up, combo box, or one of our segmented controls and matrices)
// with a tag, an action and a target, values and a represented object.
// Only the user's changes send the action (a slider while it is dragged
// too); setting a value from code sends nothing.
//
// Qt's widgets get an adapter (Control::attach) that lives as long as the
// widget; our own controls are Controls themselves.

#include "platform/gui/events/Responder.h"

#include <any>
#include <string>

class QWidget;

namespace platform::gui {

class Control : public ActionSender {
public:
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The control a widget is: our own, or the adapter attached to it.
  static Control* of(const QWidget* widget);
  // The adapter of a Qt button, slider, spin box, line edit or combo box
  // (made on first use); our own controls answer themselves; other
  // widgets nothing.
  static Control* attach(QWidget* widget);

  virtual QWidget* widget() const = 0;

  int tag() const override { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::string& action() const { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  // No target: the action travels along the responder chain.
  Responder* target() const { return target_; }
  void setTarget(Responder* target) { target_ = target; }

  bool isEnabled() const;
  void setEnabled(bool enabled);

  // -1 mixed, 0 off, 1 on; controls without a state answer 0.
  virtual int state() const { return 0; }
  virtual void setState(int) {}
  virtual double doubleValue() const { return 0; }
  virtual void setDoubleValue(double) {}
  int intValue() const;
  void setIntValue(int value) { setDoubleValue(value); }
  virtual std::string stringValue() const;
  virtual void setStringValue(const std::string&) {}
  // The tag of the selected item, cell or segment; -1 when none.
  virtual int selectedTag() const { return -1; }
  virtual bool selectItemWithTag(int) { return false; }

  const std::any& representedObject() const { return representedObject_; }
  void setRepresentedObject(std::any object) { representedObject_ = std::move(object); }

  // Sends the action to the target, or along the responder chain; false
  // when there is none or nothing answers it.
  bool sendAction();

protected:
  Control() = default;
  // Adapters call this when the user changed the control.
  void userChanged();
  // While one lives, changes are the program's and send nothing.
  class ProgramChange {
  public:
    explicit ProgramChange(Control& c) : c_(c), was_(c.programChanging_) { c.programChanging_ = true; }
    ~ProgramChange() { c_.programChanging_ = was_; }

  private:
    Control& c_;
    bool was_;
  };

private:
  int tag_ = 0;
  std::string action_;
  Responder* target_ = nullptr;
  std::any representedObject_;
  bool programChanging_ = false;
};

}  // namespace platform::gui
