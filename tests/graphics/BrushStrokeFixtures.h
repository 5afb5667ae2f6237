#pragma once
// A brush applicator that paints a plain square stroke along whatever path
// it is given, remembering what it was asked, for the re-brushing tests.

#include "graphics/PVBrush.h"
#include "graphics/PVBrushApplicator.h"
#include "graphics/PVMultiPathBrushGraphic.h"

#include "platform/BezierPath.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class FakeBrushApplicator : public PVBrushApplicator {
public:
  std::vector<std::shared_ptr<PVGraphic>> brushObjectsForPath(const platform::BezierPath& path,
                                                              const std::optional<platform::BezierPath>& spline,
                                                              const std::shared_ptr<PVBrush>& brush,
                                                              PVToolContext&) override
  {
    ++calls;
    givenSpline = spline;
    brushColorDuringCall = brush ? std::optional<platform::Color>(brush->brushColor()) : std::nullopt;
    if (paintsNothing)
      return {};
    std::vector<platform::BezierPath> outline{platform::BezierPath::withRect(path.bounds())};
    return {PVMultiPathBrushGraphic::make(outline, path, std::nullopt, platform::Color::deviceRGB(0, 0, 0), 0, 1,
                                          PVShadingRule::kConstant, nullptr, true)};
  }

  int calls = 0;
  bool paintsNothing = false;
  std::optional<platform::BezierPath> givenSpline;
  std::optional<platform::Color> brushColorDuringCall;
};

// Installs the fake for one test.
class InstalledApplicator {
public:
  InstalledApplicator() : fake(std::make_shared<FakeBrushApplicator>()) { PVBrushApplicator::setSharedBrushApplicator(fake); }
  ~InstalledApplicator() { PVBrushApplicator::setSharedBrushApplicator(nullptr); }
  InstalledApplicator(const InstalledApplicator&) = delete;
  InstalledApplicator& operator=(const InstalledApplicator&) = delete;

  std::shared_ptr<FakeBrushApplicator> fake;
};

class PVToolContext;
// The graphics layer cannot make a tool context; the fake applicator never
// looks at the one it is handed, so the strokes get a stand-in reference.
inline PVToolContext& unusedToolContext()
{
  alignas(std::max_align_t) static unsigned char storage[64] = {};
  return *reinterpret_cast<PVToolContext*>(storage);
}
