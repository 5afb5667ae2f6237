/*
 * Checks the envelope that marks an archive with its kind and version, and the limits kept when
 * one is written or opened. Archives are built from a valid envelope with one change made to it,
 * encoded, and then opened as "Thing". Opening must give nothing whenever the tag, the version,
 * the encoding or the size is not what the reader expects.
 */
#include "platform/plist/KeyedArchive.h"

#include <gtest/gtest.h>

#include <functional>

using platform::PlistData;
using platform::PlistDictionary;
using platform::PlistLimits;
using platform::PlistValue;

namespace {

// Small enough that a data value of 8192 bytes is beyond maxBytes, while the ordinary test archive
// fits easily.
constexpr PlistLimits kLimits{.maxBytes = 4096, .maxDepth = 8, .maxElements = 64};

// `change` runs after the envelope and "value" are in place, so it can overwrite or erase either.
PlistData archiveWith(const std::function<void(PlistDictionary&)>& change)
{
  PlistDictionary archive = platform::archiveEnvelope("Thing");
  archive["value"] = 7;
  change(archive);
  // Written with default limits and not kLimits, so that an oversized archive really exists and it
  // is openArchive that has to refuse it.
  return platform::archiveData(archive, {});
}

TEST(KeyedArchive, OpensOnlyItsOwnKindInTheFormatItReads)
{
  std::optional<PlistDictionary> opened = platform::openArchive(archiveWith([](PlistDictionary&) {}), "Thing", kLimits);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->integer("value"), 7);
  EXPECT_TRUE(platform::isArchiveOf(*opened, "Thing"));

  struct Case {
    const char* name;
    PlistData data;
  };
  const Case refused[] = {
      {"another kind", archiveWith([](PlistDictionary& a) { a[platform::kArchiveKindKey] = "Other"; })},
      {"a later version", archiveWith([](PlistDictionary& a) { a[platform::kArchiveVersionKey] = 2; })},
      {"a version as text", archiveWith([](PlistDictionary& a) { a[platform::kArchiveVersionKey] = "1"; })},
      {"no tag", archiveWith([](PlistDictionary& a) { a.erase(platform::kArchiveKindKey); })},
      {"no version", archiveWith([](PlistDictionary& a) { a.erase(platform::kArchiveVersionKey); })},
      {"not a dictionary", platform::archiveData(PlistValue("Thing"), kLimits)},
      {"no bytes", {}},
      {"damaged bytes", {'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2, 3}},
      {"beyond the limits", archiveWith([](PlistDictionary& a) { a["value"] = PlistData(8192, 1); })},
  };
  for (const Case& c : refused)
    EXPECT_FALSE(platform::openArchive(c.data, "Thing", kLimits)) << c.name;
}

TEST(KeyedArchive, WritesNothingBeyondItsLimits)
{
  PlistDictionary archive = platform::archiveEnvelope("Thing");
  archive["value"] = PlistData(8192, 1);
  // Refusal shows as empty data. The same archive under default limits is written, so size is the
  // only reason.
  EXPECT_TRUE(platform::archiveData(archive, kLimits).empty());
  EXPECT_FALSE(platform::archiveData(archive, {}).empty());
}

}  // namespace
