#pragma once
// A value of a property list being read, whatever holds it: a value already
// decoded (the node points into it), or an object of a binary property list
// read in place (BinaryPlistView), decoded only when asked. Readers walk large
// arrays through nodes, element by element, so that only the piece they are
// building from is ever decoded; small values they read whole with read().
//
// A node is a cheap handle: what it points into must outlive it. A node that
// points to nothing is absent: it has no kind, no elements and no entries.

#include "platform/plist/BinaryPlistView.h"
#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class PlistNode {
public:
  PlistNode() = default;
  // A node for a decoded value; absent when `value` is null.
  explicit PlistNode(const PlistValue* value) : value_(value) {}

  bool exists() const { return value_ || view_; }
  // Null when absent.
  PlistKind kind() const;
  bool isArray() const { return kind() == PlistKind::Array; }
  bool isDictionary() const { return kind() == PlistKind::Dictionary; }

  // The elements of an array; 0 for any other kind.
  std::size_t count() const;
  // Element `index`, below count(), of an array.
  PlistNode element(std::size_t index) const;
  // The value stored under `key` in a dictionary (the first of a key stored
  // twice); absent when there is none or this is no dictionary.
  PlistNode entry(std::string_view key) const;

  // The value as a scalar of that kind; nothing when it is of another kind
  // or absent. Only a scalar is decoded, never a container that stands
  // where one was expected.
  std::optional<std::int64_t> integer() const;
  // Only a real, as PlistValue::asReal.
  std::optional<double> real() const;
  std::optional<std::string> string() const;

  // Calls `use` with the value and answers what it answers. A decoded value
  // is handed as it is; an object of a view is decoded for the call only.
  // An absent node hands a null value.
  template <class Use>
  decltype(auto) read(Use&& use) const
  {
    if (!view_)
      return use(value_ ? *value_ : nullValue());
    const PlistValue decoded = view_->decode(object_);
    return use(decoded);
  }

  // Calls `use` with the entries of a dictionary (none when this is no
  // dictionary). An object of a view is decoded for the call without the
  // entries under `leftOut`, which the caller reads through entry() instead;
  // a decoded dictionary is handed whole.
  template <class Use>
  decltype(auto) readDictionary(std::initializer_list<std::string_view> leftOut, Use&& use) const
  {
    if (view_ && isDictionary()) {
      const PlistDictionary decoded = view_->decodeDictionary(object_, std::span(leftOut.begin(), leftOut.size()));
      return use(decoded);
    }
    const PlistDictionary* dictionary = value_ ? value_->asDictionary() : nullptr;
    return use(dictionary ? *dictionary : emptyDictionary());
  }

  // A copy of the value, decoded whole.
  PlistValue decode() const;

private:
  friend class BinaryPlistView;

  // Object `object` of `view`, which checked it.
  PlistNode(const BinaryPlistView& view, std::uint64_t object) : view_(&view), object_(object) {}

  static const PlistValue& nullValue();
  static const PlistDictionary& emptyDictionary();

  const PlistValue* value_ = nullptr;
  const BinaryPlistView* view_ = nullptr;
  std::uint64_t object_ = 0;
};

}  // namespace platform
