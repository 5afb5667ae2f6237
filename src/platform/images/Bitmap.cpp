/*
 * Holds pixel rows with their colour space and converts them between spaces or into the
 * premultiplied form used for drawing. Bitmaps are made through make, which checks every size
 * before memory is taken. Copies share pixels until one writes, and writing goes through
 * writablePixels, which separates the memory and drops conversions of the old content. Conversions
 * copy or reorder the bytes directly where the profiles already agree, and otherwise go to the
 * shared ColorTransformCache.
 */
#include "platform/images/Bitmap.h"

#include "platform/color/ColorTransformCache.h"
#include "platform/images/PixelMemory.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace platform {

namespace {

// The drawing layout below is written for little-endian machines, where the
// 32-bit word A R G B lies in memory as B G R A.
static_assert(std::endian::native == std::endian::little);

// fromRGBARows and matchToColorSpace turn down other models before they allocate anything.
bool isDrawableModel(ColorSpaceModel m)
{
  return m == ColorSpaceModel::Gray || m == ColorSpaceModel::RGB || m == ColorSpaceModel::CMYK;
}

// The last field is false because stored samples are straight; premultipliedARGB32 sets it to true
// for its output. Any depth but 16 counts as 8, which holds because make admits only these two.
PixelLayout layoutOf(int bitsPerSample, bool hasAlpha)
{
  return {bitsPerSample == 16 ? PixelLayout::Sample::UInt16 : PixelLayout::Sample::UInt8, hasAlpha, false};
}

// Copies `width` pixels of `rowBytes` bytes per row between row strides.
void copyRows(const std::uint8_t* in, std::size_t inBytesPerRow, std::uint8_t* out, std::size_t outBytesPerRow,
              std::size_t rowBytes, int rows)
{
  for (int y = 0; y < rows; ++y)
    std::memcpy(out + static_cast<std::size_t>(y) * outBytesPerRow, in + static_cast<std::size_t>(y) * inBytesPerRow,
                rowBytes);
}

// RGBA rows as RGB: the colour samples kept, the alpha dropped.
void copyRowsWithoutAlpha(const std::uint8_t* in, std::size_t inBytesPerRow, std::uint8_t* out,
                          std::size_t outBytesPerRow, int width, int rows)
{
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* p = in + static_cast<std::size_t>(y) * inBytesPerRow;
    std::uint8_t* o = out + static_cast<std::size_t>(y) * outBytesPerRow;
    for (int x = 0; x < width; ++x, p += 4, o += 3) {
      o[0] = p[0];
      o[1] = p[1];
      o[2] = p[2];
    }
  }
}

// 8-bit RGB(A) rows already in the drawing space: only the byte order and
// the premultiplication change.
void premultiplyRows(const std::uint8_t* in, std::size_t inBytesPerRow, bool hasAlpha, std::uint8_t* out, int width,
                     int height)
{
  const int samples = hasAlpha ? 4 : 3;
  for (int y = 0; y < height; ++y) {
    // Input rows step by their full stride, which may include padding or pixels outside the wanted
    // part; output rows are packed.
    const std::uint8_t* p = in + static_cast<std::size_t>(y) * inBytesPerRow;
    std::uint8_t* q = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x, p += samples, q += 4) {
      // With alpha 255 the formula below returns the sample unchanged, so opaque pixels lose
      // nothing.
      const unsigned a = hasAlpha ? p[3] : 255u;
      for (int c = 0; c < 3; ++c)
        q[2 - c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
      q[3] = static_cast<std::uint8_t>(a);
    }
  }
}

}  // namespace

std::optional<Bitmap> Bitmap::create(int pixelsWide, int pixelsHigh, ColorSpacePtr space, bool hasAlpha,
                                     int bitsPerSample, std::size_t bytesPerRow)
{
  return make(pixelsWide, pixelsHigh, std::move(space), hasAlpha, bitsPerSample, bytesPerRow, true);
}

std::optional<Bitmap> Bitmap::createForOverwrite(int pixelsWide, int pixelsHigh, ColorSpacePtr space, bool hasAlpha)
{
  return make(pixelsWide, pixelsHigh, std::move(space), hasAlpha, 8, 0, false);
}

// The single place where a bitmap's fields are set, for both the zero-filled and the overwrite
// kind. The caller of the latter must write every byte, since the memory holds no defined content.
std::optional<Bitmap> Bitmap::make(int pixelsWide, int pixelsHigh, ColorSpacePtr space, bool hasAlpha,
                                   int bitsPerSample, std::size_t bytesPerRow, bool zeroFilled)
{
  if (!space || pixelsWide <= 0 || pixelsHigh <= 0 || (bitsPerSample != 8 && bitsPerSample != 16))
    return std::nullopt;
  const int samples = space->numberOfColorComponents() + (hasAlpha ? 1 : 0);
  // For example 16-bit RGB with alpha has 4 samples of 2 bytes, so 8 bytes a pixel.
  const std::size_t pixelBytes = static_cast<std::size_t>(samples) * static_cast<std::size_t>(bitsPerSample / 8);
  const std::size_t minimumRow = static_cast<std::size_t>(pixelsWide) * pixelBytes;
  if (bytesPerRow == 0)
    bytesPerRow = minimumRow;
  // The colour engine takes row lengths as 32-bit numbers.
  if (bytesPerRow < minimumRow || bytesPerRow > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  // Makes sure that the product taken for the byte count below fits; the height is known to be
  // above 0 here.
  if (bytesPerRow > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(pixelsHigh))
    return std::nullopt;

  Bitmap b;
  b.width_ = pixelsWide;
  b.height_ = pixelsHigh;
  b.samplesPerPixel_ = samples;
  b.hasAlpha_ = hasAlpha;
  b.bitsPerSample_ = bitsPerSample;
  b.bytesPerRow_ = bytesPerRow;
  b.space_ = std::move(space);
  // One point per pixel, that is 72 dpi, until setSize says otherwise.
  b.size_ = {static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)};
  // Running out of memory for a large picture is reported like a bad size, not thrown to the
  // caller.
  try {
    b.byteCount_ = bytesPerRow * static_cast<std::size_t>(pixelsHigh);
    b.pixels_ = allocatePixelMemory(b.byteCount_, zeroFilled);
    b.converted_ = std::make_shared<ConvertedPixelsCache::Owner>();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return b;
}

// Every write must start here, and the pointer should be fetched again after the bitmap has been
// copied: writing through an old one would change the copy too.
std::uint8_t* Bitmap::writablePixels()
{
  // Another bitmap still shares the memory, so this one takes its own. The new block is not
  // cleared because the copy fills all of it.
  if (pixels_.use_count() > 1) {
    std::shared_ptr<std::uint8_t[]> own = allocatePixelMemory(byteCount_, false);
    std::copy_n(pixels_.get(), byteCount_, own.get());
    pixels_ = std::move(own);
  }
  // Whatever is written next must not be drawn from pixels converted before.
  if (converted_.use_count() != 1 || converted_->hasKeptPixels())
    converted_ = std::make_shared<ConvertedPixelsCache::Owner>();
  return pixels_.get();
}

std::span<const std::uint8_t> Bitmap::profileData() const
{
  if (!space_->isProfileBased())
    return {};
  return space_->iccProfileData();
}

bool Bitmap::assignProfileData(std::span<const std::uint8_t> data)
{
  ColorSpacePtr space = ColorSpace::fromICCProfileData(data);
  // The samples stay as they are, so the new space must have the same number of colour components:
  // a three-component profile is refused for CMYK pixels. Conversions kept earlier need no
  // clearing, since their key includes the source profile's serial.
  if (!space || space->numberOfColorComponents() != numberOfColorSamples())
    return false;
  space_ = std::move(space);
  return true;
}

std::optional<Bitmap> Bitmap::filledByRows(int pixelsWide, int pixelsHigh, ColorSpacePtr space,
                                           const std::function<void(int y, std::uint8_t* row)>& fillRow)
{
  auto out = createForOverwrite(pixelsWide, pixelsHigh, std::move(space), false);
  if (!out)
    return std::nullopt;
  // The bitmap is not shared yet, so mutableRow copies nothing here. Padding does not arise, and
  // fillRow has to write the whole row because nothing cleared it.
  for (int y = 0; y < pixelsHigh; ++y)
    fillRow(y, out->mutableRow(y));
  return out;
}

// Takes one of three ways: a plain row copy when profile and alpha both match, a copy that skips
// alpha when only the profile matches, and a colour conversion for the rest.
std::optional<Bitmap> Bitmap::fromRGBARows(const std::uint8_t* rows, int pixelsWide, int pixelsHigh,
                                           std::size_t bytesPerRow, const ColorSpacePtr& space, RenderingIntent intent,
                                           bool keepAlpha)
{
  // The input has four bytes a pixel even when alpha is to be dropped, so its rows are measured
  // against that. The height is left to createForOverwrite to check.
  if (!rows || !space || !isDrawableModel(space->model()) || pixelsWide <= 0 ||
      bytesPerRow < static_cast<std::size_t>(pixelsWide) * 4)
    return std::nullopt;
  auto out = createForOverwrite(pixelsWide, pixelsHigh, space, keepAlpha);
  if (!out)
    return std::nullopt;

  const ColorProfilePtr rgb = ColorProfile::genericRGB();
  const PixelLayout rgba{PixelLayout::Sample::UInt8, true, false};
  const PixelLayout target{PixelLayout::Sample::UInt8, keepAlpha, false};
  if (space->profilePtr() == rgb && keepAlpha) {
    // The length copied is the output's packed row, so padding at the end of input rows is left
    // behind.
    copyRows(rows, bytesPerRow, out->writablePixels(), out->bytesPerRow_, out->bytesPerRow_, pixelsHigh);
  } else if (space->profilePtr() == rgb && space->model() == ColorSpaceModel::RGB) {
    // Already in the space: a colour transform would only drop the alpha.
    copyRowsWithoutAlpha(rows, bytesPerRow, out->writablePixels(), out->bytesPerRow_, pixelsWide, pixelsHigh);
  } else if (!ColorTransformCache::shared().convertRows(*rgb, rgba, space->profile(), target, intent, rows, bytesPerRow,
                                                        out->writablePixels(), out->bytesPerRow_, pixelsWide,
                                                        pixelsHigh)) {
    return std::nullopt;
  }

  if (keepAlpha) {
    // Where nothing was drawn the colour samples are 0, as a drawing into a
    // cleared grey or CMYK bitmap leaves them.
    const auto spp = static_cast<std::size_t>(out->samplesPerPixel_);
    for (int y = 0; y < pixelsHigh; ++y) {
      std::uint8_t* p = out->mutableRow(y);
      for (int x = 0; x < pixelsWide; ++x, p += spp) {
        // Alpha is the last sample: for CMYK with alpha there are 5, so p[4] is tested and p[0] to
        // p[3] are cleared.
        if (p[spp - 1] == 0)
          std::fill_n(p, spp - 1, std::uint8_t{0});
      }
    }
  }
  return out;
}

std::optional<Bitmap> Bitmap::matchToColorSpace(const ColorSpacePtr& space, RenderingIntent intent) const
{
  if (!space || !isDrawableModel(space->model()))
    return std::nullopt;
  auto out = createForOverwrite(width_, height_, space, hasAlpha_);
  if (!out)
    return std::nullopt;
  // Keeps the resolution, which would otherwise fall back to one point per pixel.
  out->size_ = size_;

  // A 16-bit source goes through the conversion even in the same profile, because the result has 8
  // bits a sample.
  if (space->profilePtr() == space_->profilePtr() && bitsPerSample_ == 8) {
    copyRows(pixels_.get(), bytesPerRow_, out->writablePixels(), out->bytesPerRow_, out->bytesPerRow_, height_);
    return out;
  }
  if (!ColorTransformCache::shared().convertRows(
          space_->profile(), layoutOf(bitsPerSample_, hasAlpha_), space->profile(), layoutOf(8, hasAlpha_), intent,
          pixels_.get(), bytesPerRow_, out->writablePixels(), out->bytesPerRow_, width_, height_))
    return std::nullopt;
  return out;
}

std::vector<std::uint8_t> Bitmap::premultipliedARGB32(RenderingIntent intent) const
{
  return premultipliedARGB32(intent, 0, 0, width_, height_);
}

// The part must lie inside the bitmap; nothing here checks it. Only the requested rows and columns
// are read.
std::vector<std::uint8_t> Bitmap::premultipliedARGB32(RenderingIntent intent, int x, int y, int width,
                                                      int height) const
{
  const std::size_t outBytesPerRow = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> out(outBytesPerRow * static_cast<std::size_t>(height), 0);
  // First byte of the part: in 16-bit RGB, 48 bits a pixel, column 2 starts 12 bytes into its row.
  const std::uint8_t* in = pixels_.get() + static_cast<std::size_t>(y) * bytesPerRow_ +
                           static_cast<std::size_t>(x) * static_cast<std::size_t>(bitsPerPixel() / 8);
  if (!hasAlpha_) {
    // The engine leaves the alpha byte alone when the source has none.
    for (std::size_t i = 3; i < out.size(); i += 4)
      out[i] = 255;
  }
  // An image drawn by this program (a selection's screen image, drawn two
  // dozen times per pointer event by the multi-copy tools) is already in
  // the drawing space: converting it with the colour engine would be the
  // identity, the long way round.
  if (bitsPerSample_ == 8 && &space_->profile() == ColorProfile::genericRGB().get()) {
    // The source stride is passed on whole, so a part narrower than the bitmap still steps from
    // row to row correctly.
    premultiplyRows(in, bytesPerRow_, hasAlpha_, out.data(), width, height);
    return out;
  }
  const PixelLayout drawing{PixelLayout::Sample::UInt8, true, true};
  // On failure the cleared buffer is fully transparent, even for a bitmap without alpha whose
  // alpha bytes were set to 255 above.
  if (!ColorTransformCache::shared().convertRows(space_->profile(), layoutOf(bitsPerSample_, hasAlpha_),
                                                 *ColorProfile::genericRGB(), drawing, intent, in, bytesPerRow_,
                                                 out.data(), outBytesPerRow, width, height))
    std::fill(out.begin(), out.end(), std::uint8_t{0});  // nothing drawn rather than garbage
  if (hasAlpha_) {
    // The engine leaves the colour of fully transparent pixels as it was;
    // premultiplied pixels of alpha 0 must be 0 throughout.
    for (std::size_t i = 0; i < out.size(); i += 4) {
      // Byte 3 is alpha, and the three before it are blue, green and red.
      if (out[i + 3] == 0)
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i), 3, std::uint8_t{0});
    }
  }
  return out;
}

ConvertedPixelsCache::Pixels Bitmap::drawingPixels(RenderingIntent intent) const
{
  // The target named here must stay the profile premultipliedARGB32 converts to, or the kept
  // pixels would be filed under the wrong key. The intent is part of the key because it can change
  // the result.
  const ConvertedPixelsCache::Conversion toDrawing{
      .targetProfile = ColorProfile::genericRGB()->serial(), .intent = static_cast<int>(intent), .variant = 0};
  return convertedPixels(toDrawing, [this, intent] { return premultipliedARGB32(intent); });
}

ConvertedPixelsCache::Pixels Bitmap::convertedPixels(ConvertedPixelsCache::Conversion conversion,
                                                     const std::function<std::vector<std::uint8_t>()>& convert) const
{
  // Without an owner there is nowhere to keep the result, so it is converted afresh on each call.
  // A bitmap that has been moved from is in this state.
  if (!converted_)
    return std::make_shared<const std::vector<std::uint8_t>>(convert());
  // Overwrites whatever source the caller put into its copy of the key, so that pixels
  // reinterpreted by assignProfileData do not match conversions made under the former profile.
  conversion.sourceProfile = space_->profile().serial();
  return ConvertedPixelsCache::shared().pixelsFor(*converted_, conversion, convert);
}

ConvertedPixelsCache::Pixels Bitmap::keptConvertedPixels(ConvertedPixelsCache::Conversion conversion) const
{
  if (!converted_)
    return nullptr;
  // The source has to be filled in just as convertedPixels does it, or the lookup would miss what
  // was kept there.
  conversion.sourceProfile = space_->profile().serial();
  return ConvertedPixelsCache::shared().keptPixels(*converted_, conversion);
}

}  // namespace platform
