#pragma once
// A tool pushed for one click on behalf of some other object (a command
// that needs a second object, the pick-filter panel, the arrowhead
// dialog): at the mouse-up it picks at the click point, flashes what it
// accepts, hands the pick to the caller's callback and pops itself.
//
// The caller's data may hold "PVSinglePointPickFilter", a number of bits:
// 1 call back even when nothing was hit; 2 take the innermost graphic
// instead of the top-level one; 4 accept only a plain path graphic; 8
// (with 4) only a closed one.

#include "canvas/engine/PVGraphicPicker.h"
#include "canvas/engine/PVGraphicPickerPick.h"
#include "canvas/engine/PVTool.h"

#include <memory>

inline constexpr char PVSinglePointPickFilter[] = "PVSinglePointPickFilter";

class PVSinglePointPickTool : public PVTool {
public:
  enum FilterBit : std::int64_t {
    kCallBackOnNothing = 1,
    kInnermostGraphic = 2,
    kPathGraphicOnly = 4,
    kClosedPathOnly = 8,
  };

  PVSinglePointPickTool();

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void endTool() override;

  const PVGraphicPickerPick& pickResults() const { return pickResults_; }

private:
  // Whether the filter lets `graphic` through.
  static bool accepts(const PVGraphic& graphic, std::int64_t filter);

  PVGraphicPickerPick pickResults_;
  std::unique_ptr<PVGraphicPicker> picker_;
};
