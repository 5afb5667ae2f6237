#pragma once
// The base of every interactive tool. A tool lives while it is the current
// or the suspended tool of an engine: the engine makes it from its tool
// table, begins it with the document's drawing attributes and the owner
// information, hands it every mouse and key event as the engine's one
// event record, and suspends, resumes and ends it. The base keeps what the
// begin hands over, answers the engine's questions with defaults and does
// nothing on events.
//
// Calling order: construction, beginToolWithToolContext(), any events,
// suspendTool()/resumeTool() around a pushed tool, refreshOwnerInfo()
// whenever the engine's view changes, endTool() last. A tool that
// overrides the begin or resumeTool() calls the base's first; its begin
// must be safe to run again after its end.

#include "canvas/interfaces/PVToolData.h"
#include "canvas/engine/PVToolEngineEvent.h"

#include "platform/gui/windows/Cursor.h"
#include "platform/gui/transfer/DragOperation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::gui {
struct DraggingInfo;
}

class PVDesign;
class PVFlippableView;
class PVSelectionList;
class PVToolContext;
class PVToolDriver;
class PVToolOwner;
class PVUndoer;

// What the engine tells each tool it begins about where it works. An empty
// entry leaves the tool's matching field empty.
struct PVToolOwnerInfo {
  // The view that owns the tool: the canvas, or a playback engine's owner.
  PVToolOwner* owner = nullptr;
  // The overlay's content view, where temporary graphics are drawn.
  PVFlippableView* tempGraphicsView = nullptr;
  // Named as the object of the design changes the tool posts.
  PVDesign* changeNotificationObject = nullptr;
  PVSelectionList* selectionList = nullptr;
  PVUndoer* undoer = nullptr;
};

class PVTool {
public:
  PVTool();
  virtual ~PVTool();
  PVTool(const PVTool&) = delete;
  PVTool& operator=(const PVTool&) = delete;

  virtual const std::string& toolName() const { return toolName_; }
  // 1 to 34 for the concrete tools; 0 in the base.
  virtual std::uint64_t toolType() const { return toolType_; }
  virtual const platform::gui::Cursor& toolCursor() const { return toolCursor_; }
  // Shows `cursor` as the tool's; the first push keeps the tool's own
  // cursor, which every later pop restores.
  virtual void pushToolCursor(const platform::gui::Cursor& cursor);
  virtual void popToolCursor();

  virtual void mouseDown(_ToolEngineEvent& event) { (void)event; }
  virtual void mouseDragged(_ToolEngineEvent& event) { (void)event; }
  virtual void mouseUp(_ToolEngineEvent& event) { (void)event; }
  virtual void mouseMoved(_ToolEngineEvent& event) { (void)event; }
  virtual void keyDown(_ToolEngineEvent& event) { (void)event; }
  virtual void keyUp(_ToolEngineEvent& event) { (void)event; }
  virtual void flagsChanged(_ToolEngineEvent& event) { (void)event; }

  // Keeps the four arguments and takes the owner, its engine, the overlay
  // view, the change-notification object, the selection and the undoer
  // from the owner information.
  virtual void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                        PVToolDataPtr data, PVToolSelector selector);
  // Ends the tool and begins it again with the new owner information and
  // the context, data and callback it had.
  virtual void refreshOwnerInfo(const PVToolOwnerInfo& ownerInfo);
  virtual void endTool() {}
  virtual void suspendTool() {}
  // Shows the tool's cursor again.
  virtual void resumeTool();

  virtual bool isBrushTool() const { return false; }
  virtual bool isPathTool() const { return false; }
  virtual bool isCreationTool() const { return false; }
  virtual bool isEditingText() const { return false; }
  virtual PVToolDriver* toolEngine() const { return toolEngine_; }
  virtual bool wantsToIgnoreDragConstrain() const { return false; }
  // True while the tool has changed the selection by a step it has not
  // recorded yet: the engine then keeps Delete and the arrow keys, which
  // would edit the selection behind that step, from acting.
  virtual bool holdsSelectionEdits() const { return false; }
  virtual bool allowsConstrainDragChangeMidDrag() const { return true; }
  virtual void optionKeyChanged(bool optionDown) { (void)optionDown; }

  // Drops on the canvas reach a tool that answers true here.
  virtual bool toolIsDragDestination() const { return false; }
  virtual std::vector<std::string> pboardTypesForTool() const { return {}; }
  virtual platform::gui::DragOperation toolDraggingEntered(platform::gui::DraggingInfo& info);
  virtual void toolDraggingExited(platform::gui::DraggingInfo& info) { (void)info; }
  virtual platform::gui::DragOperation toolDraggingUpdated(platform::gui::DraggingInfo& info);
  virtual bool toolPerformDragOperation(platform::gui::DraggingInfo& info);

  // The tool that paints brushes of a type: smooth (1) and 6 → 9, object
  // (2) → 24, multi-hair (3) → 25, shaded (4) → 26; 0 (no tool) for any
  // other type.
  static std::uint64_t toolForBrushType(std::uint64_t brushType);

  const PVToolOwnerInfo& ownerInfo() const { return ownerInfo_; }
  PVToolContext* toolContext() const { return toolContext_; }
  PVToolOwner* owner() const { return owner_; }
  const PVToolDataPtr& data() const { return data_; }
  const PVToolSelector& selector() const { return selector_; }

protected:
  // Shows `cursor` through the owner.
  void showCursor(const platform::gui::Cursor& cursor) const;

  std::uint64_t toolType_ = 0;
  std::string toolName_;
  platform::gui::Cursor toolCursor_;
  std::optional<platform::gui::Cursor> pushedCursor_;
  PVToolOwnerInfo ownerInfo_;
  PVToolContext* toolContext_ = nullptr;
  PVToolOwner* owner_ = nullptr;
  PVToolDriver* toolEngine_ = nullptr;
  PVDesign* changeNotificationObject_ = nullptr;
  PVSelectionList* selectionList_ = nullptr;
  PVFlippableView* overlayView_ = nullptr;
  PVUndoer* undoer_ = nullptr;
  PVToolDataPtr data_;
  PVToolSelector selector_;
};
