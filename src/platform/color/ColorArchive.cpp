#include "platform/color/ColorArchive.h"

#include "platform/plist/CompactPlistEncoder.h"
#include "platform/plist/KeyedArchive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr char kModelKey[] = "model";  // integer: the space's colour model
constexpr char kKindKey[] = "kind";    // string: a named space's kind
constexpr char kICCKey[] = "icc";      // data: an ICC-based space's profile

struct SpaceKindName {
  ColorSpace::Kind kind;
  std::string_view name;
};

// Stored by name, so that a reordering of the kinds cannot change stored files.
constexpr SpaceKindName kSpaceKinds[] = {
    {ColorSpace::Kind::DeviceRGB, "DeviceRGB"},     {ColorSpace::Kind::CalibratedRGB, "CalibratedRGB"},
    {ColorSpace::Kind::DeviceGray, "DeviceGray"},   {ColorSpace::Kind::CalibratedWhite, "CalibratedWhite"},
    {ColorSpace::Kind::DeviceCMYK, "DeviceCMYK"},   {ColorSpace::Kind::GenericRGB, "GenericRGB"},
    {ColorSpace::Kind::GenericGray, "GenericGray"}, {ColorSpace::Kind::GenericCMYK, "GenericCMYK"},
    {ColorSpace::Kind::ICCBased, "ICCBased"},
};

// The kind stored under `name`; nothing for a name this program does not know.
const SpaceKindName* spaceKindNamed(std::string_view name)
{
  for (const SpaceKindName& entry : kSpaceKinds) {
    if (entry.name == name)
      return &entry;
  }
  return nullptr;
}

std::string_view kindName(ColorSpace::Kind kind)
{
  for (const SpaceKindName& entry : kSpaceKinds) {
    if (entry.kind == kind)
      return entry.name;
  }
  return {};
}

// The compact encoder takes a dictionary's entries in key order.
constexpr bool inKeyOrder(std::initializer_list<std::string_view> keys)
{
  return std::is_sorted(keys.begin(), keys.end());
}
static_assert(inKeyOrder({kArchiveKindKey, kArchiveVersionKey, kColorComponentsKey, kColorSpaceEntryKey}));
static_assert(inKeyOrder({kKindKey, kModelKey}));

}  // namespace

PlistDictionary colorSpaceToPlist(const ColorSpace& space)
{
  PlistDictionary dict{{kModelKey, static_cast<std::int64_t>(space.model())}};
  if (std::string_view name = kindName(space.kind()); !name.empty())
    dict[kKindKey] = std::string(name);
  if (space.kind() == ColorSpace::Kind::ICCBased)
    dict[kICCKey] = PlistData(space.iccProfileData());
  return dict;
}

ColorSpacePtr colorSpaceFromPlist(const PlistDictionary* dict)
{
  const std::string* name = dict ? dict->string(kKindKey) : nullptr;
  if (!name)
    return nullptr;
  const SpaceKindName* kind = spaceKindNamed(*name);
  ColorSpacePtr space;
  if (kind && kind->kind != ColorSpace::Kind::ICCBased)
    space = ColorSpace::withKind(kind->kind);
  else if (const PlistData* icc = kind ? dict->data(kICCKey) : nullptr)
    space = ColorSpace::fromICCProfileData(*icc);
  // The stored model guards against a profile that no longer means what it did.
  if (!space || dict->integer(kModelKey) != static_cast<std::int64_t>(space->model()))
    return nullptr;
  return space;
}

ColorSpacePtr colorSpaceFromPlist(const PlistNode& node)
{
  const std::optional<std::string> name = node.isDictionary() ? node.entry(kKindKey).string() : std::nullopt;
  const SpaceKindName* kind = name ? spaceKindNamed(*name) : nullptr;
  if (!kind)
    return nullptr;
  ColorSpacePtr space;
  if (kind->kind != ColorSpace::Kind::ICCBased) {
    space = ColorSpace::withKind(kind->kind);
  } else if (const PlistNode icc = node.entry(kICCKey); icc.kind() == PlistKind::Data) {
    space = icc.read([](const PlistValue& profile) { return ColorSpace::fromICCProfileData(*profile.asData()); });
  }
  if (!space || node.entry(kModelKey).integer() != static_cast<std::int64_t>(space->model()))
    return nullptr;
  return space;
}

PlistDictionary colorToPlist(const Color& color)
{
  PlistArray components;
  for (double c : color.components())
    components.emplace_back(c);
  return {{kColorSpaceEntryKey, colorSpaceToPlist(*color.colorSpace())}, {kColorComponentsKey, std::move(components)}};
}

std::optional<Color> colorFromPlist(const PlistDictionary& dict)
{
  ColorSpacePtr space = colorSpaceFromPlist(dict.dictionary(kColorSpaceEntryKey));
  std::optional<std::vector<double>> components = finiteReals(dict.array(kColorComponentsKey), Color::kMaxComponents);
  if (!space || !components)
    return std::nullopt;
  return Color::fromComponents(space, *components);
}

std::optional<Color> colorFromPlist(const PlistNode& node)
{
  // The components are checked first: they cost nothing next to a space's profile.
  const PlistNode stored = node.entry(kColorComponentsKey);
  if (!stored.isArray() || stored.count() > Color::kMaxComponents)
    return std::nullopt;
  std::array<double, Color::kMaxComponents> components{};
  for (std::size_t i = 0; i < stored.count(); ++i) {
    const std::optional<double> component = stored.element(i).real();
    if (!component || !std::isfinite(*component))
      return std::nullopt;
    components[i] = *component;
  }
  ColorSpacePtr space = colorSpaceFromPlist(node.entry(kColorSpaceEntryKey));
  if (!space)
    return std::nullopt;
  return Color::fromComponents(space, std::span<const double>(components.data(), stored.count()));
}

std::optional<PlistData> encodeColorArchive(const Color& color, std::string_view kind)
{
  const ColorSpace& space = *color.colorSpace();
  const std::string_view spaceName = kindName(space.kind());
  if (space.kind() == ColorSpace::Kind::ICCBased || spaceName.empty())
    return std::nullopt;
  using Ref = CompactPlistEncoder::Ref;
  CompactPlistEncoder out;
  std::array<Ref, 4> keys{};
  std::array<Ref, 4> values{};
  keys[0] = out.string(kArchiveKindKey);
  values[0] = out.string(kind);
  keys[1] = out.string(kArchiveVersionKey);
  values[1] = out.integer(kArchiveFormatVersion);
  keys[2] = out.string(kColorComponentsKey);
  std::array<Ref, Color::kMaxComponents> components{};
  const std::size_t count = color.numberOfComponents();
  for (std::size_t i = 0; i < count; ++i)
    components[i] = out.real(color.components()[i]);
  values[2] = out.array(std::span(components).first(count));
  keys[3] = out.string(kColorSpaceEntryKey);
  std::array<Ref, 2> spaceKeys{};
  std::array<Ref, 2> spaceValues{};
  spaceKeys[0] = out.string(kKindKey);
  spaceValues[0] = out.string(spaceName);
  spaceKeys[1] = out.string(kModelKey);
  spaceValues[1] = out.integer(static_cast<std::int64_t>(space.model()));
  values[3] = out.dictionary(spaceKeys, spaceValues);
  return out.finish(out.dictionary(keys, values));
}

}  // namespace platform
