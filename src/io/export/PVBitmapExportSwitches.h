#pragma once
// What a bitmap export (TIFF, BMP, GIF, JPEG, PNG) changes in the process
// for the length of its work: the rendering quality raised to 3, forced
// antialiasing, the drawing switches of output to a bitmap, and the canvas's
// compositing off. All is put back when it ends, whichever way it ends.

#include "graphics/display/PVDrawingContext.h"

#include <cstdint>

class PVGraphicView;

class PVBitmapExportSwitches {
public:
  PVBitmapExportSwitches(PVGraphicView& view, bool antialias, bool selectionOnly, bool drawBackground,
                         double resolution);
  ~PVBitmapExportSwitches();
  PVBitmapExportSwitches(const PVBitmapExportSwitches&) = delete;
  PVBitmapExportSwitches& operator=(const PVBitmapExportSwitches&) = delete;

private:
  PVGraphicView& view_;
  std::uint64_t quality_;
  PVDrawOptions options_;
  bool compositing_;
};
