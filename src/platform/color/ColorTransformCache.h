#pragma once
// Colour conversions between two profiles at a rendering intent. Building a
// transform costs far more than running it (milliseconds for a CMYK table
// profile), and drawing converts the same few pairs over and over, so the
// transforms are kept, keyed by (source profile, source layout, target
// profile, target layout, intent), least recently used dropped first.
// Safe to use from several threads.

#include "platform/color/ColorProfile.h"
#include "platform/color/RenderingIntent.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

namespace platform {

// How the samples of one pixel lie in memory.
struct PixelLayout {
  enum class Sample : std::uint8_t { UInt8, UInt16, Double };
  Sample sample = Sample::UInt8;
  bool hasAlpha = false;          // one extra sample after the colour samples
  bool premultipliedBGRA = false;  // 8-bit B, G, R, A with premultiplied colour (RGB targets only)

  friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};

class ColorTransformCache {
public:
  static ColorTransformCache& shared();

  explicit ColorTransformCache(std::size_t capacity = 64);
  ~ColorTransformCache();
  ColorTransformCache(const ColorTransformCache&) = delete;
  ColorTransformCache& operator=(const ColorTransformCache&) = delete;

  // Converts one colour's components (no alpha) in the platform's ranges:
  // 0 to 1 for grey, RGB and CMYK. False when no transform can be made.
  bool convertComponents(const ColorProfile& from, const ColorProfile& to, RenderingIntent intent,
                         std::span<const double> in, std::span<double> out);

  // Converts `rows` rows of `width` pixels. The alpha sample, when both
  // layouts have one, is carried over unchanged (rescaled between depths).
  bool convertRows(const ColorProfile& from, PixelLayout fromLayout, const ColorProfile& to,
                   PixelLayout toLayout, RenderingIntent intent, const void* in, std::size_t inBytesPerRow,
                   void* out, std::size_t outBytesPerRow, int width, int rows);

  std::size_t size() const;
  std::size_t hits() const;
  std::size_t misses() const;
  void clear();

private:
  struct Key {
    std::uint64_t from, to;
    std::uint32_t fromFormat, toFormat;
    int intent;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Entry;

  // The transform for the key, made when missing; null when it cannot be made.
  std::shared_ptr<Entry> transformFor(const ColorProfile& from, std::uint32_t fromFormat,
                                      const ColorProfile& to, std::uint32_t toFormat, RenderingIntent intent);

  mutable std::mutex mutex_;
  std::size_t capacity_;
  std::list<Key> order_;  // most recently used first
  std::unordered_map<Key, std::pair<std::shared_ptr<Entry>, std::list<Key>::iterator>, KeyHash> entries_;
  std::size_t hits_ = 0;
  std::size_t misses_ = 0;
};

}  // namespace platform
