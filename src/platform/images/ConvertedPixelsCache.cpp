/*
 * Looks up or makes converted pixels per owner and conversion, with one mutex over three linked
 * structures: the map of entries, the recency list and each owner's list of keys. An entry stands
 * in all three or in none, and erase() is what unlinks it. A miss registers a slot holding a
 * future, converts with the mutex released, then takes it again to count the bytes and drop old
 * entries. Waiters hold the future themselves, so an entry may go while they wait.
 */
#include "platform/images/ConvertedPixelsCache.h"

#include <exception>
#include <utility>

namespace platform {

namespace {

std::size_t mix(std::size_t seed, std::uint64_t value)
{
  return seed ^ (std::hash<std::uint64_t>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

ConvertedPixelsCache::Owner::~Owner()
{
  // Set by pixelsFor(), so an owner never used with a cache takes no lock here. The pointer is not
  // cleared when a cache ends: a cache has to outlive the owners it served.
  if (ConvertedPixelsCache* cache = cache_.load())
    cache->forget(*this);
}

std::size_t ConvertedPixelsCache::KeyHash::operator()(const Key& k) const
{
  std::size_t h = std::hash<const void*>{}(k.owner);
  h = mix(h, k.conversion.sourceProfile);
  h = mix(h, k.conversion.targetProfile);
  h = mix(h, static_cast<std::uint64_t>(k.conversion.intent));
  h = mix(h, k.conversion.variant);
  for (const std::uint64_t part : k.conversion.placement)
    h = mix(h, part);
  return h;
}

ConvertedPixelsCache& ConvertedPixelsCache::shared()
{
  // Never destroyed: bitmaps kept in statics end after any cache would.
  static auto* cache = new ConvertedPixelsCache();
  return *cache;
}

ConvertedPixelsCache::ConvertedPixelsCache(std::size_t capacityBytes) : capacity_(capacityBytes) {}

ConvertedPixelsCache::~ConvertedPixelsCache() = default;

ConvertedPixelsCache::Pixels ConvertedPixelsCache::pixelsFor(Owner& owner, const Conversion& conversion,
                                                             const std::function<std::vector<std::uint8_t>()>& convert)
{
  const Key key{&owner, conversion};
  std::unique_lock lock(mutex_);
  if (auto it = entries_.find(key); it != entries_.end()) {
    // splice() moves the node without invalidating iterators, so the entry's `order` stays right.
    order_.splice(order_.begin(), order_, it->second.order);
    // Copied under the lock, because the entry may be erased during the wait. get() rethrows the
    // exception if that conversion failed.
    const std::shared_future<Pixels> kept = it->second.slot->pixels;
    lock.unlock();
    return kept.get();  // waits while another thread converts
  }

  // Registered before converting, so that other threads drawing the same
  // pixels wait for this conversion instead of making their own.
  std::promise<Pixels> promise;
  // The slot's address tells this conversion from a later one under the same key, registered after
  // a forget().
  auto slot = std::make_shared<Slot>();
  slot->pixels = promise.get_future().share();
  order_.push_front(key);
  const auto entry = entries_.emplace(key, Entry{slot, order_.begin(), {}}).first;
  std::list<const Key*>& owned = byOwner_[&owner];
  owned.push_front(&entry->first);
  entry->second.ofOwner = owned.begin();
  owner.cache_.store(this);
  if (conversion.placement == Conversion{}.placement)
    ++conversions_;
  else
    ++resamplings_;
  lock.unlock();

  // `convert` runs unlocked and must not ask for this same key: it would wait for itself.
  Pixels made;
  try {
    made = std::make_shared<const std::vector<std::uint8_t>>(convert());
  } catch (...) {
    // Threads already waiting get the same exception; with the entry gone, the next request
    // converts again.
    promise.set_exception(std::current_exception());
    lock.lock();
    if (auto it = entries_.find(key); it != entries_.end() && it->second.slot == slot)
      erase(it);
    throw;
  }
  promise.set_value(made);

  lock.lock();
  // Still registered unless the owner was forgotten, or the capacity
  // lowered, meanwhile.
  if (auto it = entries_.find(key); it != entries_.end() && it->second.slot == slot) {
    slot->bytes = made->size();
    held_ += slot->bytes;
    // Checked apart because dropBeyondCapacity() starts at the least recently used: with 60 of 100
    // bytes held, a new 150-byte result would push out the others before itself.
    if (slot->bytes > capacity_)
      erase(it);  // larger than everything that may be kept
    else
      dropBeyondCapacity();
  }
  return made;
}

ConvertedPixelsCache::Pixels ConvertedPixelsCache::keptPixels(const Owner& owner, const Conversion& conversion) const
{
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(Key{&owner, conversion});
  // An empty result also counts 0 bytes and is answered with null.
  if (it == entries_.end() || it->second.slot->bytes == 0)
    return nullptr;
  // Does not block: `bytes` is set only after the promise has its value.
  return it->second.slot->pixels.get();
}

// A conversion still under way is unregistered too; its caller and waiters still get their pixels,
// which are then not kept.
void ConvertedPixelsCache::forget(const Owner& owner)
{
  std::lock_guard lock(mutex_);
  // Each erase drops the owner's list with its last entry.
  for (auto owned = byOwner_.find(&owner); owned != byOwner_.end(); owned = byOwner_.find(&owner)) {
    ++forgetVisits_;
    erase(entries_.find(*owned->second.front()));
  }
}

void ConvertedPixelsCache::setCapacity(std::size_t bytes)
{
  std::lock_guard lock(mutex_);
  capacity_ = bytes;
  dropBeyondCapacity();
}

std::size_t ConvertedPixelsCache::capacity() const
{
  std::lock_guard lock(mutex_);
  return capacity_;
}

std::size_t ConvertedPixelsCache::bytesHeld() const
{
  std::lock_guard lock(mutex_);
  return held_;
}

std::size_t ConvertedPixelsCache::entryCount() const
{
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t ConvertedPixelsCache::conversionCount() const
{
  std::lock_guard lock(mutex_);
  return conversions_;
}

std::size_t ConvertedPixelsCache::resamplingCount() const
{
  std::lock_guard lock(mutex_);
  return resamplings_;
}

std::size_t ConvertedPixelsCache::forgetVisitCount() const
{
  std::lock_guard lock(mutex_);
  return forgetVisits_;
}

// The caller holds the mutex. The map's node goes last, since the places in the two lists are read
// from it.
void ConvertedPixelsCache::erase(std::unordered_map<Key, Entry, KeyHash>::iterator it)
{
  held_ -= it->second.slot->bytes;
  order_.erase(it->second.order);
  const auto owned = byOwner_.find(it->first.owner);
  owned->second.erase(it->second.ofOwner);
  if (owned->second.empty())
    byOwner_.erase(owned);
  entries_.erase(it);
}

void ConvertedPixelsCache::dropBeyondCapacity()
{
  // Conversions under way hold nothing yet and stay.
  auto key = order_.end();
  // With sizes 50, 40 and 30 from newest to oldest and a capacity of 100, 30 goes, 90 remain and
  // the walk stops.
  while (held_ > capacity_ && key != order_.begin()) {
    --key;
    const auto it = entries_.find(*key);
    if (it->second.slot->bytes == 0)
      continue;
    // Erasing frees the list node under `key`, so step off it first; the next --key lands on the
    // entry before the erased one.
    ++key;  // the one after it, where the walk goes on from
    erase(it);
  }
}

}  // namespace platform
