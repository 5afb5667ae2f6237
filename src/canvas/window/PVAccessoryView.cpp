/*
 * Loads an interface file into this controller once and exposes its top view through an outlet.
 */
#include "canvas/window/PVAccessoryView.h"

#include "platform/gui/controls/interface/InterfaceLoader.h"

#include <QWidget>

PVAccessoryView::~PVAccessoryView() = default;

const platform::gui::InterfaceOwner::OutletTable& PVAccessoryView::outletTable() const
{
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"accessoryView", OutletTable::member(&PVAccessoryView::accessoryView_)}});
  return table;
}

void PVAccessoryView::loadView(const std::string& className)
{
  // A second call after a successful load does nothing; after a failed one it tries again.
  if (accessoryView_)
    return;
  platform::gui::InterfaceLoader::loadInterface(className, *this);
}
