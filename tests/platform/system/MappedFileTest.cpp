#include "platform/system/MappedFile.h"

#include "platform/system/FileBytes.h"
#include "platform/system/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::MappedFile;

Bytes pattern(std::size_t size)
{
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

Bytes copyOf(const MappedFile& file) { return Bytes(file.bytes().begin(), file.bytes().end()); }

// A mapped file answers what reading the whole file answers: its bytes, or
// the same refusal.
TEST(MappedFile, HoldsWhatReadingTheFileGivesAndRefusesWhatItRefuses)
{
  auto folder = platform::TemporaryFolder::create("pellmark-mapped");
  ASSERT_TRUE(folder);
  const std::string dir = folder->path();
  ASSERT_TRUE(platform::writeFileAtomically(dir + "/pages.pl2", pattern(3 * 4096 + 17)));
  ASSERT_TRUE(platform::writeFileAtomically(dir + "/small.pl2", Bytes{1, 2, 3}));
  ASSERT_TRUE(platform::writeFileAtomically(dir + "/empty.pl2", Bytes{}));

  struct Case {
    const char* name;
    std::string path;
    std::size_t maxBytes;
  };
  const Case cases[] = {
      {"several pages", dir + "/pages.pl2", 1 << 20},
      {"a few bytes", dir + "/small.pl2", 1 << 20},
      {"exactly the limit", dir + "/small.pl2", 3},
      {"empty", dir + "/empty.pl2", 1 << 20},
      {"beyond the limit", dir + "/small.pl2", 2},
      {"missing", dir + "/none.pl2", 1 << 20},
      {"a folder", dir, 1 << 20},
      {"a device", "/dev/null", 1 << 20},
  };
  for (const Case& c : cases) {
    const platform::Result<Bytes> read = platform::readFileBytes(c.path, c.maxBytes);
    platform::Result<MappedFile> mapped = MappedFile::open(c.path, c.maxBytes);
    ASSERT_EQ(mapped.ok(), read.ok()) << c.name << ": " << mapped.error() << read.error();
    if (!read) {
      EXPECT_EQ(mapped.error(), read.error()) << c.name;
      continue;
    }
    EXPECT_EQ(copyOf(*mapped), *read) << c.name;
    EXPECT_FALSE(mapped->cutShort()) << c.name;
    // The bytes move with the file.
    MappedFile moved = std::move(mapped).value();
    EXPECT_EQ(copyOf(moved), *read) << c.name;
  }
}

// Saving replaces the file by renaming a new one over it: a document still
// open on the old file keeps reading the old bytes.
TEST(MappedFile, AFileReplacedByASaveStaysAsItWasMapped)
{
  auto folder = platform::TemporaryFolder::create("pellmark-mapped");
  ASSERT_TRUE(folder);
  const std::string path = folder->path() + "/drawing.pl2";
  const Bytes before = pattern(10000);
  ASSERT_TRUE(platform::writeFileAtomically(path, before));
  platform::Result<MappedFile> mapped = MappedFile::open(path, 1 << 20);
  ASSERT_TRUE(mapped) << mapped.error();

  const Bytes after(5000, 9);
  ASSERT_TRUE(platform::writeFileAtomically(path, after));
  EXPECT_EQ(copyOf(*mapped), before);
  platform::Result<MappedFile> again = MappedFile::open(path, 1 << 20);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(copyOf(*again), after);
}

// Another program cuts the file short in place while it is read: the pages
// past its new end read as zeros instead of ending the program with
// SIGBUS, and the file says so. Each file is guarded on its own.
TEST(MappedFile, AFileCutShortWhileReadReadsZerosAndSaysSo)
{
  auto folder = platform::TemporaryFolder::create("pellmark-mapped");
  ASSERT_TRUE(folder);
  const std::string cutPath = folder->path() + "/cut.pl2";
  const std::string keptPath = folder->path() + "/kept.pl2";
  const Bytes whole = pattern(64 * 4096);
  ASSERT_TRUE(platform::writeFileAtomically(cutPath, whole));
  ASSERT_TRUE(platform::writeFileAtomically(keptPath, whole));
  platform::Result<MappedFile> cut = MappedFile::open(cutPath, 1 << 20);
  platform::Result<MappedFile> kept = MappedFile::open(keptPath, 1 << 20);
  ASSERT_TRUE(cut && kept);
  ASSERT_EQ(cut->bytes()[0], whole[0]) << "reading has begun";

  constexpr std::size_t kLeft = 6000;
  std::thread([&] { ASSERT_EQ(::truncate(cutPath.c_str(), kLeft), 0); }).join();
  MappedFile moved = std::move(cut).value();
  const Bytes read = copyOf(moved);
  EXPECT_TRUE(moved.cutShort());
  ASSERT_EQ(read.size(), whole.size());
  EXPECT_TRUE(std::equal(read.begin(), read.begin() + kLeft, whole.begin())) << "what is left reads as it was";
  EXPECT_TRUE(std::all_of(read.begin() + kLeft, read.end(), [](std::uint8_t byte) { return byte == 0; }));
  EXPECT_EQ(copyOf(*kept), whole);
  EXPECT_FALSE(kept->cutShort());
}

}  // namespace
