#pragma once
// Exports an area of the canvas as a TIFF file at a resolution: 8-bit
// samples in the given colour space with its ICC profile, and associated
// alpha when the background is left out. The image is rendered and written
// one horizontal band at a time (PVImageTiler), one strip a band, so that
// memory stays at one band whatever the size. The file appears under its
// name only when it is whole.

#include "platform/color/ColorSpace.h"
#include "platform/runtime/Result.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <string>

class PVGraphicView;

class PVTIFFWriter {
public:
  static constexpr const char* kSoftware = "Pellmark 1.4.1";
  // Bytes a band may take at 4 bytes a pixel.
  static constexpr std::int64_t kBandBytes = 4'000'000;

  // `imageRect` (points) is snapped to whole pixels at the resolution.
  PVTIFFWriter(PVGraphicView& view, const platform::Rect& imageRect, int resolution, bool antialias, bool compress,
               bool drawBackground, bool selectionOnly, std::string fileName, platform::ColorSpacePtr colorSpace);

  // Nothing written, with the reason, for a resolution of 0 or less, an
  // area of no pixels or of more than 2³¹ − 1 a side, a file that cannot be
  // written, or a band that cannot be drawn.
  platform::Result<void> writeTIFF();

  const platform::Rect& imageRect() const { return imageRect_; }

private:
  PVGraphicView& owningView_;
  platform::Rect imageRect_;
  double resolution_;
  bool resolutionGiven_;
  bool shouldAntialias_;
  bool shouldCompress_;
  bool shouldDrawBackground_;
  bool selectionOnly_;
  std::string fileName_;
  platform::ColorSpacePtr colorSpace_;
};
