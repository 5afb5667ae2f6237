#include "platform/system/FileBytes.h"
#include "platform/system/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::removeStaleTemporaryFiles;
using platform::writeFileAtomically;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::set<std::string> namesIn(const std::string& folder)
{
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

bool holdsTemporaryFile(const std::string& folder)
{
  for (const std::string& name : namesIn(folder)) {
    if (name.find(".tmp-") != std::string::npos)
      return true;
  }
  return false;
}

Bytes contentsOf(const std::string& path)
{
  platform::Result<Bytes> bytes = platform::readFileBytes(path, std::size_t{1} << 30);
  EXPECT_TRUE(bytes) << path << ": " << bytes.error();
  return std::move(bytes).valueOr({});
}

void plant(const std::string& path) { std::ofstream(path) << "left over"; }

TEST(FileBytes, StaleTemporaryFilesOfTheDocumentAloneAreRemoved)
{
  auto folder = platform::TemporaryFolder::create("pellmark-filebytes");
  ASSERT_TRUE(folder);
  const std::string dir = folder->path();
  const std::string document = dir + "/Drawing.pl2";
  ASSERT_TRUE(writeFileAtomically(document, Bytes{1, 2, 3}));

  const std::string leftover = ".Drawing.pl2.tmp-0123456789abcdef";
  plant(dir + "/" + leftover);
  plant(dir + "/.Drawing.pl2.tmp-fedcba9876543210");
  // Not ours, or not of this document: each of these stays.
  const std::vector<std::string> plainOthers = {
      ".Other.pl2.tmp-0123456789abcdef",    // another document's
      ".Drawing.pl2.tmp-0123456789ABCDEF",  // not our spelling of the digits
      ".Drawing.pl2.tmp-0123456789abcde",   // one digit short
      ".Drawing.pl2.tmp-0123456789abcdef0", // one digit more
      "Drawing.pl2.tmp-0123456789abcdef",   // not hidden
  };
  for (const std::string& name : plainOthers)
    plant(dir + "/" + name);
  std::set<std::string> expected(plainOthers.begin(), plainOthers.end());
  expected.insert({"Drawing.pl2", ".Drawing.pl2.tmp-aaaaaaaaaaaaaaaa", ".Drawing.pl2.tmp-bbbbbbbbbbbbbbbb",
                   ".Drawing.pl2.tmp-cccccccccccccccc"});
  // Of our name but a folder, a link, and a file a write in progress holds.
  fs::create_directory(dir + "/.Drawing.pl2.tmp-aaaaaaaaaaaaaaaa");
  fs::create_symlink(dir + "/" + leftover, dir + "/.Drawing.pl2.tmp-bbbbbbbbbbbbbbbb");
  const std::string busy = dir + "/.Drawing.pl2.tmp-cccccccccccccccc";
  plant(busy);
  const int busyFd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busyFd, 0);
  ASSERT_EQ(::flock(busyFd, LOCK_EX | LOCK_NB), 0);

  // The next save of the document removes the two it can.
  ASSERT_TRUE(writeFileAtomically(document, Bytes{4, 5, 6}));
  EXPECT_EQ(namesIn(dir), expected);
  EXPECT_EQ(contentsOf(document), (Bytes{4, 5, 6}));

  // Once the write holding the last one has gone, it is stale too.
  ::close(busyFd);
  EXPECT_EQ(removeStaleTemporaryFiles(document), 1);
  EXPECT_FALSE(fs::exists(busy));
  EXPECT_EQ(removeStaleTemporaryFiles(document), 0);
}

// A child saves a large document over and over and is killed while a write
// is under way, several times: the document is always the old or a whole
// new one, and the next save leaves no temporary file behind.
TEST(FileBytes, KilledSaveLeavesAWholeDocumentAndNoTemporaryFileAfterTheNextSave)
{
  auto folder = platform::TemporaryFolder::create("pellmark-killed-save");
  ASSERT_TRUE(folder);
  const std::string dir = folder->path();
  const std::string document = dir + "/Large.pl2";
  const Bytes old(1000, 7);
  ASSERT_TRUE(writeFileAtomically(document, old));

  constexpr int kRounds = 4;
  int killedMidWrite = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Bytes large(std::size_t{24} << 20, static_cast<std::uint8_t>(round + 1));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;)
        (void)writeFileAtomically(document, large);
    }
    // Killed as soon as a write is seen under way.
    while (!holdsTemporaryFile(dir))
      ::sched_yield();
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    killedMidWrite += holdsTemporaryFile(dir) ? 1 : 0;

    const Bytes now = contentsOf(document);
    const bool isOld = now == old;
    const bool isNew = now == large;
    const bool isEarlierRound = now.size() == large.size() && !now.empty() && now.front() < large.front() &&
                                now == Bytes(large.size(), now.front());
    EXPECT_TRUE(isOld || isNew || isEarlierRound) << "round " << round << ": " << now.size() << " bytes";
  }
  EXPECT_GT(killedMidWrite, 0) << "no save was killed during its write";

  ASSERT_TRUE(writeFileAtomically(document, old));
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"Large.pl2"});
  EXPECT_EQ(contentsOf(document), old);
}

// Paths come from pasted and dropped file lists: a FIFO or a device among
// them must be refused at once, not wait for a writer that never comes.
TEST(FileBytes, OnlyRegularFilesAreReadAndAFifoDoesNotBlock)
{
  auto folder = platform::TemporaryFolder::create("pellmark-filebytes");
  ASSERT_TRUE(folder);
  const std::string fifo = folder->path() + "/pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, folder->path(), std::string("/dev/null")}) {
    const platform::Result<Bytes> read = platform::readFileBytes(path, 1024);
    ASSERT_FALSE(read) << path;
    EXPECT_NE(read.error().find("not a regular file"), std::string::npos) << read.error();
  }
}

}  // namespace
