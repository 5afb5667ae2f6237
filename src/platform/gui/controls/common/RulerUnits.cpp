#include "platform/gui/controls/common/RulerUnits.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::gui {
namespace {

std::vector<RulerUnit> builtInUnits() {
  return {
      {"Inches", "in", 72.0, {2.0}, {0.5, 0.25}},
      {"Centimeters", "cm", 28.35, {2.0}, {0.5, 0.2}},
      {"Points", "pt", 1.0, {10.0}, {0.5}},
  };
}

struct Registry {
  std::mutex mutex;
  std::vector<RulerUnit> units = builtInUnits();
};

Registry& registry() {
  static Registry shared;
  return shared;
}

bool cycleEnds(const std::vector<double>& cycle, bool up) {
  return std::all_of(cycle.begin(), cycle.end(), [up](double factor) {
    if (!std::isfinite(factor)) return false;
    return up ? factor > 1.0 : (factor > 0.0 && factor < 1.0);
  });
}

}  // namespace

bool RulerUnits::registerUnit(RulerUnit unit) {
  if (unit.name.empty() || !std::isfinite(unit.pointsPerUnit) || unit.pointsPerUnit <= 0.0) return false;
  if (!cycleEnds(unit.stepUpCycle, true) || !cycleEnds(unit.stepDownCycle, false)) return false;
  Registry& shared = registry();
  std::lock_guard lock(shared.mutex);
  auto existing = std::find_if(shared.units.begin(), shared.units.end(),
                               [&](const RulerUnit& known) { return known.name == unit.name; });
  if (existing != shared.units.end())
    *existing = std::move(unit);
  else
    shared.units.push_back(std::move(unit));
  return true;
}

std::optional<RulerUnit> RulerUnits::unitNamed(std::string_view name) {
  Registry& shared = registry();
  std::lock_guard lock(shared.mutex);
  for (const RulerUnit& unit : shared.units)
    if (unit.name == name) return unit;
  return std::nullopt;
}

std::vector<std::string> RulerUnits::names() {
  Registry& shared = registry();
  std::lock_guard lock(shared.mutex);
  std::vector<std::string> result;
  for (const RulerUnit& unit : shared.units) result.push_back(unit.name);
  return result;
}

void RulerUnits::resetToBuiltIns() {
  Registry& shared = registry();
  std::lock_guard lock(shared.mutex);
  shared.units = builtInUnits();
}

}  // namespace platform::gui
