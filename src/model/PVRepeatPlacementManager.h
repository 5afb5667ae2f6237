#pragma once
// The placement of a canvas in repeat mode: it shows, picks and writes
// nothing of the design.

#include "model/PVPlacementManager.h"

#include <memory>

class PVSimpleRepeat;

class PVRepeatPlacementManager : public PVPlacementManager {
public:
  using PVPlacementManager::PVPlacementManager;

  void setSimpleRepeat(std::shared_ptr<PVSimpleRepeat>) {}
};
