#include "geometry/ColorArchiveCache.h"

#include "geometry/KeyedArchiving.h"

#include "platform/color/ColorProfile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The same colour, space and components bit for bit, as reading the archive
// afresh gives.
void expectReadAfresh(const std::optional<Color>& cached, const PlistData& archive)
{
  const std::optional<Color> fresh = unarchiveColor(archive);
  ASSERT_EQ(cached.has_value(), fresh.has_value());
  if (!fresh)
    return;
  EXPECT_EQ(*cached, *fresh);
  EXPECT_TRUE(sameColorSpace(cached->colorSpace(), fresh->colorSpace()));
  ASSERT_EQ(cached->components().size(), fresh->components().size());
  for (std::size_t i = 0; i < fresh->components().size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(cached->components()[i]),
              std::bit_cast<std::uint64_t>(fresh->components()[i]));
}

// Archives of distinct colours, `bytes` of them in all.
std::vector<PlistData> distinctArchives(std::size_t bytes)
{
  std::vector<PlistData> archives;
  std::size_t total = 0;
  for (int i = 0; total <= bytes; ++i) {
    archives.push_back(archiveColor(Color::deviceRGB(i / 1e6, 0.5, 0.5)));
    total += archives.back().size();
  }
  return archives;
}

}  // namespace

// Only equal bytes share an answer: archives that differ anywhere (a last
// bit of a component, the space alone, a cut) answer their own colour or
// their own refusal, whatever was read before them.
TEST(ColorArchiveCache, EqualBytesShareOneAnswerAndNoOthers)
{
  const double half = 0.5;
  const PlistData rgb = archiveColor(Color::deviceRGB(0.2, 0.4, half));
  const PlistData lastBit = archiveColor(Color::deviceRGB(0.2, 0.4, std::nextafter(half, 1.0)));
  const PlistData otherSpace = archiveColor(*Color::fromComponents(ColorSpace::genericRGB(), {0.2, 0.4, half, 1}));
  const PlistData grey = archiveColor(Color::deviceWhite(0.3));
  const PlistData cut(rgb.begin(), rgb.end() - 1);
  PlistData damaged = rgb;
  damaged[damaged.size() / 2] ^= 0xff;
  const PlistData none;
  const std::vector<const PlistData*> archives = {&rgb, &lastBit, &otherSpace, &grey, &cut, &damaged, &none};

  ColorArchiveCache cache;
  for (int pass = 0; pass < 2; ++pass) {
    for (const PlistData* archive : archives) {
      SCOPED_TRACE("pass " + std::to_string(pass) + ", archive " + std::to_string(archive - archives[0]));
      expectReadAfresh(cache.unarchive(*archive), *archive);
    }
  }
  EXPECT_NE(*cache.unarchive(rgb), *cache.unarchive(lastBit));
  EXPECT_NE(*cache.unarchive(rgb), *cache.unarchive(otherSpace));
  EXPECT_FALSE(cache.unarchive(cut));
  EXPECT_EQ(cache.size(), archives.size());
}

// A file of many colours, each used twice, keeps the cache within its
// bound, and what it let go of still reads right; archives that hold a
// profile are read each time.
TEST(ColorArchiveCache, StaysWithinItsBoundAndReadsRightPastIt)
{
  const std::vector<PlistData> archives = distinctArchives(2 * ColorArchiveCache::kMaxHeldBytes);
  ColorArchiveCache cache;
  for (const PlistData& archive : archives) {
    ASSERT_TRUE(cache.unarchive(archive));
    ASSERT_TRUE(cache.unarchive(archive));
  }
  EXPECT_TRUE(cache.inUse());
  EXPECT_LE(cache.size() * archives.front().size(), ColorArchiveCache::kMaxHeldBytes);
  for (std::size_t i : {std::size_t{0}, archives.size() / 2, archives.size() - 1})
    expectReadAfresh(cache.unarchive(archives[i]), archives[i]);

  const PlistData withProfile = archiveColor(
      *Color::fromComponents(ColorSpace::fromICCProfileData(ColorProfile::builtInCMYKData()), {0.1, 0.2, 0.3, 0.4, 1}));
  ASSERT_GT(withProfile.size(), ColorArchiveCache::kMaxArchiveBytes);
  const std::size_t kept = cache.size();
  expectReadAfresh(cache.unarchive(withProfile), withProfile);
  EXPECT_EQ(cache.size(), kept);
}

// A file whose colours all differ gains nothing from keeping them: the
// cache steps aside, lets go of what it kept, and every colour still reads
// right.
TEST(ColorArchiveCache, StepsAsideWhenColoursRarelyRepeat)
{
  const std::vector<PlistData> archives = distinctArchives(ColorArchiveCache::kTrialMisses * 200);
  ASSERT_GT(archives.size(), ColorArchiveCache::kTrialMisses);
  ColorArchiveCache cache;
  for (const PlistData& archive : archives)
    ASSERT_TRUE(cache.unarchive(archive));
  EXPECT_FALSE(cache.inUse());
  EXPECT_EQ(cache.size(), 0u);
  for (std::size_t i : {std::size_t{0}, archives.size() - 1}) {
    expectReadAfresh(cache.unarchive(archives[i]), archives[i]);
    expectReadAfresh(cache.unarchive(archives[i]), archives[i]);
  }
}
