/*
 * Moves, inserts and removes elements of plain vectors by value or signed index, and checks that a
 * refused call returns false and leaves the vector as it was.
 */
#include "platform/values/ArrayAdditions.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using Strings = std::vector<std::string>;

TEST(ArrayAdditions, MoveObject)
{
  struct Case {
    const char* name;
    Strings before;
    std::string object;
    std::int64_t index;
    bool moved;
    Strings after;
  };
  // The index counts after the object has been taken out. Without its two "x" the third array is
  // a, b, and index 1 puts a single "x" between them. Taking "a" from three elements leaves two,
  // so 2 is the last index allowed and 3 is refused.
  const Case cases[] = {
      {"last to first", {"a", "b", "c", "d"}, "d", 0, true, {"d", "a", "b", "c"}},
      {"first to last", {"a", "b", "c"}, "a", 2, true, {"b", "c", "a"}},
      {"every equal occurrence", {"x", "a", "x", "b"}, "x", 1, true, {"a", "x", "b"}},
      {"absent object", {"a", "b"}, "z", 0, false, {"a", "b"}},
      {"index past the end", {"a", "b", "c"}, "a", 3, false, {"a", "b", "c"}},
      {"negative index", {"a", "b"}, "a", -1, false, {"a", "b"}},
  };
  for (const Case& c : cases) {
    Strings array = c.before;
    EXPECT_EQ(platform::moveObject(array, c.object, c.index), c.moved) << c.name;
    EXPECT_EQ(array, c.after) << c.name;
  }
}

TEST(ArrayAdditions, MovingAnElementHeldOnlyByTheArrayKeepsItAlive)
{
  std::vector<std::shared_ptr<int>> layers = {std::make_shared<int>(1), std::make_shared<int>(2)};
  std::weak_ptr<int> second = layers[1];
  // The array holds the only strong reference. If the move let go of it before putting it back,
  // the weak pointer would expire.
  ASSERT_TRUE(platform::moveObject(layers, layers[1], 0));
  ASSERT_FALSE(second.expired());
  EXPECT_EQ(*layers[0], 2);
  EXPECT_EQ(*layers[1], 1);
}

TEST(ArrayAdditions, InsertAndRemoveRefuseIndexesOutOfRange)
{
  Strings array = {"a", "b"};
  // An index equal to the size appends.
  EXPECT_TRUE(platform::insertObject(array, std::string("c"), 2));
  EXPECT_TRUE(platform::insertObject(array, std::string("z"), 0));
  EXPECT_FALSE(platform::insertObject(array, std::string("q"), 5));
  EXPECT_FALSE(platform::insertObject(array, std::string("q"), -1));
  EXPECT_EQ(array, (Strings{"z", "a", "b", "c"}));

  EXPECT_TRUE(platform::removeObjectAtIndexAsNSNumber(array, 1));
  // Three elements are left, so 3 is already past the end.
  EXPECT_FALSE(platform::removeObjectAtIndexAsNSNumber(array, 3));
  EXPECT_FALSE(platform::removeObjectAtIndexAsNSNumber(array, -1));
  EXPECT_EQ(array, (Strings{"z", "b", "c"}));
}

}  // namespace
