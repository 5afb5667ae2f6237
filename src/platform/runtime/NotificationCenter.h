#pragma once
// Synchronous notifications by name. Observers choose a name (or any) and an
// object identity (or any); posting calls the matching observers at once, in
// the order they registered. An observer may add or remove observers while a
// notification is being delivered; a removed observer is never called again.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// User information travels as named values of any type (numbers, rectangles,
// graphics, damage areas...). Readers use userInfoValue<T>() to get a typed
// value or nothing.
using UserInfo = std::map<std::string, std::any>;

struct Notification {
  std::string name;
  const void* object = nullptr;  // identity of the sender; never dereferenced here
  UserInfo userInfo;

  template <typename T>
  const T* userInfoValue(const std::string& key) const
  {
    auto it = userInfo.find(key);
    return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
  }
};

class NotificationCenter;

// Owning handle of one registration: destroying or resetting it removes the
// observer. Movable, not copyable.
class ObserverToken {
public:
  ObserverToken() = default;
  ~ObserverToken();
  ObserverToken(ObserverToken&& other) noexcept;
  ObserverToken& operator=(ObserverToken&& other) noexcept;
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;

  void reset();
  bool isActive() const;

private:
  friend class NotificationCenter;
  ObserverToken(std::weak_ptr<NotificationCenter*> center, unsigned long long id)
      : center_(std::move(center)), id_(id) {}
  std::weak_ptr<NotificationCenter*> center_;
  unsigned long long id_ = 0;
};

class NotificationCenter {
public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The process-wide centre.
  static NotificationCenter& defaultCenter();

  // An empty name means every name; a null object means every sender.
  [[nodiscard]] ObserverToken addObserver(const std::string& name, const void* object, Handler handler);

  void post(const Notification& notification);
  void post(const std::string& name, const void* object, UserInfo userInfo = {});

private:
  friend class ObserverToken;
  void removeObserver(unsigned long long id);

  struct Registration;
  std::vector<std::shared_ptr<Registration>> registrations_;
  unsigned long long nextId_ = 1;
  std::shared_ptr<NotificationCenter*> self_;
};

}  // namespace platform
