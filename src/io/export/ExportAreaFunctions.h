#pragma once
// What an export covers, worked out from the document's export record, and
// the arguments the PDF and PostScript writers take from it. The export
// option views and the e-mail sheet share both.

#include "model/PVFileExportContext.h"

#include "platform/plist/PlistValue.h"

#include <optional>

class PVGraphicsDocument;
class PVSelectionList;

// Keys of the writer-argument dictionary.
inline constexpr char kPVExportOriginXKey[] = "OriginX";
inline constexpr char kPVExportOriginYKey[] = "OriginY";
inline constexpr char kPVExportWidthKey[] = "Width";
inline constexpr char kPVExportHeightKey[] = "Height";
inline constexpr char kPVExportTileWidthKey[] = "TileWidth";
inline constexpr char kPVExportTileHeightKey[] = "TileHeight";
inline constexpr char kPVExportOverlapKey[] = "Overlap";
inline constexpr char kPVExportTilePrintKey[] = "TilePrint";
inline constexpr char kPVExportIncludeBackgroundKey[] = "IncludeBackground";
inline constexpr char kPVExportSelectionOnlyKey[] = "SelectionOnly";
inline constexpr char kPVExportIgnoreRepeatKey[] = "IgnoreRepeat";
inline constexpr char kPVExportUsesProgressPanelKey[] = "UsesProgressPanel";

// Which of the area's fields the user may edit for what is exported.
struct PVExportAreaFields {
  bool areaEnabled = false;  // width, height, origin x and y
  bool marginEnabled = false;
};

// No selection list, or one without graphics.
bool exportSelectionIsEmpty(const PVSelectionList* selection);

// Brings `record` in line with what it exports: a selection export without
// a selection becomes a drawing export; the selection and the drawing are
// their bounds grown by the margin; an area keeps the rectangle typed; the
// page is the page outline's bounds; the area and the page have no margin.
// Nothing changes for an unknown kind of export, and no fields are named.
std::optional<PVExportAreaFields> deriveExportArea(PVFileExportContext& record, PVGraphicsDocument& document,
                                                   const PVSelectionList* selection);

// The eleven writer arguments of `record`, added into `args` (the caller
// may add further keys, such as "UsesProgressPanel").
void addExportWriterArguments(const PVFileExportContext& record, platform::PlistDictionary& args);
