#pragma once
// The panels of the multi-copy tools: line (tool type 18), circle (19), fan
// (20) and path (23). Each owns the dictionary its tool reads, kept for the
// session, and gives the copies row its own minimum before stacking. None
// shows an example.

#include "options/sets/PVTitledControlSet.h"

#include <cstdint>

class PVMultiCopyToolControlSet : public PVTitledControlSet {
public:
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  const PVToolInfo& toolInfo() const { return toolInfo_; }

protected:
  // `minimumCopies` 0: the panel has no copies row.
  PVMultiCopyToolControlSet(std::string title, ViewList views, PVToolInfo startingValues,
                            std::int64_t minimumCopies);

private:
  PVToolInfo toolInfo_;
  std::int64_t minimumCopies_;
};

class PVLineDistributeToolControlSet : public PVMultiCopyToolControlSet {
public:
  PVLineDistributeToolControlSet();
};

class PVCircleDistributeToolControlSet : public PVMultiCopyToolControlSet {
public:
  PVCircleDistributeToolControlSet();
};

// Its angle readout shows the last angle any tool measured.
class PVFanDistributeToolControlSet : public PVMultiCopyToolControlSet {
public:
  PVFanDistributeToolControlSet();

private:
  platform::ObserverToken measuredAngle_;
};

class PVPathDistributeToolControlSet : public PVMultiCopyToolControlSet {
public:
  PVPathDistributeToolControlSet();
};
