#pragma once
// Shared pieces of the placed-image tests: images built from sample rows, a
// document being read (registry, colour table, both image kinds known to
// the class loader), drawing a graphic into an off-screen image, and the
// image data of the PostScript a graphic writes.

#include "GraphicFixtures.h"
#include "HubFixtures.h"
#include "graphics/PVColorwayManager.h"
#include "graphics/PVFullColorBitmapGraphic.h"
#include "graphics/PVGraphicClassLoader.h"
#include "graphics/PVObjectSerialNumRegistry.h"
#include "graphics/PVOneColorBitmapGraphic.h"
#include "platform/PixelTestSupport.h"

#include "platform/Compression.h"
#include "platform/Image.h"
#include "platform/ImageContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// An image of one 8-bit bitmap of `samples` (interleaved, top row first),
// sized in points as in pixels.
inline platform::Image imageOfSamples(int width, int height, const platform::ColorSpacePtr& space, bool hasAlpha,
                                      const Bytes& samples)
{
  std::optional<platform::Bitmap> bitmap = platform::Bitmap::create(width, height, space, hasAlpha);
  EXPECT_TRUE(bitmap);
  const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitmap->samplesPerPixel());
  EXPECT_EQ(samples.size(), row * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    std::copy_n(samples.data() + static_cast<std::size_t>(y) * row, row, bitmap->mutableRow(y));
  return platform::Image::withBitmap(std::move(*bitmap));
}

// The compressed bytes of the first "ImageData" a PostScript text defines,
// uncompressed to `length` bytes (empty when they are not exactly that).
inline Bytes postScriptImageData(const std::string& text, std::size_t length)
{
  const std::string start = "/ReusableStreamDecode filter\n";
  const std::size_t from = text.find(start);
  const std::size_t to = text.find("\ndef\nend\n", from);
  if (from == std::string::npos || to == std::string::npos)
    return {};
  const Bytes compressed(text.begin() + static_cast<std::ptrdiff_t>(from + start.size()),
                         text.begin() + static_cast<std::ptrdiff_t>(to));
  return platform::uncompressData(compressed, length).value_or(Bytes{});
}

// A document being read and written: its registry and colour table are
// current and both image kinds are registered.
class BitmapGraphicTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    PVFullColorBitmapGraphic::registerWithClassLoader();
    PVOneColorBitmapGraphic::registerWithClassLoader();
    hub_.hub().setCurrentSerialNumRegistry(registry_);
    hub_.hub().setCurrentColorwayManager(table_);
    context_.progressPanel = &progress_;
  }

  std::shared_ptr<PVGraphic> load(const platform::PlistDictionary& dict)
  {
    return PVGraphicClassLoader::loadGraphic(platform::PlistValue(dict), context_);
  }

  std::shared_ptr<PVGraphic> roundTrip(const PVGraphic& graphic)
  {
    return load(graphic.propertyListRepresentation(context_));
  }

  // The graphic drawn into a transparent image of `size` points at scale 1.
  static pixeltest::Pixels drawn(PVGraphic& graphic, platform::Size size)
  {
    std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create(size, 1);
    {
      platform::GraphicsContext::CurrentScope current(*image);
      graphic.drawMe(*image, platform::Rect({}, size));
    }
    return pixeltest::Pixels::of(*image);
  }

  // The PostScript the graphic writes for a document in `space`.
  std::string postScript(const PVGraphic& graphic, const platform::ColorSpacePtr& space)
  {
    PVPSStream stream;
    psContext_.fp = &stream;
    psContext_.documentColorSpace = space;
    psContext_.progressPanel = &progress_;
    graphic.psDrawMe(psContext_);
    psContext_.fp = nullptr;
    return stream.text();
  }

  InstalledHub hub_;
  std::shared_ptr<PVObjectSerialNumRegistry> registry_ = std::make_shared<PVObjectSerialNumRegistry>();
  std::shared_ptr<PVColorwayManager> table_ = std::make_shared<PVColorwayManager>();
  CountingProgress progress_;
  PVContextInfo context_;
  _PVPSContext psContext_;
};
