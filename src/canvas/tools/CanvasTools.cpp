// The makers of the canvas's own tools in the engine's tool table, declared
// with the table (canvas/engine/PVToolRegistry.h).

#include "canvas/engine/PVToolRegistry.h"
#include "canvas/tools/PVBoxZoomTool.h"
#include "canvas/tools/PVCombinedMoveAndPickTool.h"
#include "canvas/tools/PVCombinedTransformTool.h"
#include "canvas/tools/PVCopyTool.h"
#include "canvas/tools/PVDragScrollTool.h"
#include "canvas/tools/PVEyedropperTool.h"
#include "canvas/tools/PVMeasureAngleTool.h"
#include "canvas/tools/PVMeasureDistanceTool.h"
#include "canvas/tools/PVNetPickTool.h"
#include "canvas/tools/PVPlaceBitmapImageTool.h"
#include "canvas/tools/PVSinglePointPickTool.h"

namespace {

// Wraps the construction in a captureless lambda, so building the table constructs no tool; each
// call of the factory makes a separate one. `Tool` needs a default constructor and must convert to
// the pointer type the factory returns.
template <class Tool>
PVToolRegistry::Factory maker()
{
  return [] { return std::make_unique<Tool>(); };
}

}  // namespace

// The list is built anew and returned by value on each call. A row only links a type to a factory
// and does not hand the type to the tool: PVBoxZoomTool, for one, sets its own toolType_ in its
// constructor.
std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> canvasToolFactories()
{
  return {
      {PVToolRegistry::kDragScrollTool, maker<PVDragScrollTool>()},
      {PVToolRegistry::kBoxZoomTool, maker<PVBoxZoomTool>()},
      {PVToolRegistry::kCopyTool, maker<PVCopyTool>()},
      {PVToolRegistry::kEyedropperTool, maker<PVEyedropperTool>()},
      {PVToolRegistry::kMeasureDistanceTool, maker<PVMeasureDistanceTool>()},
      {PVToolRegistry::kMeasureAngleTool, maker<PVMeasureAngleTool>()},
      {PVToolRegistry::kNetPickTool, maker<PVNetPickTool>()},
      {PVToolRegistry::kCombinedTransformTool, maker<PVCombinedTransformTool>()},
      {PVToolRegistry::kMoveAndPickTool, maker<PVCombinedMoveAndPickTool>()},
      {PVToolRegistry::kPlaceBitmapImageTool, maker<PVPlaceBitmapImageTool>()},
      {PVToolRegistry::kSinglePointPickTool, maker<PVSinglePointPickTool>()},
  };
}
