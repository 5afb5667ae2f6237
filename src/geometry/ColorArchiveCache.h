#pragma once
// The colours one read of a file has already taken from their archives, by
// the archives' bytes. Many graphics of a drawing share a colour, and each
// holds it as its own copy of the same small archive: the first copy is
// checked and read, and every equal one answers the same colour (or the
// same refusal) without reading it again.
//
// Archives that hold large profiles are not kept, and the cache starts
// afresh when it holds too many bytes, so that a file of many distinct
// colours cannot make it grow without end. Keeping a colour costs about as
// much as reading it: a read whose colours have mostly differed so far
// reads the rest afresh. A cache serves one read: it keeps no state
// between files.

#include "platform/color/Color.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

class ColorArchiveCache {
public:
  // What unarchiveColor answers for `data`.
  std::optional<platform::Color> unarchive(std::span<const std::uint8_t> data);

  // The archives kept.
  std::size_t size() const { return read_.size(); }
  // False once the colours read have mostly differed: every archive is then read afresh.
  bool inUse() const { return misses_ < kTrialMisses || hits_ * kMinHitShare >= hits_ + misses_; }

  // Archives larger than this are read each time: they hold ICC profiles,
  // and keeping them would keep megabytes.
  static constexpr std::size_t kMaxArchiveBytes = 4096;
  // What all kept archives may hold together before the cache starts afresh.
  static constexpr std::size_t kMaxHeldBytes = std::size_t(256) << 10;
  // After this many archives read afresh, the cache steps aside unless at
  // least one look-up in kMinHitShare found its colour kept.
  static constexpr std::size_t kTrialMisses = 1024;
  static constexpr std::size_t kMinHitShare = 4;

private:
  struct BytesHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
  };

  std::unordered_map<std::string, std::optional<platform::Color>, BytesHash, std::equal_to<>> read_;
  std::size_t heldBytes_ = 0;
  std::size_t hits_ = 0;
  std::size_t misses_ = 0;
};
