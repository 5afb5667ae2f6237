/*
 * Answers each question about a value from one of two sources: the view and object number when
 * view_ is set, otherwise the decoded value behind value_. The scalar getters test kind() first
 * and then go through read(), which decodes an object of a view for that call.
 */
#include "platform/plist/PlistNode.h"

namespace platform {

PlistKind PlistNode::kind() const
{
  if (view_)
    return view_->kindOf(object_);
  return value_ ? value_->kind() : PlistKind::Null;
}

std::size_t PlistNode::count() const
{
  if (view_)
    return view_->kindOf(object_) == PlistKind::Array ? static_cast<std::size_t>(view_->countOf(object_)) : 0;
  const PlistArray* array = value_ ? value_->asArray() : nullptr;
  return array ? array->size() : 0;
}

PlistNode PlistNode::element(std::size_t index) const
{
  if (view_)
    return PlistNode(*view_, view_->elementOf(object_, index));
  // Needs an array and an index below count(): neither is checked here.
  return PlistNode(&(*value_->asArray())[index]);
}

PlistNode PlistNode::entry(std::string_view key) const
{
  if (view_) {
    std::uint64_t value = 0;
    if (view_->kindOf(object_) == PlistKind::Dictionary && view_->valueFor(object_, key, value))
      return PlistNode(*view_, value);
    return {};
  }
  const PlistDictionary* dictionary = value_ ? value_->asDictionary() : nullptr;
  // A missing key gives an absent node, so lookups can be chained: entry("a").entry("b") is absent
  // when "a" is.
  return PlistNode(dictionary ? dictionary->value(key) : nullptr);
}

std::optional<std::int64_t> PlistNode::integer() const
{
  if (kind() != PlistKind::Integer)
    return std::nullopt;
  return read([](const PlistValue& value) { return value.asInteger(); });
}

std::optional<double> PlistNode::real() const
{
  if (kind() != PlistKind::Real)
    return std::nullopt;
  return read([](const PlistValue& value) { return value.asReal(); });
}

std::optional<std::string> PlistNode::string() const
{
  if (kind() != PlistKind::String)
    return std::nullopt;
  // The value may live only during this call, so the text is copied out, not pointed to.
  return read([](const PlistValue& value) { return std::optional<std::string>(*value.asString()); });
}

PlistValue PlistNode::decode() const
{
  if (view_)
    return view_->decode(object_);
  return value_ ? *value_ : PlistValue();
}

const PlistValue& PlistNode::nullValue()
{
  // Static because read() passes it by reference and its callback may return that reference.
  static const PlistValue none;
  return none;
}

const PlistDictionary& PlistNode::emptyDictionary()
{
  static const PlistDictionary none;
  return none;
}

}  // namespace platform
