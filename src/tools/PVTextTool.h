#pragma once
// The text tool (type 21): a click on an empty spot starts a new text
// object there, a click on an unlocked text object opens it for editing in
// place. While an edit is under way keys and clicks go to the document's
// text editor, whose own undo history stands in for the document's (the
// document's is locked meanwhile, so that it keeps its steps). When the
// edit ends the laid-out glyphs become a text object, one closed path per
// glyph, replacing the edited object at its place or joining the creation
// layer, in one document step "Edit Text Object".
//
// The change count: every step of the editor's history counts while it
// stands in; at the end those steps are dropped and the count lowered by
// their number, and the object's one step is counted when the event that
// ended the edit ends.

#include "canvas/engine/PVTool.h"
#include "tools/PVTextObjectTextView.h"

#include "platform/runtime/NotificationCenter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class UndoManager;
}

class PVCanvasDocument;
class PVGraphicView;
class PVTextGroupGraphic;

class PVTextTool : public PVTool, public PVTextObjectTextViewOwner {
public:
  enum State : std::int32_t { Idle = 0, Editing = 1 };

  PVTextTool();
  ~PVTextTool() override;

  bool isEditingText() const override { return toolState_ != Idle; }
  std::int32_t textToolState() const { return toolState_; }
  void setTextToolState(std::int32_t state) { toolState_ = state; }

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void suspendTool() override;
  void resumeTool() override;
  void mouseDown(_ToolEngineEvent& event) override;
  // The drag and the release of a click the tool handed the editor go on to
  // it: the editor settles the caret, and the attributes at it, on the
  // release.
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void mouseMoved(_ToolEngineEvent& event) override;

  // Ends the edit under way; `save` says a save of the document's file
  // ended it, which then holds the edit's step.
  void endTextWithInSaveFlag(bool save) override;
  void unlockTool() override;

  // The document's editor; none before the tool began in a document.
  PVTextObjectTextView* textView() const { return textView_; }
  // The object being edited; none for a new text or while idle.
  const std::shared_ptr<PVTextGroupGraphic>& editingGraphic() const { return editingGraphic_; }

private:
  PVCanvasDocument* document() const;
  PVGraphicView* canvas() const;
  PVTextObjectTextView* findTextView() const;
  void observeEarlyEnds();
  void postEditingTextStateChanged() const;

  void beginEdit(_ToolEngineEvent& event);
  // Hands a drag or release on to the editor while it edits the click it
  // was given.
  void passOnToEditor(_ToolEngineEvent& event, void (PVTextObjectTextView::*handler)(platform::gui::Event&));
  void takeToolContextPaint();
  void lendEditorHistory(PVCanvasDocument& doc);
  void takeBackDocumentHistory();
  void clearOverlay();

  // The edit's outcome into the design; answers whether a step was recorded.
  bool outputGlyphs();
  std::shared_ptr<PVTextGroupGraphic> makeTextObject() const;
  void replaceEditedObject(const std::shared_ptr<PVTextGroupGraphic>& text);
  void deleteEditedObject();
  bool restoreUnchangedObject();

  std::int32_t toolState_ = Idle;
  PVTextObjectTextView* textView_ = nullptr;
  std::shared_ptr<PVTextGroupGraphic> editingGraphic_;
  platform::UndoManager* savedDocUndoManager_ = nullptr;
  std::int64_t savedDocChangeCount_ = 0;
  std::int32_t savedBlendMode_ = 0;
  double savedAlpha_ = 1;
  bool ending_ = false;
  // The editor was handed the click under way.
  bool editorHasClick_ = false;
  std::vector<platform::ObserverToken> observers_;
};
