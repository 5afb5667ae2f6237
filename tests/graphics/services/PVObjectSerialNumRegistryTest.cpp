/*
 * Checks how graphics receive serial numbers, two for each, and how a number or a picking colour
 * leads back to its graphic. Numbers are handed out in rising order and are not reused after a
 * removal, which lets a deleted graphic return under its old ones. The registry holds graphics
 * weakly, so the local variables in each test decide how long a graphic lives. Colours have a
 * smaller range than numbers, so several numbers can share one colour, and the later tests start
 * near the limits to reach those cases quickly.
 */
#include "graphics/services/PVObjectSerialNumRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// The registry never looks inside a graphic, so a stand-in object handed
// out under the graphic type is enough here.
struct StandIn {
  int tag = 0;
};

std::shared_ptr<PVGraphic> makeGraphic()
{
  auto owner = std::make_shared<StandIn>();
  return {owner, static_cast<PVGraphic*>(static_cast<void*>(owner.get()))};
}

struct Numbered {
  std::shared_ptr<PVGraphic> graphic;
  std::uint32_t stroke = 0;
  std::uint32_t fill = 0;
};

Numbered number(PVObjectSerialNumRegistry& registry, std::shared_ptr<PVGraphic> graphic = makeGraphic())
{
  Numbered n{graphic};
  // Stroke is numbered before fill, so it has the lower number of the pair. After the return, the
  // result holds the helper's only lasting strong reference to a default-made graphic.
  n.stroke = registry.newSerialNumberForGraphic(graphic);
  n.fill = registry.newSerialNumberForGraphic(graphic);
  return n;
}

TEST(PVObjectSerialNumRegistry, NumbersGraphicsInPairsFromOne)
{
  PVObjectSerialNumRegistry registry;
  EXPECT_EQ(registry.graphicForSerialNumber(0), nullptr);
  EXPECT_EQ(registry.graphicForSerialNumber(1), nullptr);

  auto first = number(registry);
  auto second = number(registry);
  EXPECT_EQ(first.stroke, 1u);
  EXPECT_EQ(first.fill, 2u);
  EXPECT_EQ(second.stroke, 3u);
  EXPECT_EQ(second.fill, 4u);
  EXPECT_EQ(registry.nextSerialNumber(), 5u);

  struct Case {
    std::uint32_t number;
    std::shared_ptr<PVGraphic> expected;
  };
  // Four numbers are in use, so 5 is the first that must find nothing. 0 and UINT32_MAX probe both
  // ends, where index arithmetic could wrap round.
  const Case cases[] = {
      {0, nullptr}, {1, first.graphic}, {2, first.graphic}, {3, second.graphic},
      {4, second.graphic}, {5, nullptr}, {6, nullptr}, {UINT32_MAX, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(registry.graphicForSerialNumber(c.number), c.expected) << "number " << c.number;
}

TEST(PVObjectSerialNumRegistry, RemoveBlanksAndReinstateRestoresTheSameNumbers)
{
  PVObjectSerialNumRegistry registry;
  auto deleted = number(registry);
  registry.removeGraphicFromRegistry(deleted.stroke, deleted.fill, deleted.graphic);
  EXPECT_EQ(registry.graphicForSerialNumber(1), nullptr);
  EXPECT_EQ(registry.graphicForSerialNumber(2), nullptr);

  // The new graphic must get 3 and 4 although 1 and 2 are blank. If it took them, the deleted
  // graphic could not be put back under its own numbers.
  auto madeMeanwhile = number(registry);
  registry.reinstateGraphicInRegistry(deleted.stroke, deleted.fill, deleted.graphic);
  EXPECT_EQ(registry.graphicForSerialNumber(1), deleted.graphic);
  EXPECT_EQ(registry.graphicForSerialNumber(2), deleted.graphic);
  EXPECT_EQ(registry.graphicForSerialNumber(3), madeMeanwhile.graphic);
  EXPECT_EQ(registry.graphicForSerialNumber(4), madeMeanwhile.graphic);
}

TEST(PVObjectSerialNumRegistry, IgnoresNumbersItDoesNotHoldForTheGraphic)
{
  PVObjectSerialNumRegistry registry;
  auto kept = number(registry);
  auto unnumbered = makeGraphic();

  // A graphic made without a registry (numbers 0), or one numbered by
  // another document, must not blank or take this document's entries.
  registry.removeGraphicFromRegistry(0, 0, unnumbered);
  registry.removeGraphicFromRegistry(kept.stroke, kept.fill, unnumbered);
  registry.reinstateGraphicInRegistry(0, 0, unnumbered);
  registry.reinstateGraphicInRegistry(kept.stroke, kept.fill, unnumbered);
  // Numbers 7 and 8 have not been handed out. Reinstating them must not extend the registry, so
  // the next number stays 3.
  registry.reinstateGraphicInRegistry(7, 8, unnumbered);
  EXPECT_EQ(registry.graphicForSerialNumber(0), nullptr);
  EXPECT_EQ(registry.graphicForSerialNumber(1), kept.graphic);
  EXPECT_EQ(registry.graphicForSerialNumber(2), kept.graphic);
  EXPECT_EQ(registry.graphicForSerialNumber(7), nullptr);
  EXPECT_EQ(registry.nextSerialNumber(), 3u);
}

TEST(PVObjectSerialNumRegistry, DoesNotKeepGraphicsAlive)
{
  PVObjectSerialNumRegistry registry;
  auto numbered = number(registry);
  std::weak_ptr<PVGraphic> watch = numbered.graphic;
  // Drops the last strong reference. If the registry held one too, the weak pointer would not
  // expire.
  numbered.graphic.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(registry.graphicForSerialNumber(1), nullptr);
  EXPECT_EQ(registry.graphicForObjectIDColor(1), nullptr);
}

TEST(PVObjectSerialNumRegistry, ObjectIDColorsAnswerOnlyAnUnambiguousGraphic)
{
  constexpr std::uint32_t k24 = PVObjectSerialNumRegistry::kObjectIDColorCount;
  // Starts just below the colour limit so that the second pair crosses it. The colour is the
  // number modulo k24: k24 gives 0 and k24 + 1 gives 1.
  PVObjectSerialNumRegistry registry(k24 - 2);
  auto below = number(registry);  // k24 - 2, k24 - 1
  auto across = number(registry);  // k24 (colour 0), k24 + 1
  ASSERT_EQ(across.stroke, k24);

  EXPECT_EQ(registry.graphicForObjectIDColor(k24 - 2), below.graphic);
  EXPECT_EQ(registry.graphicForObjectIDColor(0), nullptr);  // the picking background
  EXPECT_EQ(registry.graphicForObjectIDColor(1), across.graphic);
  EXPECT_EQ(registry.graphicForObjectIDColor(0xFF000001), across.graphic);  // alpha bits ignored

  PVObjectSerialNumRegistry wrapped(k24 - 1);
  auto before = number(wrapped);  // k24 - 1, k24
  auto clash = number(wrapped);   // k24 + 1, k24 + 2
  EXPECT_EQ(wrapped.graphicForObjectIDColor(1), clash.graphic);  // number 1 lies below this registry
  EXPECT_EQ(wrapped.graphicForObjectIDColor(k24 - 1), before.graphic);
}

TEST(PVObjectSerialNumRegistry, SharedColorPastTheLimitNamesNoGraphic)
{
  constexpr std::uint32_t k24 = PVObjectSerialNumRegistry::kObjectIDColorCount;
  PVObjectSerialNumRegistry registry(1);
  // These numbers leave the next at 3. The loop below then hands out blanks from 3 to k24, so the
  // next pair comes round to the same two colours.
  auto early = number(registry);  // 1, 2
  // Blank numbers up to the limit cost one entry each; reach k24 + 1.
  while (registry.nextSerialNumber() < k24 + 1)
    registry.newSerialNumberForGraphic(nullptr);
  auto late = number(registry);  // k24 + 1 and k24 + 2: colours 1 and 2
  ASSERT_EQ(late.stroke, k24 + 1);

  // Colour 1 now stands for both 1 and k24 + 1, with a live graphic behind each, so the answer is
  // none rather than a guess. The full number still tells them apart.
  EXPECT_EQ(registry.graphicForObjectIDColor(1), nullptr);
  EXPECT_EQ(registry.graphicForObjectIDColor(2), nullptr);
  EXPECT_EQ(registry.graphicForSerialNumber(k24 + 1), late.graphic);

  registry.removeGraphicFromRegistry(early.stroke, early.fill, early.graphic);
  // With the early pair blanked, one live candidate is left for the colour.
  EXPECT_EQ(registry.graphicForObjectIDColor(1), late.graphic);
  registry.reinstateGraphicInRegistry(early.stroke, early.fill, early.graphic);
  // A graphic that has died counts like a blank entry, so colour 2 becomes unambiguous again
  // without a removal.
  late.graphic.reset();
  EXPECT_EQ(registry.graphicForObjectIDColor(2), early.graphic);
}

TEST(PVObjectSerialNumRegistry, StopsNumberingWhenNumbersRunOut)
{
  // Leaves room for one pair: UINT32_MAX - 2 and UINT32_MAX - 1. UINT32_MAX itself is not handed
  // out, and the next request gets 0, the number that finds no graphic.
  PVObjectSerialNumRegistry registry(UINT32_MAX - 2);
  auto last = number(registry);
  EXPECT_EQ(last.stroke, UINT32_MAX - 2);
  EXPECT_EQ(last.fill, UINT32_MAX - 1);
  EXPECT_EQ(registry.newSerialNumberForGraphic(makeGraphic()), 0u);
  EXPECT_EQ(registry.graphicForSerialNumber(UINT32_MAX), nullptr);
  EXPECT_EQ(registry.graphicForSerialNumber(UINT32_MAX - 1), last.graphic);
}

}  // namespace
