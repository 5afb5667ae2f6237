#pragma once
// The print-argument dictionary of a document: what a print covers and at
// which scale. It lives as long as the document and is never stored in its
// file; the print setup sheet edits it and the printing views add what
// they work out. Lengths are points, numbers doubles.

#include "platform/plist/PlistValue.h"

// "PV Print Type" holds one of these.
inline constexpr char kPVPrintPage[] = "PV Print Page";
inline constexpr char kPVPrintScaledToPage[] = "PV Print Scaled To Page";
inline constexpr char kPVPrintArea[] = "PV Print Area";
inline constexpr char kPVPrintColorways[] = "PV Print Colorways";

inline constexpr char kPVPrintTypeKey[] = "PV Print Type";
inline constexpr char kPVScaleKey[] = "PV Scale";  // 1 prints at 100 %
// The printed area's origin and size.
inline constexpr char kPVAreaXKey[] = "PV Area X Color";
inline constexpr char kPVAreaYKey[] = "PV Area Y Color";
inline constexpr char kPVAreaWidthKey[] = "PV Area Width";
inline constexpr char kPVAreaHeightKey[] = "PV Area Height";
// What neighbouring page tiles share.
inline constexpr char kPVAreaOverlapKey[] = "PV Area Overlap";
inline constexpr char kPVShowColorchipsKey[] = "PV Show Colorchips";
inline constexpr char kPVPrintSelectionOnlyKey[] = "PV Print Selecion Only";
// Set when a print starts: the print information and its scaling factor then.
inline constexpr char kPVPrintInfoKey[] = "PV NSPrintInfo";
inline constexpr char kPVSavedScaleKey[] = "PV Saved Scale";
// Set by the printing views.
inline constexpr char kPVXImageableSizeKey[] = "PV X Imageable Size";
inline constexpr char kPVYImageableSizeKey[] = "PV Y Imageable Size";
inline constexpr char kPVPageTileWidthKey[] = "PV Page Tile Width";
inline constexpr char kPVPageTileHeightKey[] = "PV Page Tile Height";
inline constexpr char kPVNumberTilesInXKey[] = "PV Number Tiles in X";
inline constexpr char kPVNumberTilesInYKey[] = "PV Number Tiles in Y";
inline constexpr char kPVTotalNumberOfTilesKey[] = "PV Total Number of Tiles";

// One page at 100 %; the area a landscape Letter page less its margins.
platform::PlistDictionary defaultPrintArguments();
