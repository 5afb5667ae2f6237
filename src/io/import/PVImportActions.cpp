/*
 * Turns files picked in an open panel into graphics on the canvas, by two routes that meet in
 * placeImportedImages. The image route goes from the panel to imageGraphicsOfFiles, which picks a
 * reader for a file by its extension. The stencil route first shows a colour sheet, whose OK
 * stores the colour in the tool context, and reads that colour back once the files are chosen. The
 * steps are joined by callbacks on this object, so the panel and the colour sheet live in members
 * between them. Both routes share one open panel, set up afresh by beginOpenPanel.
 */
#include "io/import/PVImportActions.h"

#include "commands/PVPictureGraphicsMaker.h"

#include "io/color/PVDocumentColorMatching.h"
#include "io/import/PVImageReader.h"
#include "io/import/PVMaskBitmapObjectColorController.h"
#include "io/postscript/PVPSToPDFConverter.h"

#include "canvas/engine/PVToolEngine.h"
#include "canvas/engine/PVToolRegistry.h"
#include "canvas/tools/PVPlaceBitmapImageTool.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVDocumentWindow.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "canvas/window/PVProgressPanel.h"

#include "model/PVDesign.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVToolContext.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/panels/Alert.h"
#include "platform/gui/panels/OpenPanel.h"
#include "platform/images/ImageDecoder.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/runtime/Localization.h"
#include "platform/system/FileBytes.h"
#include "platform/system/UserDefaults.h"

#include <algorithm>
#include <filesystem>

namespace {

// The comparison is exact, so a list holding "png" does not match "PNG".
bool listHas(const std::vector<std::string>& list, const std::string& item)
{
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The text after the last dot of the file's name, as it is written; none
// for a name without one.
std::string extensionOf(const std::string& path)
{
  // "scan.old.PNG" gives ".PNG" here and "PNG" below. An empty extension is answered as it is,
  // because substr(1) on an empty string throws.
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension.empty() ? extension : extension.substr(1);
}

// A PDF file read as a picture of its first page.
std::optional<platform::Image> pdfImageOfFile(const std::string& path)
{
  platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(path, platform::kMaxImageFileBytes);
  if (!bytes)
    return std::nullopt;
  // The bytes are moved out, so nothing may read them after this call.
  platform::Result<platform::Image> image = platform::imageWithPDFData(std::move(*bytes));
  return image ? std::optional<platform::Image>(std::move(*image)) : std::nullopt;
}

// Tells the user of a file that gave no picture, or whose picture its
// damage left to a guess, each file in its own alert.
void warnOfImport(const std::string& path, bool imported, const platform::ProblemReport& damage)
{
  // One alert at most for a file: when it gave no picture, any damage noted on the way is not
  // shown as well.
  if (!imported)
    platform::gui::Alert::cannotImportFileWarning(path);
  else if (!damage.empty())
    platform::gui::Alert::damagedImportFileWarning(path, damage.sentences());
}

// Turns the controller's plain pointer into a shared one, so that a caller can hold the context
// through a long import or hand it on as a weak pointer. The context must already be owned by a
// shared_ptr, or shared_from_this throws.
std::shared_ptr<PVToolContext> sharedToolContext(const PVGraphicsDocumentController& controller)
{
  PVToolContext* context = controller.toolContext();
  return context ? context->shared_from_this() : nullptr;
}

}  // namespace

struct PVImportActions::ImageImport {
  // Tells "not asked for yet" from "asked for and none to be had", since `converter` is empty in
  // both cases. Without it every PostScript file of an import would look for a missing converter
  // again.
  bool converterTried = false;
  std::optional<PVPSToPDFConverter> converter;
  // What the import's pictures share.
  platform::ReadBudget* budget = nullptr;
};

PVImportActions::PVImportActions(PVGraphicsDocumentController& controller) : controller_(controller) {}

// Defined here because the header only declares the panel and sheet classes, and unique_ptr needs
// the complete types to delete them.
PVImportActions::~PVImportActions() = default;

// --- Open panels ----------------------------------------------------------------------------

void PVImportActions::beginOpenPanel(const std::vector<std::string>& extensions,
                                     void (PVImportActions::*didEnd)(int))
{
  platform::gui::Window* window = controller_.principalWindow();
  if (!window)
    return;
  // The panel is made once, but its file types are set at each call: the image and stencil
  // commands share it and allow different extensions.
  if (!openPanel_)
    openPanel_ = std::make_unique<platform::gui::OpenPanel>();
  openPanel_->setAllowsMultipleSelection(true);
  openPanel_->setAllowedFileTypes(extensions);
  // `didEnd` is the step that follows for the command at hand; it gets the panel's return code and
  // asks chosenFiles for the paths.
  openPanel_->beginSheetForWindow(*window, [this, didEnd](int returnCode) { (this->*didEnd)(returnCode); });
}

std::vector<std::string> PVImportActions::chosenFiles(int returnCode) const
{
  // Cancel and a missing panel both give an empty list, which the callers take as the end of the
  // command.
  if (returnCode != platform::gui::kPanelOKButton || !openPanel_)
    return {};
  return openPanel_->filenames();
}

// --- Import Image -----------------------------------------------------------------------------

void PVImportActions::importImageFromFile()
{
  beginOpenPanel(PVSettingsHub::shared().importableImageExtensions(), &PVImportActions::imageOpenPanelDidEnd);
}

void PVImportActions::imageOpenPanelDidEnd(int returnCode)
{
  const std::vector<std::string> paths = chosenFiles(returnCode);
  if (paths.empty())
    return;
  std::vector<std::string> placeholders;
  placeImportedImages(imageGraphicsOfFiles(paths, &placeholders));
  // Told only after the pictures are placed, and once for the whole import rather than file by
  // file.
  PVPictureGraphicsMaker::alertPlaceholders(placeholders);
}

std::vector<PVImportActions::GraphicPtr> PVImportActions::imageGraphicsOfFiles(const std::vector<std::string>& paths,
                                                                              std::vector<std::string>* placeholders)
{
  // The progress panel is begun and ended here, so a new way out of this method must end it too.
  PVProgressPanel& progress = controller_.progressPanel();
  progress.beginIndeterminateProgressPanel(platform::localized("Importing Images."), "");
  ImageImport import;
  // The files' PDF pages share one time, as a document's pictures do.
  PVPictureGraphicsMaker maker(&progress);
  import.budget = &maker.budget();
  std::vector<GraphicPtr> graphics;
  for (const std::string& path : paths) {
    // A fresh report for each file keeps one file's damage out of the next one's alert.
    platform::ProblemReport damage;
    std::optional<platform::Image> image = imageOfFile(path, import, damage);
    GraphicPtr graphic = image ? maker.graphicOf(std::move(*image)) : nullptr;
    // Judged by the graphic and not the image: a file that decodes but yields no graphic is
    // reported as not imported.
    warnOfImport(path, graphic != nullptr, damage);
    if (graphic)
      graphics.push_back(std::move(graphic));
  }
  progress.endProgressPanel();
  // Read after the loop, when the maker has seen all the files.
  if (placeholders)
    *placeholders = maker.problems();
  return graphics;
}

std::optional<platform::Image> PVImportActions::imageOfFile(const std::string& path, ImageImport& import,
                                                            platform::ProblemReport& damage)
{
  const PVSettingsHub& hub = PVSettingsHub::shared();
  const std::string extension = extensionOf(path);
  // The PDF list is asked first, so an extension in both lists is read as PDF. PDF and PostScript
  // pictures return from their branches without colour matching; only what the image reader gives
  // is matched below.
  if (listHas(hub.importablePDFExtensions(), extension))
    return pdfImageOfFile(path);
  if (listHas(hub.importablePostScriptExtensions(), extension)) {
    if (!import.converterTried) {
      import.converterTried = true;
      import.converter = PVPSToPDFConverter::converter([this] { keepProgressPainting(); });
    }
    // Without a converter the file gives no picture, and the user is told
    // so like for any other such file.
    return import.converter ? import.converter->imageWithPDFFromPSFile(path) : std::nullopt;
  }
  // A PDF under another extension, say "page.png", still arrives here. The reader knows it by its
  // first bytes and gives a bitmap of its first page, whose trial is charged to the import's
  // shared budget.
  std::optional<platform::Image> image =
      PVImageReader::imageViaImageIOWithContentsOfFile(path, import.budget, &damage);
  if (!image)
    return std::nullopt;
  return matchedImageForImage(*image);
}

void PVImportActions::keepProgressPainting()
{
  controller_.progressPanel().keepPaintingWhileWaiting();
}

platform::Image PVImportActions::matchedImageForImage(const platform::Image& image) const
{
  return PVDocumentColorMatching::matchedImageForImage(image,
                                                       controller_.graphicsDocument().documentColorSpace());
}

// --- Import Bitmap as Stencil ---------------------------------------------------------------------

void PVImportActions::importBitmapFromFileAsStencil()
{
  platform::gui::Window* window = controller_.principalWindow();
  const std::shared_ptr<PVToolContext> context = sharedToolContext(controller_);
  // A sheet held in stencilSheet_ counts as still up, so a second command does nothing until the
  // first has ended.
  if (!window || !context || stencilSheet_)
    return;
  // The previous sheet can be freed now, since the callback that retired it has long returned.
  retiredStencilSheet_.reset();
  stencilSheet_ = std::make_unique<PVMaskBitmapObjectColorController>(context);
  // The well opens with the context's present stencil colour, so OK without a change keeps that
  // colour.
  stencilSheet_->setColor(context->stencilColor());
  stencilSheet_->beginSheet(*window,
                            [this](int returnCode) { importBitmapAsStencilChooseColorPanelDidEnd(returnCode); });
}

void PVImportActions::importBitmapAsStencilChooseColorPanelDidEnd(int returnCode)
{
  // This runs inside the sheet's own endSheet, so the controller must outlive the call: it is
  // moved aside, not destroyed. The move also empties stencilSheet_, which lets the command be
  // started again, after Cancel too.
  retiredStencilSheet_ = std::move(stencilSheet_);
  if (returnCode == 0)
    return;
  beginOpenPanel(PVSettingsHub::shared().importableBitmapExtensions(),
                 &PVImportActions::importBitmapAsStencilOpenPanelDidEnd);
}

void PVImportActions::importBitmapAsStencilOpenPanelDidEnd(int returnCode)
{
  const std::vector<std::string> paths = chosenFiles(returnCode);
  if (paths.empty())
    return;
  placeImportedImages(stencilGraphicsOfFiles(paths));
}

std::vector<PVImportActions::GraphicPtr> PVImportActions::stencilGraphicsOfFiles(const std::vector<std::string>& paths)
{
  // Held for the whole loop, because the colour is read from the context again for each file.
  const std::shared_ptr<PVToolContext> context = sharedToolContext(controller_);
  if (!context)
    return {};
  // Stencils are colorway graphics: their colour goes into this design's table.
  const ScopedColorwayManager table(controller_.graphicsDocument().design().colorwayManager());
  PVProgressPanel& progress = controller_.progressPanel();
  progress.beginIndeterminateProgressPanel(platform::localized("Importing Images."), "");
  std::vector<GraphicPtr> graphics;
  for (const std::string& path : paths) {
    // Stencils take their colour from the sheet, not the file: no matching.
    platform::ProblemReport damage;
    // No budget is passed, so a PDF page among the files is tried without a time shared with the
    // others.
    std::optional<platform::Image> image = PVImageReader::imageViaImageIOWithContentsOfFile(path, nullptr, &damage);
    GraphicPtr graphic = image ? PVOneColorBitmapGraphic::withImage(*image, context->stencilColor(), false) : nullptr;
    warnOfImport(path, graphic != nullptr, damage);
    if (graphic)
      graphics.push_back(std::move(graphic));
  }
  progress.endProgressPanel();
  return graphics;
}

// --- Placing ----------------------------------------------------------------------------------------

platform::Point PVImportActions::centredPlacingPoint(const std::vector<GraphicPtr>& graphics) const
{
  // Works out the box that all the graphics fill once cascaded, then centres it. Two 100 by 50
  // images at the origin give boxes at (0, 0) and (18, 18), together 118 by 68; in a canvas of 800
  // by 600 from the origin the point is (400 - 59, 300 - 34) = (341, 266).
  platform::Rect cascade;
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    const double step = kCascadeOffset * static_cast<double>(i);
    platform::Rect box = graphics[i]->bbox();
    box.origin = {box.origin.x + step, box.origin.y + step};
    // The first box starts the union, so the default rectangle's origin has no part in it.
    cascade = i == 0 ? box : platform::unionRect(cascade, box);
  }
  const PVGraphicView* canvas = controller_.mainView();
  const platform::Rect bounds = canvas ? canvas->bounds() : platform::Rect();
  return {bounds.midX() - cascade.width() / 2, bounds.midY() - cascade.height() / 2};
}

void PVImportActions::placeImportedImages(const std::vector<GraphicPtr>& graphics)
{
  // Without graphics, or with an engine of another class, nothing is placed.
  auto* engine = dynamic_cast<PVToolEngine*>(controller_.toolEngine());
  if (graphics.empty() || !engine)
    return;
  // Gives null when the engine's current tool after the push is not the place tool; the callers
  // then fall through to the next way of placing.
  const auto pushPlaceTool = [engine] {
    engine->pushTool(PVToolRegistry::kPlaceBitmapImageTool);
    return dynamic_cast<PVPlaceBitmapImageTool*>(engine->currentTool());
  };
  const bool underCursor = platform::UserDefaults::standardUserDefaults().boolForKey("Open Images Under Cursor");
  if (underCursor && engine->canPushTool()) {
    if (PVPlaceBitmapImageTool* place = pushPlaceTool()) {
      // The tool is left pushed, since the graphics wait in it for the user's click.
      place->setNewImageGraphics(graphics);
      return;
    }
  }
  const platform::Point point = centredPlacingPoint(graphics);
  if (engine->canPushTool()) {
    if (PVPlaceBitmapImageTool* place = pushPlaceTool()) {
      place->addImageGraphics(graphics, point);
      // Everything is placed already, so the user's former tool comes back at once.
      engine->popTool();
      return;
    }
  }
  // A tool already pushed, or a gesture under way: the place tool's own
  // adding, on this canvas, without making it the engine's tool.
  PVPlaceBitmapImageTool place;
  // The local tool needs its context before it adds anything, and endTool must follow before it
  // goes out of scope.
  place.beginToolWithToolContext(controller_.toolContext(), engine->ownerInfo(), nullptr, {});
  place.addImageGraphics(graphics, point);
  place.endTool();
}
