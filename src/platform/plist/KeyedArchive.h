#pragma once
// The envelope of the program's keyed archives: the small binary property
// lists that hold one object (a colour, a path, an image, an attributed
// string, …) inside documents, brush files and pasteboards. Each is a
// dictionary tagged with its kind under "$archive" and with its format
// version under "$version", beside the kind's own keys. Every writer and
// reader of such archives asks here, so the tag and the version are decided
// in one place.
//
// Archives come from files and pasteboards: a reader accepts only an archive
// of its own kind, in a format this program reads, within the limits it
// names.
//
// Archives whose bulk is numbers (a path's coordinates) are written packed
// instead: a short header of their own (a magic that no property list starts
// with, the format version and the kind tag) followed by the kind's bytes.
// A property list per object would cost more than the numbers it holds, in
// bytes and in reading time.

#include "platform/plist/BinaryPlistView.h"
#include "platform/plist/PlistNode.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/Result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

inline constexpr char kArchiveKindKey[] = "$archive";
inline constexpr char kArchiveVersionKey[] = "$version";
// Readers refuse archives of a later format; a change of layout raises it.
inline constexpr std::int64_t kArchiveFormatVersion = 1;

// A new archive of `kind`: the tag and the version, ready for the kind's keys.
PlistDictionary archiveEnvelope(std::string_view kind);
// True when `archive` is tagged as `kind` and has the version this program reads.
bool isArchiveOf(const PlistDictionary& archive, std::string_view kind);

// The archive as a binary property list; empty when it is beyond `limits`.
PlistData archiveData(const PlistValue& archive, const PlistLimits& limits);
// The archive's dictionary when `data` is a binary property list within
// `limits` holding an archive of `kind`.
std::optional<PlistDictionary> openArchive(std::span<const std::uint8_t> data, std::string_view kind,
                                           const PlistLimits& limits);
// The same archive read in place, for readers that take a few values from it
// without decoding it whole: the view of `data` when it is a binary property
// list within `limits`, checked as openArchive checks it. Whether its root
// is an archive of the reader's kind is isArchiveOf's to say.
std::optional<BinaryPlistView> viewArchive(std::span<const std::uint8_t> data, const PlistLimits& limits);
// True when `archive` is a dictionary tagged as `kind`, with the version this
// program reads.
bool isArchiveOf(const PlistNode& archive, std::string_view kind);

// --- Packed archives ---------------------------------------------------------------

// The first bytes of every packed archive ("pmka").
inline constexpr std::array<std::uint8_t, 4> kPackedArchiveMagic = {'p', 'm', 'k', 'a'};

// The header of a packed archive of `kind` (at most 255 bytes) in `version`;
// the kind's own bytes are appended to it.
PlistData packedArchiveHeader(std::string_view kind, std::uint8_t version);
// True when `data` starts as a packed archive, of any kind or version.
bool isPackedArchive(std::span<const std::uint8_t> data);
// The kind's bytes when `data` is a packed archive of `kind` in `version`;
// otherwise why it is not.
Result<std::span<const std::uint8_t>> openPackedArchive(std::span<const std::uint8_t> data, std::string_view kind,
                                                        std::uint8_t version);

}  // namespace platform
