/*
 * Exercises a return type that holds either a value or a failure with a reason, using two small
 * parsers that return it and pass it on. Converting a result to bool tells success from failure,
 * and this does not depend on the reason's text.
 */
#include "platform/runtime/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Failure;
using platform::Result;

Result<int> parsed(const std::string& text)
{
  // Empty text is tested separately because find_first_not_of finds nothing wrong in it, and
  // std::stoi would then throw. Without the digit check, stoi would read "4x" as 4.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return Failure{"\"" + text + "\" is not a number"};
  return std::stoi(text);
}

// A caller that hands a failure on unchanged, as the readers above do.
Result<std::vector<int>> parsedAll(const std::vector<std::string>& texts)
{
  std::vector<int> out;
  for (const std::string& text : texts) {
    Result<int> one = parsed(text);
    // The failure is passed on as a Failure, not as the Result<int>, because this function returns
    // a result of another type.
    if (!one)
      return one.failure();
    out.push_back(*one);
  }
  return out;
}

TEST(Result, HoldsTheValueOrTheReasonNeverBoth)
{
  const Result<int> good = parsed("42");
  ASSERT_TRUE(good);
  EXPECT_TRUE(good.ok());
  EXPECT_EQ(*good, 42);
  EXPECT_EQ(good.error(), "") << "a success has no reason";
  EXPECT_EQ(good.valueOr(7), 42);

  const Result<int> bad = parsed("4x");
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error(), "\"4x\" is not a number");
  EXPECT_EQ(bad.valueOr(7), 7);
}

TEST(Result, FailuresTravelUpUnchangedAndMoveOnlyValuesMoveOut)
{
  EXPECT_EQ(parsedAll({"1", "", "3"}).error(), "\"\" is not a number");
  EXPECT_EQ(*parsedAll({"1", "2"}), (std::vector<int>{1, 2}));

  Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
  // A unique_ptr cannot be copied, so the result is cast to an rvalue to let value() give its
  // content away.
  std::unique_ptr<int> taken = std::move(owned).value();
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, 5);
  EXPECT_EQ(Result<std::unique_ptr<int>>(Failure{"none"}).valueOr(nullptr), nullptr);
}

TEST(Result, VoidResultIsASuccessUnlessAReasonIsGiven)
{
  const Result<void> done;
  EXPECT_TRUE(done);
  EXPECT_EQ(done.error(), "");
  const Result<void> failed = Failure{"disk full"};
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.failure().reason, "disk full");
  // An empty reason is still a failure: success is never guessed from text.
  EXPECT_FALSE(Result<void>(Failure{}));
  EXPECT_FALSE(Result<int>(Failure{}));
}

}  // namespace
