/*
 * Turns colours and colour spaces into property-list dictionaries and back. A space is stored as
 * its model number and the name of its kind, plus the profile bytes when it is ICC-based; a colour
 * is that dictionary plus its components, alpha last. Reading exists twice, for a PlistDictionary
 * and for a PlistNode, with the same checks on kind and model, so a change to the format has to
 * reach both. Unknown or mismatched data gives nothing, not a substitute colour.
 */
#include "platform/color/ColorArchive.h"

#include <array>
#include <cmath>
#include <cstdint>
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
  // The result points into the constant table, so it stays valid for the whole run.
  for (const SpaceKindName& entry : kSpaceKinds) {
    if (entry.name == name)
      return &entry;
  }
  return nullptr;
}

}  // namespace

PlistDictionary colorSpaceToPlist(const ColorSpace& space)
{
  // Unlike the kind, the model is stored as its enum number, so renumbering ColorSpaceModel would
  // make stored spaces fail the check on loading.
  PlistDictionary dict{{kModelKey, static_cast<std::int64_t>(space.model())}};
  // A kind missing from the table is written without a name, and reading then refuses the space,
  // so a new kind needs an entry there.
  for (const SpaceKindName& entry : kSpaceKinds) {
    if (entry.kind == space.kind())
      dict[kKindKey] = std::string(entry.name);
  }
  if (space.kind() == ColorSpace::Kind::ICCBased)
    dict[kICCKey] = PlistData(space.iccProfileData());
  return dict;
}

ColorSpacePtr colorSpaceFromPlist(const PlistDictionary* dict)
{
  // A null `dict` is accepted, so a failed lookup can be passed straight in. Past the next check a
  // name exists, and therefore `dict` does too.
  const std::string* name = dict ? dict->string(kKindKey) : nullptr;
  if (!name)
    return nullptr;
  const SpaceKindName* kind = spaceKindNamed(*name);
  ColorSpacePtr space;
  // An unknown name, or an ICC-based kind without profile data, leaves `space` null for the check
  // below to catch.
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
    // The kind test above is what allows asData() to be dereferenced here.
    space = icc.read([](const PlistValue& profile) { return ColorSpace::fromICCProfileData(*profile.asData()); });
  }
  if (!space || node.entry(kModelKey).integer() != static_cast<std::int64_t>(space->model()))
    return nullptr;
  return space;
}

PlistDictionary colorToPlist(const Color& color)
{
  PlistArray components;
  // components() includes alpha, so a grey colour writes two numbers and an RGB colour four.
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
  // The count is matched to the space only here: three numbers with an RGB space give nothing, as
  // alpha is missing.
  return Color::fromComponents(space, *components);
}

std::optional<Color> colorFromPlist(const PlistNode& node)
{
  // The components are checked first: they cost nothing next to a space's profile.
  const PlistNode stored = node.entry(kColorComponentsKey);
  // Also bounds the loop below, which fills a fixed array of kMaxComponents values.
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
  // Passes just the values read; the whole array, padded with zeros, would fail the count check
  // for most spaces.
  return Color::fromComponents(space, std::span<const double>(components.data(), stored.count()));
}

}  // namespace platform
