/*
 * Supplies the default behaviour that concrete tools inherit: it keeps what a begin hands over,
 * shows cursors through the owner and refuses drops. The begin stores the owner record and also
 * spreads its entries over separate fields, which tools read directly. The stored cursor is
 * updated before it is shown, so a tool without an owner still answers with the right one.
 */
#include "canvas/engine/PVTool.h"

#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "platform/gui/transfer/DraggingInfo.h"

PVTool::PVTool() : toolCursor_(platform::gui::Cursor::arrowCursor()) {}

PVTool::~PVTool() = default;

void PVTool::showCursor(const platform::gui::Cursor& cursor) const
{
  if (owner_)
    owner_->setCursor(cursor);
}

void PVTool::pushToolCursor(const platform::gui::Cursor& cursor)
{
  if (!pushedCursor_)
    pushedCursor_ = toolCursor_;
  toolCursor_ = cursor;
  showCursor(toolCursor_);
}

void PVTool::popToolCursor()
{
  // The saved cursor stays saved: a later push keeps the one saved first.
  if (!pushedCursor_)
    return;
  toolCursor_ = *pushedCursor_;
  showCursor(toolCursor_);
}

void PVTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                      PVToolDataPtr data, PVToolSelector selector)
{
  toolContext_ = toolContext;
  ownerInfo_ = ownerInfo;
  data_ = std::move(data);
  selector_ = std::move(selector);
  owner_ = ownerInfo.owner;
  // Asked of the owner at begin time, so a tool learns of another engine only through a new begin
  // or refresh.
  toolEngine_ = owner_ ? owner_->toolEngine() : nullptr;
  overlayView_ = ownerInfo.tempGraphicsView;
  changeNotificationObject_ = ownerInfo.changeNotificationObject;
  selectionList_ = ownerInfo.selectionList;
  undoer_ = ownerInfo.undoer;
}

void PVTool::refreshOwnerInfo(const PVToolOwnerInfo& ownerInfo)
{
  // The tool ends while its fields still name the old view, overlay and undoer, so it can clean up
  // where it worked.
  endTool();
  // Copies: the begin replaces the members they come from.
  PVToolDataPtr data = data_;
  PVToolSelector selector = selector_;
  beginToolWithToolContext(toolContext_, ownerInfo, std::move(data), std::move(selector));
}

void PVTool::resumeTool()
{
  showCursor(toolCursor_);
}

platform::gui::DragOperation PVTool::toolDraggingEntered(platform::gui::DraggingInfo&)
{
  return platform::gui::kDragOperationNone;
}

platform::gui::DragOperation PVTool::toolDraggingUpdated(platform::gui::DraggingInfo&)
{
  return platform::gui::kDragOperationNone;
}

bool PVTool::toolPerformDragOperation(platform::gui::DraggingInfo&)
{
  return false;
}

std::uint64_t PVTool::toolForBrushType(std::uint64_t brushType)
{
  // One table for the engine and the palettes that choose brush tools.
  return static_cast<std::uint64_t>(PVActiveToolEngine::toolForBrushType(static_cast<std::int64_t>(brushType)));
}
