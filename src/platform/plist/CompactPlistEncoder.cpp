#include "platform/plist/CompactPlistEncoder.h"

#include "platform/plist/BinaryPlistEncoding.h"
#include "platform/values/Utf8.h"

#include <string_view>

namespace platform {
namespace {

using namespace binary_plist;

// One-byte references name objects 0 to 255; BinaryPlistWriter picks them
// when the values handed over number at most 256.
constexpr std::uint32_t kMostValues = 256;
// Like BinaryPlistWriter's table of scalars: encodings up to this size are
// shared from their first use, longer ones from their second, after being
// written twice.
constexpr std::size_t kAlwaysShared = 64;

}  // namespace

CompactPlistEncoder::CompactPlistEncoder() : bytes_("bplist00") {}

CompactPlistEncoder::Ref CompactPlistEncoder::string(std::string_view text)
{
  if (text.find('\0') != std::string_view::npos || !isValidUtf8(text))
    failed_ = true;
  scratch_.clear();
  encodeString(text, scratch_);
  return scalar();
}

CompactPlistEncoder::Ref CompactPlistEncoder::integer(std::int64_t value)
{
  scratch_.clear();
  encodeInteger(value, scratch_);
  return scalar();
}

CompactPlistEncoder::Ref CompactPlistEncoder::real(double value)
{
  scratch_.clear();
  encodeReal(value, scratch_);
  return scalar();
}

CompactPlistEncoder::Ref CompactPlistEncoder::data(std::span<const std::uint8_t> bytes)
{
  scratch_.clear();
  appendMarker(scratch_, 0x40, bytes.size());
  scratch_.append(bytes.begin(), bytes.end());
  return scalar();
}

CompactPlistEncoder::Ref CompactPlistEncoder::array(std::span<const Ref> items)
{
  return container(kArrayMarker, {}, items);
}

CompactPlistEncoder::Ref CompactPlistEncoder::dictionary(std::span<const Ref> keys, std::span<const Ref> values)
{
  if (keys.size() != values.size())
    failed_ = true;
  return container(kDictionaryMarker, keys, values);
}

// The scalar in scratch_: the object that holds it already, or a new one.
CompactPlistEncoder::Ref CompactPlistEncoder::scalar()
{
  ++values_;
  const std::string_view encoding = scratch_;
  for (Scalar& seen : scalars_) {
    if (std::string_view(bytes_).substr(seen.at, seen.size) != encoding)
      continue;
    if (seen.shared)
      return seen.object;
    // A long one seen once is written again, and shared from now on.
    const Ref object = writeObject();
    seen = {offsets_.back(), seen.size, object, true};
    return object;
  }
  const Ref object = writeObject();
  scalars_.push_back({offsets_.back(), static_cast<std::uint32_t>(encoding.size()), object,
                      encoding.size() <= kAlwaysShared});
  return object;
}

CompactPlistEncoder::Ref CompactPlistEncoder::container(std::uint8_t marker, std::span<const Ref> keys,
                                                        std::span<const Ref> values)
{
  ++values_;
  scratch_.clear();
  appendMarker(scratch_, marker, values.size());
  for (std::span<const Ref> part : {keys, values}) {
    for (Ref item : part)
      appendBigEndian(scratch_, item, 1);
  }
  return writeObject();
}

CompactPlistEncoder::Ref CompactPlistEncoder::writeObject()
{
  offsets_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  bytes_.append(scratch_);
  return static_cast<Ref>(offsets_.size() - 1);
}

std::optional<PlistData> CompactPlistEncoder::finish(Ref root)
{
  if (failed_ || offsets_.empty() || values_ > kMostValues || root >= offsets_.size())
    return std::nullopt;
  const std::uint64_t tableOffset = bytes_.size();
  const unsigned offsetSize = bytesFor(offsets_.back());
  for (std::uint32_t offset : offsets_)
    appendBigEndian(bytes_, offset, offsetSize);
  appendTrailer(bytes_, offsets_.size(), offsetSize, 1, root, tableOffset);
  return PlistData(bytes_.begin(), bytes_.end());
}

}  // namespace platform
