#include "platform/gui/InterfaceOwner.h"

namespace platform::gui {

const InterfaceOwner::OutletTable::Setter* InterfaceOwner::OutletTable::find(const std::string& name) const
{
  const auto it = entries_.find(name);
  if (it != entries_.end())
    return &it->second;
  return base_ ? base_->find(name) : nullptr;
}

InterfaceOwner::InterfaceOwner() = default;

InterfaceOwner::~InterfaceOwner()
{
  // Widgets first: they may refer to the menu's items no longer.
  topLevelObjects_.clear();
}

const InterfaceOwner::OutletTable& InterfaceOwner::outletTable() const
{
  static const OutletTable table(nullptr, {});
  return table;
}

}  // namespace platform::gui
