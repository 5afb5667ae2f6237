/*
 * Converts single colours and rows of pixels between profiles, keeping the engine's costly
 * transforms in a bounded cache that drops the least recently used. Both conversions turn layouts
 * into engine formats, ask transformFor for an entry, and run the transform after the lock is
 * released. The map holds the entries and the list holds their keys, newest first; the two must
 * change together under the mutex. Callers share ownership of an entry, so eviction or clear
 * cannot delete a transform in use.
 */
#include "platform/color/ColorTransformCache.h"

#include <lcms2.h>

#include <array>
#include <functional>

namespace platform {

namespace {

int engineColorSpace(const ColorProfile& p)
{
  return _cmsLCMScolorSpace(static_cast<cmsColorSpaceSignature>(p.colorSpaceSignature()));
}

// The engine reads and writes floating-point ink spaces in 0 to 100; colours
// keep their components in 0 to 1.
double floatScale(const ColorProfile& p)
{
  // For example, a CMYK component of 0.5 goes to the engine as 50, and a result of 50 comes back
  // as 0.5. RGB, grey and Lab values pass unscaled.
  int space = engineColorSpace(p);
  bool ink = space == PT_CMY || space == PT_CMYK || (space >= PT_MCH5 && space <= PT_MCH15);
  return ink ? 100.0 : 1.0;
}

cmsUInt32Number engineFormat(const ColorProfile& p, PixelLayout layout)
{
  // Premultiplied BGRA exists for RGB profiles alone. For other models the format is 0, which
  // transformFor refuses before it touches the cache.
  if (layout.premultipliedBGRA)
    return p.model() == ColorSpaceModel::RGB ? TYPE_BGRA_8_PREMUL : 0;
  cmsUInt32Number f = COLORSPACE_SH(engineColorSpace(p)) | CHANNELS_SH(p.numberOfComponents()) |
                      EXTRA_SH(layout.hasAlpha ? 1 : 0);
  switch (layout.sample) {
  case PixelLayout::Sample::UInt8: return f | BYTES_SH(1);
  case PixelLayout::Sample::UInt16: return f | BYTES_SH(2);
  case PixelLayout::Sample::Double: return f | BYTES_SH(0) | FLOAT_SH(1);
  }
  return 0;
}

cmsUInt32Number engineIntent(RenderingIntent intent)
{
  switch (intent) {
  case RenderingIntent::Perceptual: return INTENT_PERCEPTUAL;
  case RenderingIntent::Saturation: return INTENT_SATURATION;
  case RenderingIntent::AbsoluteColorimetric: return INTENT_ABSOLUTE_COLORIMETRIC;
  case RenderingIntent::RelativeColorimetric:
  case RenderingIntent::Default: break;
  }
  return INTENT_RELATIVE_COLORIMETRIC;
}

}  // namespace

struct ColorTransformCache::Entry {
  cmsHTRANSFORM transform = nullptr;
  ~Entry()
  {
    if (transform)
      cmsDeleteTransform(transform);
  }
};

std::size_t ColorTransformCache::KeyHash::operator()(const Key& k) const
{
  std::size_t h = std::hash<std::uint64_t>{}(k.from);
  // Each step depends on the hash so far, so swapping the two profiles generally gives a different
  // hash, which a plain XOR of the fields would not.
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::uint64_t>{}(k.to));
  mix(k.fromFormat);
  mix(k.toFormat);
  mix(static_cast<std::size_t>(k.intent));
  return h;
}

ColorTransformCache& ColorTransformCache::shared()
{
  static auto* cache = new ColorTransformCache;  // outlives every drawing at exit
  return *cache;
}

// At least one slot is kept, because the eviction in transformFor takes the back of the list and
// needs it not to be empty.
ColorTransformCache::ColorTransformCache(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

ColorTransformCache::~ColorTransformCache() = default;

std::shared_ptr<ColorTransformCache::Entry> ColorTransformCache::transformFor(
    const ColorProfile& from, std::uint32_t fromFormat, const ColorProfile& to, std::uint32_t toFormat,
    RenderingIntent intent)
{
  if (fromFormat == 0 || toFormat == 0)
    return nullptr;
  // Serials are used rather than addresses, since a new profile may reuse a freed one's address
  // and would then find the wrong transform. The intent is stored as the engine's, so Default and
  // RelativeColorimetric share an entry.
  const Key key{from.serial(), to.serial(), fromFormat, toFormat, static_cast<int>(engineIntent(intent))};
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(key); it != entries_.end()) {
    ++hits_;
    // Moves the key to the front without copying it; the iterator stored in the map stays valid.
    order_.splice(order_.begin(), order_, it->second.second);
    return it->second.first;
  }
  ++misses_;
  auto entry = std::make_shared<Entry>();
  cmsUInt32Number flags = 0;
  // Without this flag the engine skips the extra channel. It is set when both sides have one, so
  // there is an alpha both to read and to write.
  if (T_EXTRA(fromFormat) > 0 && T_EXTRA(toFormat) > 0)
    flags |= cmsFLAGS_COPY_ALPHA;
  // Only the 16-bit path keeps a one-pixel cache, and sharing one transform
  // between threads must not share it.
  flags |= cmsFLAGS_NOCACHE;
  // A null result is cached like any other, so a pair that cannot be converted is not tried again
  // while its entry lasts. Callers therefore check the transform as well as the entry.
  entry->transform = cmsCreateTransform(from.engineHandle(), fromFormat, to.engineHandle(), toFormat,
                                        static_cast<cmsUInt32Number>(key.intent), flags);
  if (entries_.size() >= capacity_) {
    // The map is erased first, because its key is read from the list node that pop_back destroys.
    entries_.erase(order_.back());
    order_.pop_back();
  }
  order_.push_front(key);
  entries_.emplace(key, std::make_pair(entry, order_.begin()));
  return entry;
}

bool ColorTransformCache::convertComponents(const ColorProfile& from, const ColorProfile& to,
                                            RenderingIntent intent, std::span<const double> in,
                                            std::span<double> out)
{
  const auto n = static_cast<std::size_t>(from.numberOfComponents());
  const auto m = static_cast<std::size_t>(to.numberOfComponents());
  if (in.size() < n || out.size() < m)
    return false;
  const PixelLayout layout{PixelLayout::Sample::Double, false, false};
  auto entry = transformFor(from, engineFormat(from, layout), to, engineFormat(to, layout), intent);
  if (!entry || !entry->transform)
    return false;
  // Sixteen slots are enough because ColorProfile::fromData refuses profiles with more than 15
  // channels.
  std::array<double, 16> src{}, dst{};
  const double inScale = floatScale(from), outScale = floatScale(to);
  for (std::size_t i = 0; i < n; ++i)
    src[i] = in[i] * inScale;
  cmsDoTransform(entry->transform, src.data(), dst.data(), 1);
  for (std::size_t i = 0; i < m; ++i)
    out[i] = dst[i] / outScale;
  return true;
}

bool ColorTransformCache::convertRows(const ColorProfile& from, PixelLayout fromLayout, const ColorProfile& to,
                                      PixelLayout toLayout, RenderingIntent intent, const void* in,
                                      std::size_t inBytesPerRow, void* out, std::size_t outBytesPerRow, int width,
                                      int rows)
{
  // An empty area succeeds with nothing written, while a negative size fails: 0 by 10 gives true,
  // -1 by 10 gives false.
  if (width <= 0 || rows <= 0)
    return width >= 0 && rows >= 0;
  auto entry = transformFor(from, engineFormat(from, fromLayout), to, engineFormat(to, toLayout), intent);
  if (!entry || !entry->transform)
    return false;
  // The strides are in bytes and let rows carry padding. The two final zeros are plane strides,
  // which these interleaved layouts do not use.
  cmsDoTransformLineStride(entry->transform, in, out, static_cast<cmsUInt32Number>(width),
                           static_cast<cmsUInt32Number>(rows), static_cast<cmsUInt32Number>(inBytesPerRow),
                           static_cast<cmsUInt32Number>(outBytesPerRow), 0, 0);
  return true;
}

std::size_t ColorTransformCache::size() const
{
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t ColorTransformCache::hits() const
{
  std::lock_guard lock(mutex_);
  return hits_;
}

std::size_t ColorTransformCache::misses() const
{
  std::lock_guard lock(mutex_);
  return misses_;
}

// The hit and miss counts are kept; only the transforms are dropped.
void ColorTransformCache::clear()
{
  std::lock_guard lock(mutex_);
  entries_.clear();
  order_.clear();
}

}  // namespace platform
