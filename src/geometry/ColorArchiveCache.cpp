#include "geometry/ColorArchiveCache.h"

#include "geometry/KeyedArchiving.h"

platform::PlistData ColorArchiveCache::archive(const platform::Color& color)
{
  if (auto known = archives_.find(color); known != archives_.end())
    return known->second;
  platform::PlistData archived = archiveColor(color);
  if (archives_.size() < kMostColors)
    archives_.emplace(color, archived);
  return archived;
}
