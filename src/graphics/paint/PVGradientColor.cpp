#include "graphics/paint/PVGradientColor.h"

#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/KeyedArchiving.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using platform::Color;
using platform::ColorSpacePtr;
using platform::PlistDictionary;

namespace {

constexpr char kIsNonColorwayKey[] = "k106";     // boolean: the stop keeps its colour in every colorway
constexpr char kTValueKey[] = "k107";            // real: where the stop sits, 0 to 1
constexpr char kEqualMixFractionKey[] = "k108";  // real: where between this stop and the next the mix is even
constexpr char kTableIndexKey[] = "k109";        // integer: the colour's index in the colour table
constexpr char kPlainColorKey[] = "k110";        // data: the archived plain colour, when it is in no table

// The colour a table colour stands for when the table cannot give it:
// without a table the stop keeps a colour of its own, in no table.
PVColorValue colorwayValueIn(PVColorwayManager* table, const Color& color)
{
  std::shared_ptr<PVColor> entry = table ? table->pvColorForNSColor(color) : PVColor::create(color, nullptr);
  return PVColorValue(*entry);
}

// Makers that tools call colour in the settings hub's current table.
PVColorwayManager* currentColorTable()
{
  return PVSettingsHub::shared().currentColorwayManager().get();
}

// Opaque black in the colour model of `space` (generic RGB without one):
// no ink but black in CMYK, zero in grey and RGB.
Color opaqueBlack(const ColorSpacePtr& documentSpace)
{
  const ColorSpacePtr space = documentSpace ? documentSpace : platform::ColorSpace::genericRGB();
  std::vector<double> values(static_cast<std::size_t>(space->numberOfColorComponents()) + 1, 0.0);
  if (space->model() == platform::ColorSpaceModel::CMYK && values.size() == 5)
    values[3] = 1;
  values.back() = 1;
  return Color::fromComponents(space, values).value_or(Color::black());
}

}  // namespace

PVGradientColor::PVGradientColor(const Color& color, double tValue, double equalMixFraction, bool isNonColorway)
    : PVGradientColor(color, tValue, equalMixFraction, isNonColorway, currentColorTable())
{
}

PVGradientColor::PVGradientColor(const Color& color, double tValue, double equalMixFraction, bool isNonColorway,
                                 PVColorwayManager* table)
    : isNonColorway_(isNonColorway), color_(isNonColorway ? PVColorValue(color) : colorwayValueIn(table, color))
{
  setTValue(tValue);
  setEqualMixFraction(equalMixFraction);
  color_.incrementRef();
}

PVGradientColor::PVGradientColor(PVColor& color, double tValue, double equalMixFraction) : color_(color)
{
  setTValue(tValue);
  setEqualMixFraction(equalMixFraction);
  color_.incrementRef();
}

PVGradientColor::PVGradientColor(CopyKey, const PVGradientColor& stop)
    : tValue_(stop.tValue_),
      interpolationExponent_(stop.interpolationExponent_),
      equalMixFraction_(stop.equalMixFraction_),
      isNonColorway_(true),
      color_(stop.color_.isColorway() ? PVColorValue(stop.nsColor()) : stop.color_)
{
  color_.incrementRef();
}

std::shared_ptr<PVGradientColor> PVGradientColor::nonColorwayCopyOf(const PVGradientColor& stop)
{
  return std::make_shared<PVGradientColor>(CopyKey{}, stop);
}

PVGradientColor::~PVGradientColor()
{
  if (!resourcesReleased_)
    color_.decrementRef();
}

void PVGradientColor::getComponents(std::span<double> out) const
{
  const auto values = nsColor().components();
  std::copy_n(values.begin(), std::min(values.size(), out.size()), out.begin());
}

void PVGradientColor::setTValue(double t)
{
  tValue_ = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
}

void PVGradientColor::setEqualMixFraction(double fraction)
{
  equalMixFraction_ = std::isnan(fraction) ? 0.5 : std::clamp(fraction, kMinEqualMixFraction, kMaxEqualMixFraction);
  interpolationExponent_ = interpolationExponentForFraction(equalMixFraction_);
}

namespace {

GradientComponents gradientComponentsOf(const Color& color)
{
  GradientComponents values{};
  const auto source = color.components();
  std::copy_n(source.begin(), std::min(source.size(), values.size()), values.begin());
  return values;
}

}  // namespace

GradientComponents PVGradientColor::componentsIn(const ColorSpacePtr& space) const
{
  const Color& color = nsColor();
  // Most stops are in their fill's space already: no converted copy.
  if (!space || color.colorSpace() == space)
    return gradientComponentsOf(color);
  const std::optional<Color> converted = color.colorUsingColorSpace(space);
  if (!converted) {
    GradientComponents values{};
    values[static_cast<std::size_t>(space->numberOfColorComponents())] = color.alphaComponent();
    return values;
  }
  return gradientComponentsOf(*converted);
}

void PVGradientColor::convertToNonColorway()
{
  if (isNonColorway_)
    return;
  PVColorValue old = color_;
  color_ = PVColorValue(old.nsColor());
  isNonColorway_ = true;
  if (!resourcesReleased_)
    old.decrementRef();
}

void PVGradientColor::convertToColorwayWithColorwayManager(PVColorwayManager& table)
{
  if (!isNonColorway_)
    return;
  color_ = colorwayValueIn(&table, color_.nsColor());
  isNonColorway_ = false;
  if (!resourcesReleased_)
    color_.incrementRef();
}

void PVGradientColor::releaseResources()
{
  if (resourcesReleased_)
    return;
  resourcesReleased_ = true;
  color_.decrementRef();
}

void PVGradientColor::reacquireResources()
{
  if (!resourcesReleased_)
    return;
  resourcesReleased_ = false;
  color_.incrementRef();
}

PVColorwayManager* PVGradientColor::colorTable() const
{
  std::shared_ptr<PVColor> entry = color_.pvColor();
  return entry && entry->owner() ? entry->owner() : currentColorTable();
}

void PVGradientColor::setColor(const Color& color)
{
  if (isNonColorway_) {
    color_ = PVColorValue(color);
    return;
  }
  if (color == nsColor())
    return;
  PVColorValue old = color_;
  color_ = colorwayValueIn(colorTable(), color);
  if (resourcesReleased_)
    return;
  color_.incrementRef();
  old.decrementRef();
}

// --- Property list -------------------------------------------------------------

PlistDictionary PVGradientColor::propertyListRepresentation() const
{
  PlistDictionary dict{
      {kTValueKey, tValue_},
      {kEqualMixFractionKey, equalMixFraction_},
      {kIsNonColorwayKey, isNonColorway_},
  };
  if (isNonColorway_) {
    dict.emplace(kPlainColorKey, archiveColor(nsColor()));
  } else {
    std::shared_ptr<PVColor> entry = color_.pvColor();
    dict.emplace(kTableIndexKey, entry ? entry->indexForPVColor() : PVColorwayManager::kNotFound);
  }
  return dict;
}

std::shared_ptr<PVGradientColor> PVGradientColor::loadFromPropertyListRepresentation(const PlistDictionary& dict,
                                                                                     PVContextInfo& context)
{
  const double t = dict.number(kTValueKey).value_or(0);
  const double fraction = dict.number(kEqualMixFractionKey).value_or(0);
  const bool isNonColorway = dict.boolean(kIsNonColorwayKey).value_or(false);

  if (isNonColorway) {
    const platform::PlistData* data = dict.data(kPlainColorKey);
    std::optional<Color> color = data ? context.colorArchives.unarchive(*data) : std::nullopt;
    if (!color)
      context.reportProblem("A gradient colour could not be read; it was replaced by black.");
    return std::make_shared<PVGradientColor>(color ? *color : opaqueBlack(context.documentColorSpace), t, fraction,
                                             true);
  }
  // A stored index names one table colour; binding to it (not to the first
  // colour of equal value) keeps stops apart that only look alike now.
  const std::optional<std::int64_t> index = dict.integer(kTableIndexKey);
  PVColorwayManager* table = context.colorTable.get();
  std::shared_ptr<PVColor> entry = table && index ? table->pvColorForIndex(*index) : nullptr;
  if (entry)
    return std::make_shared<PVGradientColor>(*entry, t, fraction);
  context.reportProblem("A gradient colour refers to colour " + std::to_string(index.value_or(-1)) +
                             ", which the colour table does not have; it was replaced by black.");
  return std::make_shared<PVGradientColor>(opaqueBlack(context.documentColorSpace), t, fraction, false, table);
}
