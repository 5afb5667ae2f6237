/*
 * Turns the dictionaries of a pasteboard entry into graphics fitted to the receiving document. The
 * caller first gets the array out of the entry, then has it read: the class loader builds the
 * graphics, and each is then matched to the document's colour space and entered into its colour
 * table, where the destination has these.
 */
#include "commands/PVPastedGraphicsReader.h"

#include "commands/PVPasteboardTypes.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVContextInfo.h"

namespace {

// Images are the graphics that may ask: the question reaches every image,
// inside groups too; the other kinds convert their colours as they are.
void matchToDocument(PVGraphic& graphic, const PVPasteDestination& destination)
{
  if (auto* image = dynamic_cast<PVFullColorBitmapGraphic*>(&graphic)) {
    image->matchToColorSpace(destination.documentColorSpace, destination.shouldMatch);
    return;
  }
  if (auto* group = dynamic_cast<PVGroupGraphic*>(&graphic)) {
    // Recurses, so an image nested several groups deep still gets the destination's question.
    for (const std::shared_ptr<PVGraphic>& member : group->graphics())
      matchToDocument(*member, destination);
    return;
  }
  graphic.matchToColorSpace(destination.documentColorSpace, true);
}

}  // namespace

const platform::PlistArray* PVPastedGraphicsReader::graphicsArray(const platform::PlistValue& entry)
{
  const platform::PlistDictionary* dict = entry.asDictionary();
  // Null covers both an entry that is no dictionary and one without the array, so callers must
  // test before reading.
  return dict ? dict->array(PVPboardGraphicObjectsArrayKey) : nullptr;
}

std::vector<std::shared_ptr<PVGraphic>> PVPastedGraphicsReader::readGraphics(const platform::PlistArray& entries,
                                                                             const PVPasteDestination& destination)
{
  PVContextInfo context;
  context.documentColorSpace = destination.documentColorSpace;
  context.serialNumRegistry = destination.serialNumRegistry;
  std::vector<std::shared_ptr<PVGraphic>> graphics = PVGraphicClassLoader::loadGraphics(entries, context);
  for (const std::shared_ptr<PVGraphic>& graphic : graphics) {
    // Matching comes before the colour table step, so the table is handed colours already
    // converted to the document's space.
    if (destination.documentColorSpace)
      matchToDocument(*graphic, destination);
    if (destination.colorTable)
      graphic->convertToColorwayWithColorwayManager(*destination.colorTable);
  }
  return graphics;
}
