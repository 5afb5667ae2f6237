#pragma once
// What a drag over a canvas may do. The current tool has the first claim
// when it takes drags of the kind; otherwise the drag's types decide:
//   - a colour or gradient dropped on a graphic changes its stroke or fill,
//     a colour dropped on empty canvas the design's background;
//   - graphics dragged by the copy tool are copied to where they are
//     dropped, centred on the pointer, as one "Copy Objects" step;
//   - PDF, PostScript and TIFF data become a placed image;
//   - dropped files become placed images, laid out diagonally.
// A drag carrying only a string is refused. While a drag moves, the cursor
// magnifier shows the pixels under the pointer.
//
// Drags name graphics and gradients by tokens of the process's object
// registry. They are honoured only on the data of a drag this process is
// running; a token whose object is gone (or whose graphic was deleted from
// its design meanwhile) is refused, and nothing read from a drag is ever
// used as an address. Dropped files are opened only when they are regular
// files.

#include "canvas/interfaces/PVCanvasDropHandler.h"
#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/engine/PVGraphicPicker.h"
#include "canvas/engine/PVGraphicPickerPick.h"

#include "platform/images/Image.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PVDamageArea;
class PVDragMagnifier;
class PVGradientFill;
class PVGraphic;
class PVGraphicView;
class PVTool;

class PVGraphicViewDragAndDropHandler : public PVCanvasDropHandler {
public:
  // Files dropped together are placed this far apart, up and right.
  static constexpr double kFileDropStep = 18;

  explicit PVGraphicViewDragAndDropHandler(PVGraphicView& view);
  ~PVGraphicViewDragAndDropHandler() override;

  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  void draggingExited(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;

  // Colours and gradients: refused over full-colour images, guidelines and
  // locked graphics; a gradient only over a closed path that is no glyph.
  // The drop acts on what the last update found, when it is still drawn
  // and unlocked.
  platform::gui::DragOperation colorDraggingUpdated(platform::gui::DraggingInfo& info);
  bool colorPerformDragOperation(platform::gui::DraggingInfo& info);

  // The copy tool's graphics: offered while the creation layer takes new
  // graphics and the drag is this process's own.
  platform::gui::DragOperation graphicObjCopyDraggingUpdated(platform::gui::DraggingInfo& info) const;
  bool graphicObjCopyPerformDragOperation(platform::gui::DraggingInfo& info);

  // PDF, PostScript or TIFF data: one image, its lower-left corner where
  // the drag image was let go.
  platform::gui::DragOperation imageCopyDraggingUpdated(platform::gui::DraggingInfo& info) const;
  bool imageCopyPerformDragOperation(platform::gui::DraggingInfo& info);

  // Files: every readable one becomes an image; each that gives none is
  // reported in its own alert. True when at least one image was placed.
  platform::gui::DragOperation fileCopyDraggingUpdated(platform::gui::DraggingInfo& info) const;
  bool fileCopyPerformDragOperation(platform::gui::DraggingInfo& info);

  // The graphic and serial number the last colour update found; none and 0
  // over empty canvas.
  const std::shared_ptr<PVGraphic>& currentGraphic() const { return currentGraphic_; }
  std::uint32_t currentSerialNum() const { return currentSerialNum_; }

private:
  // The current tool, when it takes drags of what `info` carries.
  PVTool* toolTakingDrag(const platform::gui::DraggingInfo& info) const;
  bool creationLayerWriteable() const;
  platform::Point canvasPoint(platform::Point windowPoint) const;

  void serialNumAndObjectUnderDrag(const platform::gui::DraggingInfo& info);
  void updateCursorMagnifier(const platform::gui::DraggingInfo& info);
  void releaseGrabbedMagnifier();

  // Whether a colour may land on `graphic` (none: the background).
  static bool takesColor(const PVGraphic* graphic);
  static bool takesGradient(const PVGraphic* graphic);
  bool dropGradient(const platform::gui::DraggingInfo& info, PVGraphic* outermostInstancing);
  bool dropColor(const platform::gui::DraggingInfo& info, PVGraphic* outermostInstancing);
  void changeStrokeColor(const platform::Color& color, PVGraphic* outermostInstancing);
  void changeBackgroundColor(const platform::Color& color);
  // Changes the fill of the current graphic as one "Change Fill" step and
  // answers the area to redraw.
  std::shared_ptr<PVDamageArea> changeFill(const PVFillArgument& fill, PVGraphic* outermostInstancing);

  // The live graphics the drag names that still lie in a design, in order.
  std::vector<std::shared_ptr<PVGraphic>> draggedGraphics(const platform::gui::DraggingInfo& info) const;
  // The drop's translation: the dragged graphics' centre to the pointer,
  // corrected by the grid when it snaps.
  platform::Point dropTranslation(const platform::gui::DraggingInfo& info) const;

  std::optional<platform::Image> draggedImage(const platform::gui::DraggingInfo& info) const;
  // The graphics of the dropped files' pictures, behind the progress panel;
  // each file that gives none reported. `placeholders` receives why PDF
  // pages among them are shown as placeholders.
  std::vector<std::shared_ptr<PVGraphic>> graphicsOfDroppedFiles(const std::vector<std::string>& paths,
                                                                 std::vector<std::string>& placeholders) const;
  // Where an image's lower-left corner lands for the proposed point `q`:
  // `q` itself, or corrected so that a corner or the centre of the image
  // lands on a snap point while the grid snaps.
  platform::Point snappedImageOrigin(const PVGraphic& image, platform::Point q) const;
  // Adds the graphics to the creation layer as one "Paste" step, each
  // moved by its translation.
  void placeImages(const std::vector<std::shared_ptr<PVGraphic>>& graphics,
                   const std::vector<platform::Point>& translations);

  PVGraphicView& owningView_;
  PVGraphicPicker graphicPicker_;
  PVGraphicPickerPick pick_;
  std::shared_ptr<PVGraphic> currentGraphic_;
  std::uint32_t currentSerialNum_ = 0;
  PVDragMagnifier* grabbedCursorMagnifier_ = nullptr;
};
