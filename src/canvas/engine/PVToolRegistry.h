#pragma once
// The table of tools by type number (1 to 34) from which engines make
// their tools. Each layer registers the tools it builds: the canvas's own
// view, measuring, picking and place-image tools are there from the
// start; the tools layer adds the others at start-up. A type without a
// tool makes none. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PVTool;

class PVToolRegistry {
public:
  using Factory = std::function<std::unique_ptr<PVTool>()>;

  static constexpr std::uint64_t kMaxToolType = 34;
  static constexpr std::uint64_t kDragScrollTool = 1;
  static constexpr std::uint64_t kBoxZoomTool = 3;
  static constexpr std::uint64_t kCopyTool = 6;
  static constexpr std::uint64_t kNetPickTool = 7;
  static constexpr std::uint64_t kCombinedTransformTool = 8;
  static constexpr std::uint64_t kMoveAndPickTool = 10;
  static constexpr std::uint64_t kPlaceBitmapImageTool = 11;
  static constexpr std::uint64_t kEyedropperTool = 15;
  static constexpr std::uint64_t kMeasureDistanceTool = 16;
  static constexpr std::uint64_t kMeasureAngleTool = 17;
  static constexpr std::uint64_t kSinglePointPickTool = 27;

  // Installs the maker of `type` (an empty one removes it) and answers the
  // one it replaces; types outside 1 to 34 are refused (an empty answer).
  static Factory registerTool(std::uint64_t type, Factory factory);
  static bool hasTool(std::uint64_t type);
  // A new tool of `type`; none when the type has no tool.
  static std::unique_ptr<PVTool> makeTool(std::uint64_t type);
};

// The canvas's own tools, with which every table starts: drag scroll, box
// zoom, copy, net pick, transform, move and pick, place image, eyedropper,
// the two measuring tools and the single-point pick. They are made beside
// those tools (canvas/tools), which the engine may not include.
std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> canvasToolFactories();

// Installs a maker for its lifetime and puts the earlier one back after.
class PVScopedToolRegistration {
public:
  PVScopedToolRegistration(std::uint64_t type, PVToolRegistry::Factory factory)
      : type_(type), previous_(PVToolRegistry::registerTool(type, std::move(factory)))
  {
  }
  ~PVScopedToolRegistration() { PVToolRegistry::registerTool(type_, std::move(previous_)); }
  PVScopedToolRegistration(const PVScopedToolRegistration&) = delete;
  PVScopedToolRegistration& operator=(const PVScopedToolRegistration&) = delete;

private:
  std::uint64_t type_;
  PVToolRegistry::Factory previous_;
};
