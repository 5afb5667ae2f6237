#pragma once
// The base of graphics that draw other graphics several times (object brush
// strokes). A graphic inside such a motif has it among its owners, and
// picking and the path tools reach the instancing graphic through
// highestLevelInstancingOwner().

#include "graphics/kinds/PVGraphic.h"

class PVInstancingGraphic : public PVGraphic {
public:
  bool isInstancingGraphic() const override { return true; }

protected:
  PVInstancingGraphic() = default;
};
