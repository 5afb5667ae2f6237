#pragma once
// A bitmap image representation: pixel rows of interleaved samples (colour
// samples, then alpha when it has alpha), 8 or 16 bits per sample (16-bit
// samples in the machine's byte order), in a colour space. Alpha is straight:
// colour samples are not multiplied by it. The size in points gives the
// resolution (72 dpi when it equals the pixel size).

#include "platform/color/ColorSpace.h"
#include "platform/images/ConvertedPixelsCache.h"
#include "platform/values/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class Bitmap {
public:
  // A zero-filled bitmap. `bytesPerRow` 0 means rows without padding.
  // Nothing for an empty or overflowing size, a depth other than 8 or 16,
  // rows shorter than their pixels, or no colour space.
  static std::optional<Bitmap> create(int pixelsWide, int pixelsHigh, ColorSpacePtr space, bool hasAlpha,
                                      int bitsPerSample = 8, std::size_t bytesPerRow = 0);

  // A bitmap in `space` (grey, RGB or CMYK) from 8-bit straight RGBA rows in
  // the output RGB space, converted at the intent: what an off-screen drawing
  // made in RGB becomes when a grey or CMYK bitmap is asked for. With
  // `keepAlpha` the result carries the alpha samples; a fully transparent
  // pixel then has all colour samples 0 (no ink, or grey 0). Without it the
  // alpha is dropped. Nothing for another model or a bad size.
  static std::optional<Bitmap> fromRGBARows(const std::uint8_t* rows, int pixelsWide, int pixelsHigh,
                                            std::size_t bytesPerRow, const ColorSpacePtr& space, RenderingIntent intent,
                                            bool keepAlpha);

  // An RGB, grey or CMYK bitmap without alpha whose rows `fillRow` writes,
  // every byte of each (rows are not padded): for converters that make a
  // large image in one pass. Nothing for a bad size or no colour space.
  static std::optional<Bitmap> filledByRows(int pixelsWide, int pixelsHigh, ColorSpacePtr space,
                                            const std::function<void(int y, std::uint8_t* row)>& fillRow);

  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }
  int samplesPerPixel() const { return samplesPerPixel_; }
  int numberOfColorSamples() const { return samplesPerPixel_ - (hasAlpha_ ? 1 : 0); }
  bool hasAlpha() const { return hasAlpha_; }
  int bitsPerSample() const { return bitsPerSample_; }
  int bitsPerPixel() const { return bitsPerSample_ * samplesPerPixel_; }
  std::size_t bytesPerRow() const { return bytesPerRow_; }

  const ColorSpacePtr& colorSpace() const { return space_; }
  ColorSpaceModel colorSpaceModel() const { return space_->model(); }
  // The embedded ICC profile: the space's profile when the space is profile
  // based, empty for a bitmap in a device or calibrated space.
  std::span<const std::uint8_t> profileData() const;
  // Reinterprets the samples in the profile's space. False (and no change)
  // when the data is not a usable profile or has another component count.
  bool assignProfileData(std::span<const std::uint8_t> data);

  Size size() const { return size_; }
  void setSize(Size size) { size_ = size; }

  std::span<const std::uint8_t> data() const
  {
    return pixels_ ? std::span<const std::uint8_t>(pixels_.get(), byteCount_) : std::span<const std::uint8_t>();
  }
  std::span<std::uint8_t> mutableData()
  {
    return pixels_ ? std::span<std::uint8_t>(writablePixels(), byteCount_) : std::span<std::uint8_t>();
  }
  const std::uint8_t* row(int y) const { return pixels_.get() + static_cast<std::size_t>(y) * bytesPerRow_; }
  std::uint8_t* mutableRow(int y) { return writablePixels() + static_cast<std::size_t>(y) * bytesPerRow_; }

  // The bitmap converted into `space` (grey, RGB or CMYK) at the intent:
  // same pixel size, size in points and alpha, 8 bits per sample, rows
  // without padding. Nothing for another model.
  std::optional<Bitmap> matchToColorSpace(const ColorSpacePtr& space, RenderingIntent intent) const;

  // The pixels for drawing: output RGB, 8 bits, premultiplied alpha, each
  // pixel the 32-bit word A·2²⁴ + R·2¹⁶ + G·2⁸ + B in the machine's byte
  // order, rows of 4 × width bytes; opaque when the bitmap has no alpha.
  std::vector<std::uint8_t> premultipliedARGB32(RenderingIntent intent) const;
  // The same for the `width` × `height` pixels from column `x` of row `y`
  // (inside the bitmap): a drawing that needs only part of a large picture
  // converts only that part.
  std::vector<std::uint8_t> premultipliedARGB32(RenderingIntent intent, int x, int y, int width, int height) const;
  // The same, kept with these pixels for their next drawing at the intent.
  ConvertedPixelsCache::Pixels drawingPixels(RenderingIntent intent) const;

  // What `convert` makes of these pixels for `conversion` (whose source
  // profile is taken from this bitmap), kept with them while they stay
  // unchanged, for drawing code that converts the same pixels again and
  // again.
  ConvertedPixelsCache::Pixels convertedPixels(ConvertedPixelsCache::Conversion conversion,
                                               const std::function<std::vector<std::uint8_t>()>& convert) const;

  // What was kept of these pixels for `conversion`, if anything; nothing
  // is converted.
  ConvertedPixelsCache::Pixels keptConvertedPixels(ConvertedPixelsCache::Conversion conversion) const;

private:
  Bitmap() = default;

  // A bitmap whose every byte the caller writes: its rows are left as the
  // allocator hands them over, which spares a pass over a large image.
  static std::optional<Bitmap> createForOverwrite(int pixelsWide, int pixelsHigh, ColorSpacePtr space, bool hasAlpha);
  static std::optional<Bitmap> make(int pixelsWide, int pixelsHigh, ColorSpacePtr space, bool hasAlpha,
                                    int bitsPerSample, std::size_t bytesPerRow, bool zeroFilled);

  // The rows of this bitmap alone, copied first when a copy of it still
  // shares them.
  std::uint8_t* writablePixels();

  int width_ = 0;
  int height_ = 0;
  int samplesPerPixel_ = 0;
  bool hasAlpha_ = false;
  int bitsPerSample_ = 8;
  std::size_t bytesPerRow_ = 0;
  ColorSpacePtr space_;
  Size size_;
  // Shared between copies until one of them writes: an image kept for undo,
  // or handed from one owner to the next, costs no copy of its pixels.
  std::shared_ptr<std::uint8_t[]> pixels_;
  std::size_t byteCount_ = 0;
  // What drawing made of these pixels: shared with the pixels, replaced
  // whenever they may change.
  std::shared_ptr<ConvertedPixelsCache::Owner> converted_;
};

}  // namespace platform
