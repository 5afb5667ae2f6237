#pragma once
// The writer of each export format, reached by format. PDF is written by
// PVPDFWriter, PostScript by PVPSWriter; a format without a writer cannot be
// exported, and its Export menu item stays disabled. Tests put recorders in
// their place.

#include "platform/color/ColorSpace.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/Result.h"
#include "platform/values/Geometry.h"

#include <functional>
#include <optional>
#include <string>

class PVGraphicView;

enum class PVExportFormat { TIFF, JPEG, GIF, BMP, PNG, PostScript, PDF };

// Everything a writer is given; each format reads its own part.
struct PVExportJob {
  PVGraphicView* canvas = nullptr;
  std::string path;

  // The bitmap formats.
  int bitmapType = 0;  // 1 BMP, 2 GIF, 3 JPEG, 4 PNG; TIFF has none
  platform::Rect exportRect;
  bool selectionOnly = false;
  int resolution = 72;  // dots per inch
  double quality = 1;   // 0 to 1
  bool ditherTransparency = false;
  bool interlace = false;
  bool antialias = true;
  bool drawBackground = true;
  bool compress = false;  // TIFF
  platform::ColorSpacePtr colorSpace;

  // PDF and PostScript: the writer-argument dictionary.
  platform::PlistDictionary writerArgs;
};

class PVExportWriters {
public:
  // A failure carries the reason the user is shown.
  using Writer = std::function<platform::Result<void>(const PVExportJob& job)>;

  static const Writer& writerFor(PVExportFormat format);
  static bool hasWriter(PVExportFormat format) { return static_cast<bool>(writerFor(format)); }
  // Installs (or, empty, removes) the writer of `format`.
  static void setWriter(PVExportFormat format, Writer writer);

  // The format an Export menu action writes ("exportPDF:"); none for others.
  static std::optional<PVExportFormat> formatOfAction(const std::string& action);
};
