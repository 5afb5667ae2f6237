/*
 * Picks at the release point, checks the result against the caller's filter bits and reports it
 * through selector_ before popping the tool. The picker exists between begin and end; the last
 * results stay readable through pickResults().
 */
#include "canvas/tools/PVSinglePointPickTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVGraphicPickerView.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "graphics/kinds/PVPathGraphic.h"

#include <typeinfo>

PVSinglePointPickTool::PVSinglePointPickTool()
{
  toolType_ = 27;
  toolName_ = "Single Point Pick Tool";
  toolCursor_ = PVCursors::pickOneCursor();
}

void PVSinglePointPickTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                     PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  const auto* view = dynamic_cast<const PVGraphicPickerView*>(owner_);
  // An owner that is no PVGraphicPickerView leaves no picker, and a click then counts as hitting
  // nothing.
  picker_ = view ? std::make_unique<PVGraphicPicker>(*view) : nullptr;
}

void PVSinglePointPickTool::endTool()
{
  picker_.reset();
}

// The type must match exactly, so subclasses of PVPathGraphic are refused. Bit 8 is read only
// along with bit 4: a filter of 8 accepts any graphic, 12 a closed plain path.
bool PVSinglePointPickTool::accepts(const PVGraphic& graphic, std::int64_t filter)
{
  if (!(filter & kPathGraphicOnly))
    return true;
  if (typeid(graphic) != typeid(PVPathGraphic))
    return false;
  return !(filter & kClosedPathOnly) || graphic.isClosed();
}

void PVSinglePointPickTool::mouseUp(_ToolEngineEvent& event)
{
  // Emptied first, so an earlier pick cannot be reported again.
  pickResults_ = PVGraphicPickerPick{};
  if (picker_)
    picker_->pickAtPoint(event.point, pickResults_);
  const std::int64_t filter = data_ ? data_->values.integer(PVSinglePointPickFilter).value_or(0) : 0;
  const std::shared_ptr<PVGraphic>& graphic =
      (filter & kInnermostGraphic) ? pickResults_.primitiveGraphic : pickResults_.graphic;
  static const PVToolData noData;
  const PVToolData& callerData = data_ ? *data_ : noData;
  // A graphic that was hit but refused brings no callback, even with kCallBackOnNothing set.
  if (graphic) {
    if (accepts(*graphic, filter)) {
      if (toolEngine_)
        toolEngine_->flashGraphic(graphic.get());
      if (selector_)
        selector_(callerData, pickResults_);
    }
  } else if ((filter & kCallBackOnNothing) && selector_) {
    selector_(callerData, pickResults_);
  }
  // This tool ends here; nothing of it is touched after.
  if (PVToolDriver* engine = toolEngine_)
    engine->popTool();
}
