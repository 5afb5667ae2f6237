/*
 * Keeps the factories in one array indexed directly by tool type, filled from
 * canvasToolFactories() when the table is first touched. Slot 0 exists only so that types need no
 * offset; the range check keeps callers from reaching it.
 */
#include "canvas/engine/PVToolRegistry.h"

#include "canvas/engine/PVTool.h"

#include <array>

namespace {

using Table = std::array<PVToolRegistry::Factory, PVToolRegistry::kMaxToolType + 1>;

Table& table()
{
  static Table tools = [] {
    Table t;
    for (auto& [type, factory] : canvasToolFactories())
      t[type] = std::move(factory);
    return t;
  }();
  return tools;
}

bool isToolType(std::uint64_t type)
{
  return type >= 1 && type <= PVToolRegistry::kMaxToolType;
}

}  // namespace

PVToolRegistry::Factory PVToolRegistry::registerTool(std::uint64_t type, Factory factory)
{
  if (!isToolType(type))
    return {};
  // Moving out leaves the slot's content unspecified, so the assignment below must follow even for
  // an empty factory.
  Factory previous = std::move(table()[type]);
  table()[type] = std::move(factory);
  return previous;
}

bool PVToolRegistry::hasTool(std::uint64_t type)
{
  return isToolType(type) && static_cast<bool>(table()[type]);
}

std::unique_ptr<PVTool> PVToolRegistry::makeTool(std::uint64_t type)
{
  if (!hasTool(type))
    return nullptr;
  return table()[type]();
}
