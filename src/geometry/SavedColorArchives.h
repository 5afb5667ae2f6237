#pragma once
// The archives of the colours one save has written, by colour. Every graphic
// archives its own colours and drawings repeat theirs, so a colour used
// again is archived once per save. Kept for one save only (PVContextInfo)
// and bounded: past kMostColors distinct colours, further ones are archived
// each time they are written.

#include "platform/color/Color.h"
#include "platform/plist/PlistValue.h"

#include <cstddef>
#include <unordered_map>

class SavedColorArchives {
public:
  static constexpr std::size_t kMostColors = 4096;

  // archiveColor(color), archived once while the cache has room.
  platform::PlistData archive(const platform::Color& color);

private:
  // Colours in spaces on the same profile are equal, yet their archives
  // name their own kind of space: the kind is part of the key.
  struct Key {
    platform::ColorSpace::Kind kind;
    platform::Color color;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const { return key.color.hash() ^ static_cast<std::size_t>(key.kind); }
  };

  std::unordered_map<Key, platform::PlistData, KeyHash> archives_;
};
