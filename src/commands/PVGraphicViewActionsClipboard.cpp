// Cut, copy and paste through the clipboard.
//
// Copy writes three forms at once: the graphics' own dictionaries for this
// program, PDF and TIFF for others. One form that cannot be made leaves the
// others written.
//
// Paste prefers the graphics' dictionaries, then PDF, PostScript, image
// files and TIFF. Whatever it reads came from anywhere: each form is read
// within its limits, what does not read is skipped, and a paste that reads
// nothing leaves no step behind.
#include "commands/PVClipboardServices.h"
#include "commands/PVCommandStep.h"
#include "commands/PVCopiedForms.h"
#include "commands/PVGraphicViewActions.h"
#include "commands/PVPasteboardTypes.h"
#include "commands/PVPastedGraphicsReader.h"
#include "commands/PVPictureGraphicsMaker.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/paint/PVColorwayManager.h"

#include "platform/gui/transfer/Pasteboard.h"
#include "platform/pdf/PDFDocument.h"

using platform::PlistArray;
using platform::PlistData;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::gui::Pasteboard;

namespace {

// Each paste of the same clipboard lands this much further up and right.
constexpr double kPasteOffset = 9;

// The images the first image form present gives: a PDF or PostScript entry
// that cannot be read gives none, whatever else is there.
std::vector<platform::Image> pastedImages(const Pasteboard& pasteboard, const platform::ColorSpacePtr& documentSpace)
{
  using namespace platform::gui;
  std::vector<platform::Image> images;
  const std::optional<std::string> type =
      pasteboard.availableTypeFromArray({kPDFPboardType, kPostScriptPboardType, kFilenamesPboardType, kTIFFPboardType});
  PVClipboardServices* services = PVClipboardServices::installed();
  if (!type)
    return images;
  if (*type == kPDFPboardType) {
    if (std::optional<PlistData> data = pasteboard.dataForType(*type))
      if (platform::Result<platform::Image> image = platform::imageWithPDFData(std::move(*data)))
        images.push_back(std::move(*image));
    return images;
  }
  if (!services)
    return images;
  // Images read from files and bitmaps follow the document's colour space;
  // PDF and PostScript keep their own colours.
  const auto matched = [&](const platform::Image& image) {
    return documentSpace ? services->matchedImageForImage(image, documentSpace) : image;
  };
  if (*type == kPostScriptPboardType) {
    if (std::optional<PlistData> data = pasteboard.dataForType(*type))
      if (std::optional<platform::Image> image = services->imageWithPostScriptData(*data))
        images.push_back(std::move(*image));
  } else if (*type == kFilenamesPboardType) {
    for (const std::string& path : pasteboard.filenames())
      if (std::optional<platform::Image> image = services->imageWithContentsOfFile(path))
        images.push_back(matched(*image));
  } else if (std::optional<PlistData> data = pasteboard.dataForType(*type)) {
    if (std::optional<platform::Image> image = services->imageWithData(*data))
      images.push_back(matched(*image));
  }
  return images;
}

}  // namespace

// --- Copy and cut --------------------------------------------------------------------------------

void PVGraphicViewActions::performMenuCopy()
{
  if (!selectionList_ || selectionList_->count() == 0)
    return;
  // Plain colours are taken in the colorway this canvas shows.
  if (const std::shared_ptr<PVColorwayManager> table = owningView_.colorwayManager())
    table->setCurrentColorway(owningView_.currentColorway());
  Pasteboard& pasteboard = Pasteboard::general();
  const PlistDictionary objects = PVCopiedForms::graphicObjects(*selectionList_);
  pasteboard.declareTypes({platform::gui::kPDFPboardType, PVGraphicObjectsPboardType, platform::gui::kTIFFPboardType});
  pasteboard.setPropertyList(PlistValue(objects), PVGraphicObjectsPboardType);
  if (std::optional<PlistData> tiff = PVCopiedForms::tiff(*selectionList_, owningView_))
    pasteboard.setData(*tiff, platform::gui::kTIFFPboardType);
  if (std::optional<PlistData> pdf = PVCopiedForms::pdf(*selectionList_, owningView_))
    pasteboard.setData(*pdf, platform::gui::kPDFPboardType);
}

std::optional<PlistData> PVGraphicViewActions::selectionPDFData()
{
  if (!selectionList_ || selectionList_->count() == 0)
    return std::nullopt;
  return PVCopiedForms::pdf(*selectionList_, owningView_);
}

void PVGraphicViewActions::performMenuCut()
{
  if (!hasSelection())
    return;
  performMenuCopy();
  deleteSelectedGraphicsWithUndoName("Cut");
}

// --- Paste -----------------------------------------------------------------------------------------

void PVGraphicViewActions::performMenuPaste()
{
  // Menus disable Paste over a hidden or locked creation layer; a shortcut
  // or a direct call must not add graphics there either.
  const PVDesign* d = design();
  const PVDesignLayer* creation = d ? d->creationLayer().get() : nullptr;
  if (!creation || !creation->writeable() || !undoer())
    return;
  const Pasteboard& pasteboard = Pasteboard::general();
  if (pasteboard.changeCount() != lastPboardChangeCount_) {
    lastPboardChangeCount_ = pasteboard.changeCount();
    pasteOffsetCounter_ = 1;
  }
  // Our own objects, when offered, are what the clipboard holds: the images
  // beside them are their pictures for other programs, not something else
  // to paste.
  if (pasteboard.hasType(PVGraphicObjectsPboardType))
    pasteGraphicObjects(pasteboard);
  else
    pasteImages(pasteboard);
}

void PVGraphicViewActions::pasteGraphicObjects(const Pasteboard& pasteboard)
{
  const std::optional<PlistValue> entry = pasteboard.propertyListForType(PVGraphicObjectsPboardType);
  const PlistArray* entries = entry ? PVPastedGraphicsReader::graphicsArray(*entry) : nullptr;
  std::vector<GraphicPtr> graphics;
  if (entries) {
    PVClipboardServices* services = PVClipboardServices::installed();
    PVPasteDestination destination;
    destination.serialNumRegistry = owningView_.objectSerialNumRegistry();
    destination.colorTable = owningView_.colorwayManager();
    if (const PVDocumentColorInfo* info = design()->owningDocument())
      destination.documentColorSpace = info->documentColorSpace();
    // Without the import layer nobody can be asked: images keep their colours.
    destination.shouldMatch = services ? services->shouldMatchQuestion() : [] { return false; };
    graphics = PVPastedGraphicsReader::readGraphics(*entries, destination);
  }
  if (graphics.empty()) {
    // Nothing to add, but the paste counts: the next one lands a step further.
    ++pasteOffsetCounter_;
    return;
  }
  addPastedGraphics(graphics, "Paste", false);
}

void PVGraphicViewActions::pasteImages(const Pasteboard& pasteboard)
{
  const PVDocumentColorInfo* info = design()->owningDocument();
  std::vector<GraphicPtr> graphics;
  PVPictureGraphicsMaker maker;
  for (platform::Image& image : pastedImages(pasteboard, info ? info->documentColorSpace() : nullptr))
    if (GraphicPtr graphic = maker.graphicOf(std::move(image)))
      graphics.push_back(std::move(graphic));
  if (!graphics.empty()) {
    // Images pasted from other programs make a step without a name.
    addPastedGraphics(graphics, "", true);
  }
  maker.reportProblems();
}

void PVGraphicViewActions::addPastedGraphics(const std::vector<GraphicPtr>& graphics, const std::string& undoName,
                                             bool offsetEach)
{
  const std::shared_ptr<PVDesignLayer> layer = design()->creationLayer();
  auto area = PVDamageArea::damageArea();
  PVCommandStep step(*undoer(), area, undoName);
  for (const GraphicPtr& graphic : graphics) {
    const double d = kPasteOffset * static_cast<double>(pasteOffsetCounter_);
    graphic->xformMe(platform::AffineTransform::translation(d, d), kXformMove);
    if (offsetEach)
      ++pasteOffsetCounter_;
    area->addDamageRect(graphic->totalBbox());
    layer->addGraphic(graphic);
    step.record([graphic] { graphic->deleteMe(); }, [graphic] { graphic->undeleteMe(); });
  }
  step.close();
  if (!offsetEach)
    ++pasteOffsetCounter_;
  postDesignChanged(area);
}
