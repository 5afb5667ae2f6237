/*
 * Looks a colour up by space kind and value, archiving it only on a miss.
 */
#include "geometry/SavedColorArchives.h"

#include "geometry/KeyedArchiving.h"

platform::PlistData SavedColorArchives::archive(const platform::Color& color)
{
  Key key{color.colorSpace()->kind(), color};
  if (auto known = archives_.find(key); known != archives_.end())
    return known->second;
  platform::PlistData archived = archiveColor(color);
  // A full cache evicts nothing; earlier entries still hit.
  if (archives_.size() < kMostColors)
    archives_.emplace(std::move(key), archived);
  return archived;
}
