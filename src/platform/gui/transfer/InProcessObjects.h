#pragma once
// Live objects that drags inside this process refer to. A drag carries a
// token, never an address: another process can forge any number, so a
// token means something only on the data of a drag this process started
// (Pasteboard::isInProcess), and then only while the object lives (the
// registry holds it weakly). The drag's data object also holds a random key
// made once per process, which a drop must hold as well. The key is a
// property of the object, not one of its formats: it is never offered to
// other programs.

#include "platform/gui/transfer/Pasteboard.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace platform::gui {

class InProcessObjects {
public:
  static InProcessObjects& shared();

  // A token for the object (the same one while it lives); never 0.
  template <class T>
  std::int64_t tokenFor(const std::shared_ptr<T>& object)
  {
    return add(std::static_pointer_cast<const void>(std::shared_ptr<const T>(object)), typeid(T));
  }

  // The object behind `token` when `pasteboard` is the data of a drag this
  // process started, the object still lives and was registered as a T;
  // else nothing.
  template <class T>
  std::shared_ptr<T> resolve(const Pasteboard& pasteboard, std::int64_t token) const
  {
    std::shared_ptr<const void> object = find(pasteboard, token, typeid(T));
    return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(object));
  }

  // The random key of this process, and the data object property that
  // holds it on the data of our own drags.
  const QByteArray& processKey() const { return key_; }
  static const char* keyPropertyName();

private:
  struct Entry {
    std::weak_ptr<const void> object;
    std::type_index type;
  };

  InProcessObjects();
  std::int64_t add(std::shared_ptr<const void> object, std::type_index type);
  std::shared_ptr<const void> find(const Pasteboard& pasteboard, std::int64_t token, std::type_index type) const;
  void forgetDead();

  QByteArray key_;
  std::int64_t nextToken_ = 1;
  std::map<std::int64_t, Entry> entries_;
  std::map<const void*, std::int64_t> tokens_;
};

}  // namespace platform::gui
