/*
 * Finds outlet setters by name along a chain of per-class tables, and destroys or hands over the
 * top-level objects kept for an interface file.
 */
#include "platform/gui/controls/interface/InterfaceOwner.h"

namespace platform::gui {

const InterfaceOwner::OutletTable::Setter* InterfaceOwner::OutletTable::find(const std::string& name) const
{
  const auto it = entries_.find(name);
  if (it != entries_.end())
    return &it->second;
  // An entry of the class itself hides a base entry of the same name.
  return base_ ? base_->find(name) : nullptr;
}

InterfaceOwner::InterfaceOwner() = default;

InterfaceOwner::~InterfaceOwner()
{
  // Widgets first: they may refer to the menu's items no longer.
  topLevelObjects_.clear();
}

QObject* InterfaceOwner::releaseTopLevelObject(QObject* object)
{
  for (auto it = topLevelObjects_.begin(); it != topLevelObjects_.end(); ++it) {
    if (it->get() == object) {
      // Releasing before the erase matters: erasing a pointer that still owned the object would
      // delete it.
      QObject* released = it->release();
      topLevelObjects_.erase(it);
      return released;
    }
  }
  return nullptr;
}

const InterfaceOwner::OutletTable& InterfaceOwner::outletTable() const
{
  static const OutletTable table(nullptr, {});
  return table;
}

}  // namespace platform::gui
