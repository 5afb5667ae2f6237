/*
 * Answers a repeated colour archive from results kept under its bytes, refusals included, and
 * counts hits and misses to judge whether keeping still pays.
 */
#include "geometry/ColorArchiveCache.h"

#include "geometry/KeyedArchiving.h"

std::optional<platform::Color> ColorArchiveCache::unarchive(std::span<const std::uint8_t> data)
{
  if (data.size() > kMaxArchiveBytes || !inUse())
    return unarchiveColor(data);
  const std::string_view key(reinterpret_cast<const char*>(data.data()), data.size());
  if (const auto kept = read_.find(key); kept != read_.end()) {
    ++hits_;
    return kept->second;
  }
  ++misses_;
  std::optional<platform::Color> color = unarchiveColor(data);
  // The miss just counted can end the cache's use for good, since neither counter moves
  // afterwards, so the kept colours are dropped.
  if (!inUse()) {
    read_.clear();
    heldBytes_ = 0;
    return color;
  }
  if (heldBytes_ + data.size() > kMaxHeldBytes) {
    read_.clear();
    heldBytes_ = 0;
  }
  heldBytes_ += data.size();
  read_.emplace(key, color);
  return color;
}
