#pragma once
// What the user last chose in the export panels of one document. Every
// export option view of the document edits this one record, so the choices
// carry over from one export to the next; it is not saved in the file.

#include "platform/values/Geometry.h"

#include <cstdint>

struct PVFileExportContext {
  // What is exported.
  enum : std::uint64_t { kSelection = 0, kArea = 1, kPage = 2, kDrawing = 3 };
  // Colour models of TIFF, JPEG and PNG output.
  enum : std::uint64_t { kRGBModel = 0, kCMYKModel = 1, kGrayModel = 2 };

  platform::Rect exportRect;  // drawing points
  platform::Size tileSize;    // tiled PDF and PostScript
  double tileOverlap = 0;
  double margin = 0;  // around the selection or the drawing
  double resolutionDPI = 300;
  double jpegQuality = 6;  // 0 to 12
  bool tilePrint = false;
  bool shouldAntiAlias = true;
  bool shouldCompress = true;
  bool shouldDrawBackground = true;
  bool shouldInterlace = true;
  bool shouldDitherTransparency = true;
  std::uint64_t exportWhat = kDrawing;
  std::uint64_t colorModel = kRGBModel;
};
