#pragma once
// Shared pieces of the gradient tests: gradients built from a list of
// stops through the file reader (which accepts any stop positions), and a
// colour table installed as the current one for one test.

#include "graphics/PVColorwayManager.h"
#include "graphics/PVGradientFill.h"

#include "geometry/KeyedArchiving.h"

#include "HubFixtures.h"

#include <memory>
#include <vector>

inline platform::Color rgb(double r, double g, double b, double a = 1)
{
  return *platform::Color::fromComponents(platform::ColorSpace::genericRGB(), {r, g, b, a});
}

struct StopSpec {
  double t;
  double fraction;
  platform::Color color;
};

inline platform::PlistDictionary plainStopDict(const StopSpec& stop)
{
  return platform::PlistDictionary{{"k107", stop.t},
                                   {"k108", stop.fraction},
                                   {"k106", true},
                                   {"k110", archiveColor(stop.color)}};
}

// A reading context for a document in `space`.
inline PVContextInfo readingContextIn(platform::ColorSpacePtr space)
{
  PVContextInfo context;
  context.documentColorSpace = std::move(space);
  return context;
}

// A non-colorway axial gradient in generic RGB from (0, 0) to (100, 0).
inline std::shared_ptr<PVGradientFill> gradientWithStops(const std::vector<StopSpec>& stops,
                                                         std::uint64_t type = PVGradientFill::kAxial)
{
  platform::PlistArray dicts;
  for (const StopSpec& stop : stops)
    dicts.emplace_back(plainStopDict(stop));
  platform::PlistDictionary dict{{"k105", true},
                                 {"k100", static_cast<std::int64_t>(type)},
                                 {"k101", "{0, 0}"},
                                 {"k102", "{100, 0}"},
                                 {"k104", std::move(dicts)}};
  PVContextInfo context = readingContextIn(platform::ColorSpace::genericRGB());
  return PVGradientFill::loadFromPropertyListRepresentation(dict, context);
}

// Two table colours red in the shown colorway, green (`held`) or red
// (`lookalike`) in the others: only identity tells them apart.
struct LookalikeColors {
  explicit LookalikeColors(PVColorwayManager& table)
      : lookalike(table.pvColorForNSColor(rgb(1, 0, 0))), held(table.pvColorForNSColor(rgb(0, 1, 0)))
  {
    lookalike->incrementRef();
    held->incrementRef();
    held->changeNSColor(rgb(1, 0, 0), 0);
  }

  std::shared_ptr<PVColor> lookalike;
  std::shared_ptr<PVColor> held;
};

// A hub whose current colour table is a fresh table, for one test.
class CurrentTable {
public:
  CurrentTable() { hub_.hub().setCurrentColorwayManager(table); }
  ~CurrentTable() { hub_.hub().setCurrentColorwayManager(nullptr); }
  CurrentTable(const CurrentTable&) = delete;
  CurrentTable& operator=(const CurrentTable&) = delete;

  PVSettingsHub& hub() { return hub_.hub(); }

  std::shared_ptr<PVColorwayManager> table = std::make_shared<PVColorwayManager>();

private:
  InstalledHub hub_;
};
