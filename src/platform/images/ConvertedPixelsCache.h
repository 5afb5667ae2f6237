#pragma once
// Pixels of bitmaps as drawing converted them, kept for the next drawing.
// Converting a large picture into what the drawing engine takes (another
// colour space, premultiplied words) costs far more than compositing it,
// and a canvas drawn in tiles draws each picture once per tile it meets, on
// every redraw. So the converted pixels are kept for the bitmap contents
// they came from (an owner shared by the bitmaps that share those pixels)
// and for what the conversion depends on; the owner drops them when its
// pixels change or go. The total kept is bounded for the whole process,
// least recently used dropped first.
//
// Safe to use from several threads: a conversion asked for by several
// threads at once is made by the first and waited for by the others.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

class ConvertedPixelsCache {
public:
  using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

  // Everything the converted pixels depend on besides the pixels' owner:
  // the source and target profiles (their serials), the intent and what
  // else a converter varies (channels of a pass, depth, alpha). Pixels
  // resampled onto the device for drawing also depend on where they land:
  // `placement` says so (the resampler's own key, all zero for pixels of
  // the whole picture at its own size).
  struct Conversion {
    std::uint64_t sourceProfile = 0;
    std::uint64_t targetProfile = 0;
    int intent = 0;
    std::uint64_t variant = 0;
    std::array<std::uint64_t, 10> placement{};
    friend bool operator==(const Conversion&, const Conversion&) = default;
  };

  // The contents of some pixels. Copies of a bitmap sharing its pixels share
  // the owner; its end drops what was kept for it. An owner's pixels are
  // kept in one cache.
  class Owner {
  public:
    Owner() = default;
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    ~Owner();

    // Whether pixels were ever kept for it.
    bool hasKeptPixels() const { return cache_.load() != nullptr; }

  private:
    friend class ConvertedPixelsCache;
    std::atomic<ConvertedPixelsCache*> cache_{nullptr};  // the cache holding pixels for it, once any
  };

  static constexpr std::size_t kDefaultCapacityBytes = std::size_t{512} << 20;

  // The one the drawing engine uses; it lives to the end of the process.
  static ConvertedPixelsCache& shared();

  explicit ConvertedPixelsCache(std::size_t capacityBytes = kDefaultCapacityBytes);
  ~ConvertedPixelsCache();
  ConvertedPixelsCache(const ConvertedPixelsCache&) = delete;
  ConvertedPixelsCache& operator=(const ConvertedPixelsCache&) = delete;

  // The pixels `convert` makes of the owner's contents for `conversion`:
  // those kept, or made now and kept when they fit.
  Pixels pixelsFor(Owner& owner, const Conversion& conversion,
                   const std::function<std::vector<std::uint8_t>()>& convert);

  // The pixels kept for the owner and `conversion`, if any (none while
  // they are being made): for a drawing that gathers what it lacks first.
  Pixels keptPixels(const Owner& owner, const Conversion& conversion) const;

  // Drops everything kept for the owner. It costs the owner's own entries,
  // however many others are kept: a closed document's thousands of
  // pictures each forget theirs.
  void forget(const Owner& owner);

  // Lowering it drops the least recently used at once.
  void setCapacity(std::size_t bytes);
  std::size_t capacity() const;
  std::size_t bytesHeld() const;
  std::size_t entryCount() const;
  // Conversions of whole pictures made (not found kept) since the cache
  // was made, and of pieces resampled for a placement.
  std::size_t conversionCount() const;
  std::size_t resamplingCount() const;
  // Entries forget() has looked at since the cache was made.
  std::size_t forgetVisitCount() const;

private:
  struct Key {
    const Owner* owner;
    Conversion conversion;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Slot {
    std::shared_future<Pixels> pixels;
    std::size_t bytes = 0;  // 0 while the conversion is under way
  };
  struct Entry {
    std::shared_ptr<Slot> slot;
    std::list<Key>::iterator order;
    std::list<const Key*>::iterator ofOwner;  // in byOwner_, at the entry's own key
  };

  void erase(std::unordered_map<Key, Entry, KeyHash>::iterator it);
  void dropBeyondCapacity();

  mutable std::mutex mutex_;
  std::size_t capacity_;
  std::size_t held_ = 0;
  std::size_t conversions_ = 0;
  std::size_t resamplings_ = 0;
  std::size_t forgetVisits_ = 0;
  std::list<Key> order_;  // most recently used first
  std::unordered_map<Key, Entry, KeyHash> entries_;
  // The keys of each owner's entries (pointing into entries_, whose nodes
  // stay put), so that forgetting an owner finds its own without a walk.
  std::unordered_map<const Owner*, std::list<const Key*>> byOwner_;
};

}  // namespace platform
