#include "commands/PVCopiedForms.h"

#include "commands/PVClipboardServices.h"
#include "commands/PVPasteboardTypes.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVSelectionList.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"

#include "geometry/VectorFunctions.h"

#include "platform/images/TIFFEncoder.h"

using platform::PlistArray;
using platform::PlistData;
using platform::PlistDictionary;

namespace {

// The copied PDF's page is the selection's total box grown by this factor
// about its centre, so that antialiased edges are not cut.
constexpr double kCopiedPDFMargin = 1.05;

}  // namespace

// The graphics' own dictionaries: unlocked copies in plain colours, so that
// any document can read them without this one's colour table.
PlistDictionary PVCopiedForms::graphicObjects(const PVSelectionList& selection)
{
  const platform::Point origin = selection.bbox().origin;
  return PlistDictionary{{PVPboardGraphicObjectsArrayKey, graphicEntries(selection.graphics())},
                         {PVPboardXPositionKey, origin.x},
                         {PVPboardYPositionKey, origin.y}};
}

PlistArray PVCopiedForms::graphicEntries(const std::vector<std::shared_ptr<PVGraphic>>& graphics)
{
  PlistArray entries;
  entries.reserve(graphics.size());
  for (const std::shared_ptr<PVGraphic>& graphic : graphics) {
    const std::shared_ptr<PVGraphic> copy = graphic->copyMe();
    // A kind that cannot copy answers itself, which must stay as it is.
    if (!copy || copy == graphic)
      continue;
    copy->setLocked(false);
    copy->convertToNonColorway();
    PVContextInfo context;
    entries.emplace_back(copy->propertyListRepresentation(context));
  }
  return entries;
}

// The selection as it looks on screen, for programs that take pictures.
std::optional<PlistData> PVCopiedForms::tiff(const PVSelectionList& selection, PVGraphicView& canvas)
{
  const std::optional<PVListDragImage> image =
      selection.screenResImageForSelectionInView(canvas.displayListView(), PVDrawingContext::currentOptions());
  const platform::Bitmap* bitmap = image ? image->image.firstBitmap() : nullptr;
  if (!bitmap)
    return std::nullopt;
  platform::Result<std::vector<std::uint8_t>> tiff = platform::encodeTIFF(*bitmap);
  if (!tiff)
    return std::nullopt;
  return std::move(*tiff);
}

// The selected graphics alone as vectors: no background, highlight or page
// outline, shadows at real size. The switches are put back as they were
// found, so a copy made while something else draws changes nothing for it.
std::optional<PlistData> PVCopiedForms::pdf(const PVSelectionList& selection, PVGraphicView& canvas)
{
  PVClipboardServices* services = PVClipboardServices::installed();
  if (!services)
    return std::nullopt;
  const PVDrawOptions found = PVDrawingContext::currentOptions();
  PVDrawingContext::setSuppressBackground(true);
  PVDrawingContext::setSuppressHilite(true);
  PVDrawingContext::setSuppressPageBounds(true);
  PVDrawingContext::setSelectedOnly(true);
  PVDrawingContext::setShadowScaleForPoints();
  std::optional<PlistData> pdf =
      services->pdfDataInRect(rectScaledAboutCenter(selection.totalBbox(), kCopiedPDFMargin), canvas);
  PVDrawingContext::setOptions(found);
  return pdf;
}
