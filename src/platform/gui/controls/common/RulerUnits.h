#pragma once
// The ruler units the program knows, by name. A ruler measures in one of them:
// its abbreviation labels it, its size in points scales it, and its step
// cycles say how ticks subdivide (step-down factors below 1) and how labels
// group when zoomed out (step-up factors above 1). The four units a ruler
// may be asked for are present from the start; the application may register
// others, or replace one by registering the same name again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gui {

struct RulerUnit {
  std::string name;
  std::string abbreviation;
  double pointsPerUnit = 1.0;
  std::vector<double> stepUpCycle;
  std::vector<double> stepDownCycle;
};

class RulerUnits {
public:
  // Refuses (answers false) a unit without a name, with a size that is not a
  // positive finite number, or with a cycle that would never end (a step-up
  // factor of at most 1 or a step-down factor outside (0, 1)).
  static bool registerUnit(RulerUnit unit);
  static std::optional<RulerUnit> unitNamed(std::string_view name);
  static std::vector<std::string> names();

  // Back to the built-in units only (tests).
  static void resetToBuiltIns();
};

}  // namespace platform::gui
