#include "platform/plist/KeyedArchive.h"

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
  return std::move(*archive);
}

}  // namespace platform
