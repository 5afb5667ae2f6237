#pragma once
// The one panel of the four brush tools (tool types 9, 24, 25 and 26): the
// rows of the current brush's type, chosen anew at every layout (an empty
// panel for a type outside 1 to 4). A change of current brush validates
// the rows shown. Leaving the brush tools for another tool ends
// apply-brush-to-path mode; moving between brush tools keeps it.

#include "options/sets/PVTitledControlSet.h"

#include <cstdint>
#include <map>

class PVBrushToolControlSet : public PVTitledControlSet {
public:
  PVBrushToolControlSet();

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void endToolSetWithNextToolType(std::int64_t type) override;

  // The rows of brush type `type`; none for a type outside 1 to 4.
  const ViewList& listForBrushType(std::int64_t type) const;

private:
  ViewList smoothBrush_;
  ViewList objectBrush_;
  ViewList multiHairBrush_;
  ViewList shadedBrush_;
  ViewList none_;
  std::map<std::int64_t, const ViewList*> controlViewsByBrushType_;
  platform::ObserverToken currentBrushObserver_;
};
