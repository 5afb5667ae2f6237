#include "platform/color/ColorArchive.h"

#include <cstdint>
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

}  // namespace

PlistDictionary colorSpaceToPlist(const ColorSpace& space)
{
  PlistDictionary dict{{kModelKey, static_cast<std::int64_t>(space.model())}};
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
  const std::string* name = dict ? dict->string(kKindKey) : nullptr;
  if (!name)
    return nullptr;
  ColorSpacePtr space;
  for (const SpaceKindName& entry : kSpaceKinds) {
    if (entry.name != *name)
      continue;
    if (entry.kind != ColorSpace::Kind::ICCBased)
      space = ColorSpace::withKind(entry.kind);
    else if (const PlistData* icc = dict->data(kICCKey))
      space = ColorSpace::fromICCProfileData(*icc);
  }
  // The stored model guards against a profile that no longer means what it did.
  if (!space || dict->integer(kModelKey) != static_cast<std::int64_t>(space->model()))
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

}  // namespace platform
