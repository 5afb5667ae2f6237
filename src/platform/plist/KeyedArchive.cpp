/*
 * Marks archives with a kind and a format version and checks both on reading, in two layouts:
 * property lists that carry them as entries, and packed bytes that carry them in a header. Writers
 * start from archiveEnvelope() or packedArchiveHeader() and add their content; archiveData() then
 * encodes the property list. Readers use openArchive() for a decoded dictionary, viewArchive()
 * followed by isArchiveOf() to read in place, or openPackedArchive().
 */
#include "platform/plist/KeyedArchive.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

namespace platform {

PlistDictionary archiveEnvelope(std::string_view kind)
{
  return {{kArchiveKindKey, std::string(kind)}, {kArchiveVersionKey, kArchiveFormatVersion}};
}

bool isArchiveOf(const PlistDictionary& archive, std::string_view kind)
{
  const std::string* tag = archive.string(kArchiveKindKey);
  return tag && *tag == kind && archive.integer(kArchiveVersionKey) == kArchiveFormatVersion;
}

PlistData archiveData(const PlistValue& archive, const PlistLimits& limits)
{
  PlistWriteResult written = toBinary(archive, limits);
  // A failed write loses its reason here and becomes empty data, which openArchive() refuses.
  return written.ok() ? std::move(written).value() : PlistData{};
}

std::optional<PlistDictionary> openArchive(std::span<const std::uint8_t> data, std::string_view kind,
                                           const PlistLimits& limits)
{
  if (data.empty())
    return std::nullopt;
  PlistReadResult read = fromBinary(data, limits);
  PlistDictionary* archive = read.ok() ? read.value().asDictionary() : nullptr;
  if (!archive || !isArchiveOf(*archive, kind))
    return std::nullopt;
  // The pointer leads into read, which ends with this call, so the dictionary is moved out.
  return std::move(*archive);
}

std::optional<BinaryPlistView> viewArchive(std::span<const std::uint8_t> data, const PlistLimits& limits)
{
  Result<BinaryPlistView> view = BinaryPlistView::open(data, limits);
  if (!view)
    return std::nullopt;
  return *view;
}

bool isArchiveOf(const PlistNode& archive, std::string_view kind)
{
  // A missing or non-string tag gives an empty optional, which equals no kind.
  return archive.isDictionary() && archive.entry(kArchiveKindKey).string() == kind &&
         archive.entry(kArchiveVersionKey).integer() == kArchiveFormatVersion;
}

// A packed archive's header: the magic, one byte of version, one byte of
// kind length, the kind's name.
PlistData packedArchiveHeader(std::string_view kind, std::uint8_t version)
{
  assert(kind.size() <= 255);
  PlistData header(kPackedArchiveMagic.begin(), kPackedArchiveMagic.end());
  header.push_back(version);
  header.push_back(static_cast<std::uint8_t>(kind.size()));
  header.insert(header.end(), kind.begin(), kind.end());
  return header;
}

bool isPackedArchive(std::span<const std::uint8_t> data)
{
  return data.size() >= kPackedArchiveMagic.size() &&
         std::equal(kPackedArchiveMagic.begin(), kPackedArchiveMagic.end(), data.begin());
}

Result<std::span<const std::uint8_t>> openPackedArchive(std::span<const std::uint8_t> data, std::string_view kind,
                                                        std::uint8_t version)
{
  // For the kind "path" the version is at 4, the length at 5, the name at 6 to 9 and the content
  // from 10.
  const std::size_t kindAt = kPackedArchiveMagic.size() + 2;
  if (!isPackedArchive(data) || data.size() < kindAt)
    return Failure{"the data is no packed archive"};
  const std::size_t kindLength = data[kindAt - 1];
  // The size is at least kindAt by now, so the subtraction cannot wrap; the name is compared only
  // when all of it is present.
  if (data.size() - kindAt < kindLength ||
      std::string_view(reinterpret_cast<const char*>(data.data() + kindAt), kindLength) != kind)
    return Failure{"the data is no archive of a " + std::string(kind)};
  if (data[kindAt - 2] != version)
    return Failure{"the " + std::string(kind) + " archive is in format " + std::to_string(data[kindAt - 2]) +
                   ", which this version does not read"};
  // Points into data without copying; empty when nothing follows the name.
  return data.subspan(kindAt + kindLength);
}

}  // namespace platform
