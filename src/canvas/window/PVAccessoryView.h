#pragma once
// The controller of a view that comes from an interface file named after
// the controller's class ("ClassName.ui"): the progress panel's content and
// the export options of the save panels. It loads and owns the view; a
// missing file, or one without the "accessoryView" outlet, leaves no view
// and reports nothing.

#include "platform/gui/controls/interface/InterfaceOwner.h"

#include <string>

class QWidget;

class PVAccessoryView : public platform::gui::InterfaceOwner {
public:
  ~PVAccessoryView() override;

  // The loaded top view; none without the file.
  QWidget* getView() const { return accessoryView_; }
  // Subclasses refresh their controls from their settings.
  virtual void validate() {}
  // Subclasses check their entries (the save panel asks before accepting).
  virtual bool isValid() const { return true; }

  const OutletTable& outletTable() const override;

protected:
  PVAccessoryView() = default;
  // The most-derived constructor calls it with its class name, so that the
  // file's outlets reach the subclass's table.
  void loadView(const std::string& className);

private:
  QWidget* accessoryView_ = nullptr;
};
