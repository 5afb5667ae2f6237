#pragma once
// One slot of the brush box: shows the thumbnail of the brush it holds, a
// floating sample stroke after the pointer rests on it for a second, sends
// its action when clicked, and trades brushes by drag and drop. A slot's
// brush is its own object: drops from elsewhere are copied (unless the
// drag already made a copy), and a drag to another slot moves the brush.
// Let go far from where it started with nothing taking it, the brush is
// removed with a small puff.

#include "options/views/brushes/PVBrushShellServices.h"
#include "platform/color/Color.h"
#include "platform/gui/controls/cells/PVHilitesByMovingImageButton.h"
#include "platform/gui/transfer/DraggingDestination.h"
#include "platform/gui/transfer/DraggingSource.h"

#include <QImage>

#include <memory>
#include <optional>

class PVBrush;
class PVBrushManager;

namespace platform::gui {
class Window;
}

class PVBrushButton : public platform::gui::PVHilitesByMovingImageButton,
                      public platform::gui::DraggingSource,
                      public platform::gui::DraggingDestination,
                      public PVBrushBoxSlot {
public:
  static constexpr char kSenderClass[] = "PVBrushButton";
  // A press becomes a drag once the pointer moved this far on either axis.
  static constexpr double kDragThreshold = 5;
  // A drag let go with no taker further than this (screen points) from
  // the press removes the brush.
  static constexpr double kRemoveDistance = 80;
  static constexpr double kToolTipDelay = 1.0;
  static constexpr double kToolTipWidth = 256;
  static constexpr double kToolTipHeight = 64;

  explicit PVBrushButton(QWidget* parent = nullptr);
  ~PVBrushButton() override;

  // Takes the image the interface file gave as the empty slot's and starts
  // watching the pointer.
  void awakeFromNib();

  // The colour stroke images are made on (the active design's background);
  // none makes them transparent.
  void setBackgroundColor(const std::optional<platform::Color>& color) { backgroundColor_ = color; }
  void setBrushManager(PVBrushManager* manager) { brushManager_ = manager; }

  // Shows `brush` (or the empty slot) without telling the manager: the box
  // loads a document's slots with it.
  void setBrush(std::shared_ptr<PVBrush> brush);
  const std::shared_ptr<PVBrush>& brush() const { return brush_; }
  // Takes `brush` as the slot's own and tells the manager; false for none.
  bool setNewBrush(std::shared_ptr<PVBrush> brush) override;
  // The thumbnail is remade now, the tooltip's stroke each time it shows.
  void resetImages();
  void restoreDefaultImage();

  // --- Tooltip ---------------------------------------------------------------------
  // Shows the sample stroke in the shared tooltip window, just below the
  // button and centred on it.
  void getToolTipWindow();
  void cancelToolTipNow();
  bool toolTipEnabled() const { return toolTipEnabled_; }
  void setToolTipEnabled(bool enabled) { toolTipEnabled_ = enabled; }
  const QImage& toolTipImage() const { return toolTipImage_; }
  void setToolTipImage(const QImage& image) { toolTipImage_ = image; }
  bool isShowingToolTip() const { return showingToolTip_; }
  // The one tooltip window all buttons share.
  static platform::gui::Window& sharedToolTipWindow();

  // --- Events ----------------------------------------------------------------------
  void mouseEntered(platform::gui::Event& e) override;
  void mouseExited(platform::gui::Event& e) override;
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;

  // --- Dragging out ----------------------------------------------------------------
  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;
  void draggedImageEndedAt(const QImage& image, platform::Point screenPoint,
                           platform::gui::DragOperation operation) override;

  // --- Drops -----------------------------------------------------------------------
  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;

private:
  void showBrushImages(bool strokeOnBackground);
  void clearSlot();
  void reportToManager();
  void startDrag(const platform::gui::Event& e);
  void hideToolTip();

  std::shared_ptr<PVBrush> brush_;
  PVBrushManager* brushManager_ = nullptr;
  std::optional<platform::Color> backgroundColor_;
  QImage defaultImage_;
  QImage toolTipImage_;
  platform::Point initialPoint_;
  platform::Point initialScreenPoint_;
  int trackingTag_ = 0;
  bool toolTipEnabled_ = false;
  bool toolTipImageStale_ = false;
  bool startedDrag_ = false;
  bool showingToolTip_ = false;
};
