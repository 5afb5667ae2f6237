/*
 * Settles the rectangle an export covers and copies the record into writer arguments.
 * deriveExportArea updates the record in place, so it belongs before addExportWriterArguments,
 * which copies the rectangle and kind as it finds them.
 */
#include "io/export/ExportAreaFunctions.h"

#include "model/PVDesign.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVSelectionList.h"

#include "geometry/VectorFunctions.h"

bool exportSelectionIsEmpty(const PVSelectionList* selection)
{
  return !selection || selection->count() == 0;
}

std::optional<PVExportAreaFields> deriveExportArea(PVFileExportContext& record, PVGraphicsDocument& document,
                                                   const PVSelectionList* selection)
{
  // Done before the switch so that the fallback takes the drawing case below. The change stays in
  // the record, so "SelectionOnly" is later false as well.
  if (record.exportWhat == PVFileExportContext::kSelection && exportSelectionIsEmpty(selection))
    record.exportWhat = PVFileExportContext::kDrawing;
  switch (record.exportWhat) {
  case PVFileExportContext::kSelection:
    record.exportRect = outsetRect(selection ? selection->totalBbox() : platform::Rect(), record.margin);
    // The rectangle is computed, so its fields are locked, while the margin that grows it stays
    // editable.
    return PVExportAreaFields{false, true};
  case PVFileExportContext::kArea:
    // exportRect is left alone here: it holds what the user typed.
    record.margin = 0;
    return PVExportAreaFields{true, false};
  case PVFileExportContext::kPage:
    record.margin = 0;
    record.exportRect = document.pageBoundsPath().bounds();
    return PVExportAreaFields{false, false};
  case PVFileExportContext::kDrawing:
    record.exportRect = outsetRect(document.design().totalBbox(), record.margin);
    return PVExportAreaFields{false, true};
  default:
    return std::nullopt;
  }
}

void addExportWriterArguments(const PVFileExportContext& record, platform::PlistDictionary& args)
{
  // Assigning by key replaces earlier values of these keys and leaves the caller's other keys in
  // place.
  args[kPVExportOriginXKey] = record.exportRect.minX();
  args[kPVExportOriginYKey] = record.exportRect.minY();
  args[kPVExportWidthKey] = record.exportRect.width();
  args[kPVExportHeightKey] = record.exportRect.height();
  args[kPVExportTileWidthKey] = record.tileSize.width;
  args[kPVExportTileHeightKey] = record.tileSize.height;
  args[kPVExportOverlapKey] = record.tileOverlap;
  args[kPVExportTilePrintKey] = record.tilePrint;
  args[kPVExportIncludeBackgroundKey] = record.shouldDrawBackground;
  args[kPVExportSelectionOnlyKey] = record.exportWhat == PVFileExportContext::kSelection;
  args[kPVExportIgnoreRepeatKey] = false;
}
