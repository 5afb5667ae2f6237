#include "canvas/PVToolRegistry.h"

#include "canvas/PVBoxZoomTool.h"
#include "canvas/PVCombinedTransformTool.h"
#include "canvas/PVCombinedMoveAndPickTool.h"
#include "canvas/PVCopyTool.h"
#include "canvas/PVDragScrollTool.h"
#include "canvas/PVEyedropperTool.h"
#include "canvas/PVMeasureAngleTool.h"
#include "canvas/PVMeasureDistanceTool.h"
#include "canvas/PVNetPickTool.h"
#include "canvas/PVPlaceBitmapImageTool.h"
#include "canvas/PVSinglePointPickTool.h"

#include <array>

namespace {

using Table = std::array<PVToolRegistry::Factory, PVToolRegistry::kMaxToolType + 1>;

Table& table()
{
  static Table tools = [] {
    Table t;
    t[PVToolRegistry::kDragScrollTool] = [] { return std::make_unique<PVDragScrollTool>(); };
    t[PVToolRegistry::kBoxZoomTool] = [] { return std::make_unique<PVBoxZoomTool>(); };
    t[PVToolRegistry::kCopyTool] = [] { return std::make_unique<PVCopyTool>(); };
    t[PVToolRegistry::kEyedropperTool] = [] { return std::make_unique<PVEyedropperTool>(); };
    t[PVToolRegistry::kMeasureDistanceTool] = [] { return std::make_unique<PVMeasureDistanceTool>(); };
    t[PVToolRegistry::kMeasureAngleTool] = [] { return std::make_unique<PVMeasureAngleTool>(); };
    t[PVToolRegistry::kNetPickTool] = [] { return std::make_unique<PVNetPickTool>(); };
    t[PVToolRegistry::kCombinedTransformTool] = [] { return std::make_unique<PVCombinedTransformTool>(); };
    t[PVToolRegistry::kMoveAndPickTool] = [] { return std::make_unique<PVCombinedMoveAndPickTool>(); };
    t[PVToolRegistry::kPlaceBitmapImageTool] = [] { return std::make_unique<PVPlaceBitmapImageTool>(); };
    t[PVToolRegistry::kSinglePointPickTool] = [] { return std::make_unique<PVSinglePointPickTool>(); };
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
