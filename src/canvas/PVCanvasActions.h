#pragma once
// The command object of a canvas, as the canvas sees it: it acts on the
// selection with the drawing attributes of the active view. The commands
// arrive in a later layer, which makes it for each canvas
// (PVCanvasCommandMaker).

class PVSelectionList;
class PVToolContext;

class PVCanvasActions {
public:
  virtual ~PVCanvasActions() = default;
  virtual void setSelectionList(PVSelectionList* list) = 0;
  // None while the canvas is not the active view.
  virtual void setToolContext(PVToolContext* context) = 0;
  // An arrow key (its character, 0xF700 up to 0xF703 right) pressed over
  // the canvas: the selection is nudged. Nothing in a command object that
  // does not nudge.
  virtual void handleArrowKeys(char32_t key) { (void)key; }
};
