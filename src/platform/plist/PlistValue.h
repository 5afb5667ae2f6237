#pragma once
// The property-list value that documents, brush files, settings and archives
// are built from. A plain value type: copies are deep, moves are cheap, and
// reading a value as the wrong kind answers "absent" instead of failing, so
// readers of untrusted files can check every value they use.

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class PlistValue;

using PlistArray = std::vector<PlistValue>;
using PlistData = std::vector<std::uint8_t>;

// A moment as seconds since 2001-01-01 00:00:00 UTC, the epoch of stored dates.
struct PlistDate {
  double seconds = 0;

  // Bitwise, like reals in PlistValue.
  friend bool operator==(PlistDate a, PlistDate b);
};

enum class PlistKind { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

// Keys are kept sorted (byte order), so equal dictionaries are written as equal
// bytes. The typed look-ups answer nothing when the key is absent or holds
// another kind of value.
class PlistDictionary : public std::map<std::string, PlistValue, std::less<>> {
public:
  using map::map;

  const PlistValue* value(std::string_view key) const;
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<std::int64_t> integer(std::string_view key) const;
  std::optional<double> real(std::string_view key) const;
  // An integer or a real, as a double.
  std::optional<double> number(std::string_view key) const;
  const std::string* string(std::string_view key) const;
  const PlistData* data(std::string_view key) const;
  std::optional<PlistDate> date(std::string_view key) const;
  const PlistArray* array(std::string_view key) const;
  const PlistDictionary* dictionary(std::string_view key) const;
};

class PlistValue {
public:
  PlistValue() noexcept = default;
  PlistValue(std::nullptr_t) noexcept {}
  PlistValue(bool value) : storage_(std::in_place_type<bool>, value) {}
  // Every integer type is stored as a signed 64-bit integer; booleans stay apart.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  PlistValue(T value) : storage_(std::in_place_type<std::int64_t>, static_cast<std::int64_t>(value))
  {
  }
  PlistValue(double value) : storage_(std::in_place_type<double>, value) {}
  PlistValue(const char* value) : storage_(std::in_place_type<std::string>, value) {}
  PlistValue(std::string_view value) : storage_(std::in_place_type<std::string>, value) {}
  PlistValue(std::string value) : storage_(std::in_place_type<std::string>, std::move(value)) {}
  PlistValue(PlistData value) : storage_(std::in_place_type<PlistData>, std::move(value)) {}
  PlistValue(PlistDate value) : storage_(std::in_place_type<PlistDate>, value) {}
  PlistValue(PlistArray value) : storage_(std::in_place_type<PlistArray>, std::move(value)) {}
  PlistValue(PlistDictionary value) : storage_(std::in_place_type<PlistDictionary>, std::move(value)) {}

  PlistKind kind() const { return static_cast<PlistKind>(storage_.index()); }
  bool isNull() const { return kind() == PlistKind::Null; }

  std::optional<bool> asBool() const;
  std::optional<std::int64_t> asInteger() const;
  // Only a real; see asNumber() for "any number".
  std::optional<double> asReal() const;
  // An integer or a real, as a double.
  std::optional<double> asNumber() const;
  std::optional<PlistDate> asDate() const;
  const std::string* asString() const;
  const PlistData* asData() const;
  const PlistArray* asArray() const;
  PlistArray* asArray();
  const PlistDictionary* asDictionary() const;
  PlistDictionary* asDictionary();

  // Same kind and same content. Reals and dates compare bit for bit, so a
  // value always equals itself (NaN included) and equal values are written as
  // equal bytes; an integer never equals a real or a boolean.
  friend bool operator==(const PlistValue& a, const PlistValue& b);

private:
  // The order of the alternatives follows PlistKind.
  std::variant<std::monostate, bool, std::int64_t, double, std::string, PlistData, PlistDate, PlistArray,
               PlistDictionary>
      storage_;
};

// The entries of `array` as reals: nothing unless it holds at most `maxCount`
// entries, all finite reals (stored numbers come from outside).
std::optional<std::vector<double>> finiteReals(const PlistArray* array, std::size_t maxCount);

}  // namespace platform
