/*
 * Fills a menu with the profiles of the same colour space as the active canvas's document, leaving
 * the making of the items to PVMatchDocumentToProfileMenuDelegate.
 */
#include "io/PVAssignProfileMenuDelegate.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "io/PVDocumentIOActions.h"
#include "model/PVGraphicsDocument.h"

void PVAssignProfileMenuDelegate::menuNeedsUpdate(platform::gui::Menu& menu)
{
  const PVActiveCanvas* canvas = source_ ? source_() : nullptr;
  const PVGraphicsDocument* document = canvas ? canvas->document() : nullptr;
  // Without a canvas or document the menu keeps the items it had. A colour model other than RGB or
  // CMYK returns only after the items are removed, so the menu ends up empty.
  if (!document)
    return;
  menu.setAutoenablesItems(false);
  menu.removeAllItems();
  std::uint32_t space = 0;
  if (document->documentColorModel() == PVDocumentColorInfo::kRGB)
    space = platform::fourCharCode("RGB ");
  else if (document->documentColorModel() == PVDocumentColorInfo::kCMYK)
    space = platform::fourCharCode("CMYK");
  else
    return;
  PVMatchDocumentToProfileMenuDelegate::addItemsForProfiles(
      platform::Profile::arrayOfAllProfilesWithSpace(space), menu, "assignProfile:",
      PVMatchDocumentToProfileMenuDelegate::profileItemsEnabled(*canvas),
      PVDocumentIOActions::fixedUpDocumentColorSpaceName(*document));
}
