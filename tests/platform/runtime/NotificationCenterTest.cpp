/*
 * Exercises observer registration and delivery: matching by name and sender, typed user info, and
 * the link between an observer and its token. An observer stays registered as long as its token is
 * alive and not reset, so the tests keep tokens in variables even where they are not used again.
 * Posting calls the observers before it returns, which lets the checks follow directly.
 */
#include "platform/runtime/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

namespace {

// Only their addresses matter: senders are told apart by identity, and the values are not read.
int senderA, senderB;

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder)
{
  NotificationCenter center;
  std::vector<std::string> heard;
  // An empty name or a null object acts as a wildcard. The label is captured by value because the
  // parameter is gone once listen() returns, while the observer runs later.
  auto listen = [&](const std::string& name, const void* object, std::string label) {
    return center.addObserver(name, object, [&heard, label](const Notification&) { heard.push_back(label); });
  };
  ObserverToken tokens[] = {
      listen("Changed", &senderA, "changed-from-A"),
      listen("Changed", nullptr, "changed-from-any"),
      listen("", &senderA, "any-from-A"),
      listen("", nullptr, "any-from-any"),
      listen("Other", &senderB, "other-from-B"),
  };

  // Order follows registration, not how exact the match is: for "Other" from senderB, the
  // catch-all registered fourth is heard before the exact match registered fifth. A null sender
  // reaches just the observers that asked for no particular one.
  struct Case {
    std::string name;
    const void* sender;
    std::vector<std::string> expected;
  } cases[] = {
      {"Changed", &senderA, {"changed-from-A", "changed-from-any", "any-from-A", "any-from-any"}},
      {"Changed", &senderB, {"changed-from-any", "any-from-any"}},
      {"Other", &senderA, {"any-from-A", "any-from-any"}},
      {"Other", &senderB, {"any-from-any", "other-from-B"}},
      {"Changed", nullptr, {"changed-from-any", "any-from-any"}},
  };
  for (const auto& c : cases) {
    heard.clear();
    center.post(c.name, c.sender);
    EXPECT_EQ(heard, c.expected) << c.name;
  }
}

TEST(NotificationCenter, CarriesTypedUserInfo)
{
  NotificationCenter center;
  const int* type = nullptr;
  bool wrongTypeAbsent = false;
  int copied = -1;
  // The number is copied out while the notification is still being delivered, so the check
  // afterwards does not depend on how long the pointer stays valid.
  auto token = center.addObserver("Changed", nullptr, [&](const Notification& n) {
    type = n.userInfoValue<int>("PV Design Changed Type");
    copied = type ? *type : -1;
    wrongTypeAbsent = n.userInfoValue<double>("PV Design Changed Type") == nullptr &&
                      n.userInfoValue<int>("no such key") == nullptr;
  });
  center.post("Changed", &senderA, {{"PV Design Changed Type", 2}});
  EXPECT_EQ(copied, 2);
  EXPECT_TRUE(wrongTypeAbsent);
}

TEST(NotificationCenter, TokenLifetimeDecidesDelivery)
{
  NotificationCenter center;
  int calls = 0;
  {
    // The token dies at the closing brace, before anything is posted, and takes its observer with
    // it.
    ObserverToken scoped = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
  }
  ObserverToken reset = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
  reset.reset();
  EXPECT_FALSE(reset.isActive());
  center.post("N", nullptr);
  EXPECT_EQ(calls, 0);

  ObserverToken original = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
  ObserverToken moved = std::move(original);
  // Moving hands the registration over, leaving the source inactive. The observer is therefore
  // called once, not twice and not zero times.
  EXPECT_FALSE(original.isActive());
  EXPECT_TRUE(moved.isActive());
  center.post("N", nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, TokenOutlivingTheCentreIsHarmless)
{
  ObserverToken token;
  {
    NotificationCenter center;
    token = center.addObserver("N", nullptr, [](const Notification&) {});
    EXPECT_TRUE(token.isActive());
  }
  EXPECT_FALSE(token.isActive());
  token.reset();  // must not touch the dead centre
}

TEST(NotificationCenter, ObserversChangedDuringDeliveryTakeEffectAtOnce)
{
  NotificationCenter center;
  std::vector<std::string> heard;
  // Declared before the callbacks that capture them by reference; both are still inactive when the
  // first observer is registered.
  ObserverToken second, added;
  ObserverToken first = center.addObserver("N", nullptr, [&](const Notification&) {
    heard.push_back("first");
    second.reset();  // removed later in this same delivery: never called
    if (!added.isActive())
      added = center.addObserver("N", nullptr, [&](const Notification&) { heard.push_back("added"); });
  });
  second = center.addObserver("N", nullptr, [&](const Notification&) { heard.push_back("second"); });
  ObserverToken self;
  self = center.addObserver("N", nullptr, [&](const Notification&) {
    heard.push_back("self");
    self.reset();  // removing itself while it runs
  });

  // In the first post "first" removes "second" and registers "added", which waits for the next
  // post, and "self" runs once and removes itself. In the second post "added" is already active,
  // so it is not registered again.
  center.post("N", nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "self"}));
  heard.clear();
  center.post("N", nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

}  // namespace
