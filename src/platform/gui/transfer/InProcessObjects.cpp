/*
 * Gives live objects number tokens and turns a token back into its object only for the data of
 * this process's own drags. One map leads from token to a weak reference and type, the other from
 * address to the latest token, so that an object can get the same one again.
 */
#include "platform/gui/transfer/InProcessObjects.h"

#include <QRandomGenerator>

namespace platform::gui {

InProcessObjects& InProcessObjects::shared()
{
  static InProcessObjects objects;
  return objects;
}

InProcessObjects::InProcessObjects()
{
  // 128 bits from the system's random source: a key no other process can
  // guess, so foreign data cannot pass for ours.
  key_.resize(16);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key_.data()), 4);
}

const char* InProcessObjects::keyPropertyName()
{
  return "pellmarkProcessKey";
}

std::int64_t InProcessObjects::add(std::shared_ptr<const void> object, std::type_index type)
{
  if (!object)
    return 0;
  // A dead object's address may be used again. The sweep drops such addresses, so the at() below
  // finds an entry for each one left.
  forgetDead();
  const auto known = tokens_.find(object.get());
  if (known != tokens_.end()) {
    const Entry& entry = entries_.at(known->second);
    // The same address under another type gets a new token; the older token still resolves as its
    // own type.
    if (entry.type == type && entry.object.lock() == object)
      return known->second;
  }
  const std::int64_t token = nextToken_++;
  tokens_[object.get()] = token;
  entries_.emplace(token, Entry{object, type});
  return token;
}

std::shared_ptr<const void> InProcessObjects::find(const Pasteboard& pasteboard, std::int64_t token,
                                                   std::type_index type) const
{
  if (!pasteboard.isInProcess())
    return nullptr;
  const auto it = entries_.find(token);
  // The stored pointer is void, so resolve() may cast it back only if the types agree.
  if (it == entries_.end() || it->second.type != type)
    return nullptr;
  return it->second.object.lock();
}

void InProcessObjects::forgetDead()
{
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.object.expired())
      it = entries_.erase(it);
    else
      ++it;
  }
  // Must follow the first pass, since it drops the addresses whose entries that pass erased.
  for (auto it = tokens_.begin(); it != tokens_.end();) {
    if (!entries_.count(it->second))
      it = tokens_.erase(it);
    else
      ++it;
  }
}

}  // namespace platform::gui
