#pragma once
// The tool control palette's content: the panel grey the option panels are
// stacked on, knowing the tool context of the canvas the palette serves.
// A brush dragged onto it from a brush view of this program becomes the
// context's current brush, as a copy in the context's fill colour and
// width range, and the canvas takes the brush tool of its type. A drag
// from the palette itself, from another program or of a brush that has
// gone changes nothing.

#include "app/palettes/framework/PVPaletteBackgroundView.h"
#include "platform/gui/transfer/DraggingDestination.h"

class PVToolContext;

class PVToolControlPaletteContentView : public PVPaletteBackgroundView, public platform::gui::DraggingDestination {
public:
  // The sender class the palette's own brush views write, whose drops it
  // refuses.
  static constexpr char kSenderClass[] = "PVToolControlPalette";

  explicit PVToolControlPaletteContentView(const platform::Rect& frame);

  // The grey is the same at every point whatever the size, and the panel
  // hangs from the bottom edge: a new size keeps what was drawn, and the
  // panel's layout has drawn again where rows moved.
  bool preservesContentDuringLiveResize() const override { return true; }

  void setToolContext(PVToolContext* context) { toolContext_ = context; }
  PVToolContext* toolContext() const { return toolContext_; }

  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;

private:
  PVToolContext* toolContext_ = nullptr;
};
