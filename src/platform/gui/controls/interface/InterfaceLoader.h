#pragma once
// Interface files: resources/ui/ClassName.ui, Qt Designer files loaded at
// run time for an owner.
//
// The file's root widget holds the top-level objects: each of its direct
// child widgets (a root without children is itself the one). They are
// detached from the root and kept by the owner; a menu bar among them
// becomes a Menu of submenus whose items carry the actions and tags (a
// submenu of class PVMenuWithHelp becomes one, and takes the actions it
// answers itself from its items). Every named object is offered to the owner's outlets. Widgets with the dynamic
// properties "action" (sent to the owner, or along the responder chain when
// "target" is "firstResponder") or "tag" become controls. Classes the file
// names that Qt does not know are made by the factories registered here.
// Views get their frames from the file's geometry.
//
// A missing or broken file is not reported: the owner gets no objects.

#include "platform/gui/controls/interface/InterfaceOwner.h"

#include <functional>
#include <string>

class QWidget;

namespace platform::gui {

class InterfaceLoader {
public:
  using WidgetFactory = std::function<QWidget*(QWidget* parent)>;

  // Registers (or replaces) the factory of a custom widget class. An owner
  // registers the classes its file names before loading it: a static
  // initialiser in the class's own source does not run in a statically
  // linked program whose code never names the class.
  static void registerWidgetClass(const std::string& className, WidgetFactory factory);

  // Loads "ui/<name>.ui" from the resources for `owner`; false when there is
  // no such file or it cannot be read.
  static bool loadInterface(const std::string& name, InterfaceOwner& owner);
  // The same for a file given by path.
  static bool loadInterfaceFile(const std::string& path, InterfaceOwner& owner);
};

}  // namespace platform::gui
