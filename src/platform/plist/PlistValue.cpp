/*
 * Implements comparison and typed access for a value held in a variant. The accessors ask the
 * variant for one alternative and answer an empty optional or a null pointer when it holds
 * another. Dictionary look-ups find the entry first and then pass through the matching accessor,
 * so a missing key and a wrong kind look the same to the caller.
 */
#include "platform/plist/PlistValue.h"

#include <bit>
#include <cmath>
#include <type_traits>

namespace platform {

// A growing std::vector moves its elements only if that cannot throw; otherwise it would deep-copy
// whole trees of copyable values.
static_assert(std::is_nothrow_move_constructible_v<PlistValue>);
static_assert(std::is_nothrow_move_assignable_v<PlistValue>);

bool operator==(PlistDate a, PlistDate b)
{
  // Comparing bits makes a NaN equal to itself and keeps 0.0 apart from -0.0, the reverse of what
  // == on doubles does.
  return std::bit_cast<std::uint64_t>(a.seconds) == std::bit_cast<std::uint64_t>(b.seconds);
}

bool operator==(const PlistValue& a, const PlistValue& b)
{
  // Must come first: std::get on b below throws if b holds another kind.
  if (a.storage_.index() != b.storage_.index())
    return false;
  // Reals need their own branch because the variant would compare them with the == of double.
  // Reals inside arrays and dictionaries get here too, since comparing containers calls this
  // operator for each pair of items.
  if (const double* x = std::get_if<double>(&a.storage_))
    return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(std::get<double>(b.storage_));
  return a.storage_ == b.storage_;
}

std::optional<bool> PlistValue::asBool() const
{
  if (const bool* value = std::get_if<bool>(&storage_))
    return *value;
  return std::nullopt;
}

std::optional<std::int64_t> PlistValue::asInteger() const
{
  if (const std::int64_t* value = std::get_if<std::int64_t>(&storage_))
    return *value;
  return std::nullopt;
}

std::optional<double> PlistValue::asReal() const
{
  if (const double* value = std::get_if<double>(&storage_))
    return *value;
  return std::nullopt;
}

std::optional<double> PlistValue::asNumber() const
{
  // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
  if (const std::int64_t* value = std::get_if<std::int64_t>(&storage_))
    return static_cast<double>(*value);
  return asReal();
}

std::optional<PlistDate> PlistValue::asDate() const
{
  if (const PlistDate* value = std::get_if<PlistDate>(&storage_))
    return *value;
  return std::nullopt;
}

const std::string* PlistValue::asString() const
{
  return std::get_if<std::string>(&storage_);
}

const PlistData* PlistValue::asData() const
{
  return std::get_if<PlistData>(&storage_);
}

const PlistArray* PlistValue::asArray() const
{
  return std::get_if<PlistArray>(&storage_);
}

PlistArray* PlistValue::asArray()
{
  return std::get_if<PlistArray>(&storage_);
}

const PlistDictionary* PlistValue::asDictionary() const
{
  return std::get_if<PlistDictionary>(&storage_);
}

PlistDictionary* PlistValue::asDictionary()
{
  return std::get_if<PlistDictionary>(&storage_);
}

const PlistValue* PlistDictionary::value(std::string_view key) const
{
  // The map's transparent std::less<> lets find take the string_view without building a
  // std::string.
  auto it = find(key);
  // Points into the map, so it is valid only while the entry exists. A stored null value gives a
  // non-null pointer, unlike an absent key.
  return it == end() ? nullptr : &it->second;
}

std::optional<bool> PlistDictionary::boolean(std::string_view key) const
{
  const PlistValue* found = value(key);
  return found ? found->asBool() : std::nullopt;
}

std::optional<std::int64_t> PlistDictionary::integer(std::string_view key) const
{
  const PlistValue* found = value(key);
  return found ? found->asInteger() : std::nullopt;
}

std::optional<double> PlistDictionary::real(std::string_view key) const
{
  const PlistValue* found = value(key);
  return found ? found->asReal() : std::nullopt;
}

std::optional<double> PlistDictionary::number(std::string_view key) const
{
  const PlistValue* found = value(key);
  return found ? found->asNumber() : std::nullopt;
}

const std::string* PlistDictionary::string(std::string_view key) const
{
  const PlistValue* found = value(key);
  return found ? found->asString() : nullptr;
}

const PlistData* PlistDictionary::data(std::string_view key) const
{
  const PlistValue* found = value(key);
  return found ? found->asData() : nullptr;
}

std::optional<PlistDate> PlistDictionary::date(std::string_view key) const
{
  const PlistValue* found = value(key);
  return found ? found->asDate() : std::nullopt;
}

const PlistArray* PlistDictionary::array(std::string_view key) const
{
  const PlistValue* found = value(key);
  return found ? found->asArray() : nullptr;
}

const PlistDictionary* PlistDictionary::dictionary(std::string_view key) const
{
  const PlistValue* found = value(key);
  return found ? found->asDictionary() : nullptr;
}

std::optional<std::vector<double>> finiteReals(const PlistArray* array, std::size_t maxCount)
{
  // A null array, as a failed look-up answers, is refused here, so callers can pass array(key)
  // straight in. The count is checked before memory is reserved for it.
  if (!array || array->size() > maxCount)
    return std::nullopt;
  std::vector<double> values;
  values.reserve(array->size());
  for (const PlistValue& entry : *array) {
    // Integers are not converted: 1.5 followed by the integer 2 refuses the whole list. An empty
    // array gives an empty vector, not nullopt.
    std::optional<double> v = entry.asReal();
    if (!v || !std::isfinite(*v))
      return std::nullopt;
    values.push_back(*v);
  }
  return values;
}

}  // namespace platform
