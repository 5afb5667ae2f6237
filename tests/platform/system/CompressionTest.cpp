/*
 * Compresses byte vectors, restores them and checks that the same bytes come back, and that bad
 * data or a wrong length gives an error with a text. The caller tells uncompressData the exact
 * length to expect and may add an upper limit, so a length off by one fails just as damaged data
 * does.
 */
#include "platform/system/Compression.h"
#include "platform/system/LimitedChildProcess.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes randomBytes(std::size_t count)
{
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 generator(42);
  Bytes bytes(count);
  for (auto& b : bytes)
    b = static_cast<std::uint8_t>(generator());
  return bytes;
}

TEST(Compression, RoundTrip)
{
  // Covers the empty and one-byte edges, random data that hardly shrinks, and a long run of zeros
  // that shrinks a great deal.
  const Bytes inputs[] = {{}, {7}, randomBytes(100'000), Bytes(1'000'000, 0)};
  for (const Bytes& input : inputs) {
    auto compressed = platform::compressData(input);
    ASSERT_TRUE(compressed) << input.size();
    auto restored = platform::uncompressData(*compressed, input.size());
    ASSERT_TRUE(restored) << input.size();
    EXPECT_EQ(*restored, input);
  }
}

TEST(Compression, BadInputIsAFailureWithAReason)
{
  const Bytes pixels = randomBytes(1000);
  const Bytes compressed = *platform::compressData(pixels);
  const Bytes truncated(compressed.begin(), compressed.begin() + compressed.size() / 2);
  Bytes corrupted = compressed;
  // Flips all eight bits, so the byte is sure to differ from the one before.
  corrupted[corrupted.size() / 2] ^= 0xFF;

  struct Case {
    const char* name;
    Bytes data;
    std::size_t expectedLength;
  };
  const Case cases[] = {
      {"shorter than expected", compressed, 1001},
      {"longer than expected", compressed, 999},
      {"expected empty", compressed, 0},
      {"garbage", randomBytes(64), 1000},
      {"empty input", {}, 1000},
      {"truncated stream", truncated, 1000},
      {"corrupted stream", corrupted, 1000},
      {"absurd length for the input", compressed, std::size_t{1} << 29},
  };
  for (const Case& c : cases) {
    const auto restored = platform::uncompressData(c.data, c.expectedLength);
    EXPECT_FALSE(restored) << c.name;
    EXPECT_FALSE(restored.error().empty()) << c.name;
  }
}

TEST(Compression, ExpectedLengthAboveTheLimitIsRefused)
{
  const Bytes zeros(4096, 0);
  const Bytes compressed = *platform::compressData(zeros);
  // The limit is inclusive: 4096 bytes are refused under a limit of 4095 and accepted under 4096.
  const auto aboveLimit = platform::uncompressData(compressed, zeros.size(), 4095);
  EXPECT_FALSE(aboveLimit);
  EXPECT_NE(aboveLimit.error().find("limit"), std::string::npos);
  EXPECT_TRUE(platform::uncompressData(compressed, zeros.size(), 4096));
  EXPECT_FALSE(platform::uncompressData(compressed, std::numeric_limits<std::size_t>::max()));
}

// The output takes memory as the stream gives bytes, not for the length it
// claims: a megabyte of damaged data that claims a gigabyte is refused
// inside a child allowed far less than that gigabyte.
TEST(Compression, DamagedDataTakesNoMemoryForTheLengthItClaims)
{
  Bytes damaged = *platform::compressData(Bytes(std::size_t{1} << 20, 0));
  // A megabyte of zeros compresses to a small fraction of that, so this pads the data with filler
  // up to a full megabyte.
  damaged.resize(std::size_t{1} << 20, 0x5a);
  damaged[0] = 0;  // no zlib header
  const platform::ChildOutcome outcome = platform::runInLimitedChild(
      [&](int) {
        const auto restored = platform::uncompressData(damaged, std::size_t{1} << 30);
        // The exit code carries the result out of the child: 0 only if the data was refused with a
        // reason.
        return !restored && !restored.error().empty() ? 0 : 1;
      },
      platform::ChildLimits{60, std::uint64_t{128} << 20});
  EXPECT_TRUE(outcome.succeeded()) << outcome.messages;
}

}  // namespace
