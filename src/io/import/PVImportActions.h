#pragma once
// The document's import commands. Import Image reads several picture
// files at once (bitmaps, PDF, PostScript and EPS) into full-colour image
// graphics, bitmaps matched to the document's colour space as the user's
// preference says; Import Bitmap as Stencil asks for a colour first and
// makes one-colour stencils of bitmaps. Each file that gives no picture is
// reported in an alert of its own and the others go on; what was read is
// handed to the place tool, under the cursor or centred in the view.
//
// A file's kind is decided by its extension, compared exactly, case
// included: only PDF extensions are read as PDF pictures and only
// PostScript extensions run the PostScript converter (Ghostscript, in a
// limited child process); every other file goes to the image decoders.

#include "platform/images/Image.h"
#include "platform/runtime/ProblemReport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PVGraphic;
class PVGraphicsDocumentController;
class PVMaskBitmapObjectColorController;

namespace platform::gui {
class OpenPanel;
}

class PVImportActions {
public:
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  // Each next image lies this far right and up of the one before.
  static constexpr double kCascadeOffset = 18;

  explicit PVImportActions(PVGraphicsDocumentController& controller);
  ~PVImportActions();
  PVImportActions(const PVImportActions&) = delete;
  PVImportActions& operator=(const PVImportActions&) = delete;

  // The open panel for several picture files, as a sheet.
  void importImageFromFile();
  // 1 imports the files chosen, in order.
  void imageOpenPanelDidEnd(int returnCode);

  // The stencil colour sheet, then the open panel for bitmaps.
  void importBitmapFromFileAsStencil();
  // 1 opens the panel for bitmaps; 0 ends the command.
  void importBitmapAsStencilChooseColorPanelDidEnd(int returnCode);
  // 1 imports the bitmaps chosen as stencils, in order.
  void importBitmapAsStencilOpenPanelDidEnd(int returnCode);

  // Full-colour image graphics of the files, in order; stencils of the
  // bitmap files in the tool context's stencil colour. Both behind the
  // progress panel, each file that gives none reported. `placeholders`,
  // when given, receives why PDF pages are shown as placeholders.
  std::vector<GraphicPtr> imageGraphicsOfFiles(const std::vector<std::string>& paths,
                                               std::vector<std::string>* placeholders = nullptr);
  std::vector<GraphicPtr> stencilGraphicsOfFiles(const std::vector<std::string>& paths);

  // Nothing for none. With "Open Images Under Cursor" on the place tool
  // takes them and the user clicks where they go; otherwise they land
  // cascaded, the cascade centred in the canvas, in one undoable step.
  void placeImportedImages(const std::vector<GraphicPtr>& graphics);

  // The image in the document's colour space when the user's preference
  // (or answer) says so, otherwise as it is.
  platform::Image matchedImageForImage(const platform::Image& image) const;

  // Made at the first command and kept: it opens where it was left.
  platform::gui::OpenPanel* openPanel() const { return openPanel_.get(); }
  // While the stencil colour sheet is up; none otherwise.
  PVMaskBitmapObjectColorController* stencilColorController() const { return stencilSheet_.get(); }

private:
  // What one Import Image command keeps while it reads: the PostScript
  // converter, made at its first use.
  struct ImageImport;

  void beginOpenPanel(const std::vector<std::string>& extensions, void (PVImportActions::*didEnd)(int));
  // The files the panel's OK chose; none after Cancel.
  std::vector<std::string> chosenFiles(int returnCode) const;
  // The picture of the file at `path`; what its decoder had to guess
  // around goes to `damage`.
  std::optional<platform::Image> imageOfFile(const std::string& path, ImageImport& import,
                                             platform::ProblemReport& damage);
  // The point at which the first of `graphics` lands when placed at once:
  // their cascade centred in the canvas.
  platform::Point centredPlacingPoint(const std::vector<GraphicPtr>& graphics) const;
  // Repaints the progress panel while a conversion waits.
  void keepProgressPainting();

  PVGraphicsDocumentController& controller_;
  std::unique_ptr<platform::gui::OpenPanel> openPanel_;
  std::unique_ptr<PVMaskBitmapObjectColorController> stencilSheet_;
  // The sheet that just ended, let go at the next command (it may be
  // inside its own signal when it ends).
  std::unique_ptr<PVMaskBitmapObjectColorController> retiredStencilSheet_;
};
