#include "platform/runtime/NotificationCenter.h"

namespace platform {

struct NotificationCenter::Registration {
  unsigned long long id = 0;
  std::string name;
  const void* object = nullptr;
  Handler handler;
  // Set when the observer goes away, so that a delivery already under way
  // skips it even though it holds the registration in its snapshot.
  bool removed = false;

  bool matches(const Notification& notification) const
  {
    return (name.empty() || name == notification.name) && (object == nullptr || object == notification.object);
  }
};

ObserverToken::~ObserverToken()
{
  reset();
}

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : center_(std::move(other.center_)), id_(other.id_)
{
  other.id_ = 0;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
  if (this != &other) {
    reset();
    center_ = std::move(other.center_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void ObserverToken::reset()
{
  if (auto center = center_.lock())
    (*center)->removeObserver(id_);
  center_.reset();
  id_ = 0;
}

bool ObserverToken::isActive() const
{
  return id_ != 0 && !center_.expired();
}

NotificationCenter::NotificationCenter() : self_(std::make_shared<NotificationCenter*>(this)) {}

NotificationCenter::~NotificationCenter()
{
  // Tokens that outlive the centre see an expired pointer and do nothing.
  self_.reset();
  for (auto& registration : registrations_)
    registration->removed = true;
}

NotificationCenter& NotificationCenter::defaultCenter()
{
  static NotificationCenter center;
  return center;
}

ObserverToken NotificationCenter::addObserver(const std::string& name, const void* object, Handler handler)
{
  auto registration = std::make_shared<Registration>();
  registration->id = nextId_++;
  registration->name = name;
  registration->object = object;
  registration->handler = std::move(handler);
  registrations_.push_back(registration);
  return ObserverToken(self_, registration->id);
}

void NotificationCenter::post(const Notification& notification)
{
  // Observers added during this delivery wait for the next notification;
  // observers removed during it are skipped through their flag.
  std::vector<std::shared_ptr<Registration>> recipients;
  for (const auto& registration : registrations_) {
    if (registration->matches(notification))
      recipients.push_back(registration);
  }
  for (const auto& registration : recipients) {
    if (!registration->removed && registration->handler)
      registration->handler(notification);
  }
}

void NotificationCenter::post(const std::string& name, const void* object, UserInfo userInfo)
{
  post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::removeObserver(unsigned long long id)
{
  for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
    if ((*it)->id == id) {
      (*it)->removed = true;
      registrations_.erase(it);
      return;
    }
  }
}

}  // namespace platform
