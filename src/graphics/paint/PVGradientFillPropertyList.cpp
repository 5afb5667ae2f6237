// The stored form of gradient fills: kind, end points, transform, stops and
// whether the colours follow the colorways.
#include "graphics/paint/PVGradientFill.h"

#include "geometry/KeyedArchiving.h"

using platform::AffineTransform;

namespace {

constexpr char kGradientTypeKey[] = "k100";   // integer: linear or radial
constexpr char kStartPointKey[] = "k101";     // string: the stored start point
constexpr char kEndPointKey[] = "k102";       // string: the stored end point
constexpr char kXformKey[] = "k103";          // data: the archived transform
constexpr char kStopsKey[] = "k104";          // array: the stops' dictionaries
constexpr char kIsNonColorwayKey[] = "k105";  // boolean: the fill keeps its colours in every colorway

}  // namespace

platform::PlistDictionary PVGradientFill::propertyListRepresentation() const
{
  platform::PlistArray stops;
  for (const std::shared_ptr<PVGradientColor>& stop : stopsForReading())
    stops.emplace_back(stop->propertyListRepresentation());
  return platform::PlistDictionary{
      {kIsNonColorwayKey, isNonColorway_},
      {kGradientTypeKey, static_cast<std::int64_t>(gradientType_)},
      {kStartPointKey, platform::stringFromPoint(startPoint_)},
      {kEndPointKey, platform::stringFromPoint(endPoint_)},
      {kXformKey, archiveTransform(xform_)},
      {kStopsKey, std::move(stops)},
  };
}

std::shared_ptr<PVGradientFill> PVGradientFill::loadFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  std::shared_ptr<PVGradientFill> fill(new PVGradientFill());
  fill->gradientType_ = static_cast<std::uint64_t>(dict.integer(kGradientTypeKey).value_or(0));
  if (const std::string* text = dict.string(kStartPointKey))
    fill->startPoint_ = platform::pointFromString(*text);
  if (const std::string* text = dict.string(kEndPointKey))
    fill->endPoint_ = platform::pointFromString(*text);
  const platform::PlistData* xform = dict.data(kXformKey);
  fill->xform_ = (xform ? unarchiveTransform(*xform) : std::nullopt).value_or(AffineTransform());

  if (const platform::PlistArray* stops = dict.array(kStopsKey)) {
    for (const platform::PlistValue& value : *stops) {
      if (const platform::PlistDictionary* stop = value.asDictionary())
        fill->gradientColors_.push_back(PVGradientColor::loadFromPropertyListRepresentation(*stop, context));
    }
  }
  // Evaluation and PostScript both walk the stops in order of t.
  fill->sortColorsByT();

  const bool hasStops = !fill->gradientColors_.empty();
  fill->setColorSpace(context.documentColorSpace     ? context.documentColorSpace
                      : hasStops                     ? fill->gradientColors_.front()->nsColor().colorSpace()
                                                     : nullptr);
  fill->isNonColorway_ =
      dict.boolean(kIsNonColorwayKey).value_or(hasStops && fill->gradientColors_.front()->isNonColorway());
  fill->commonFinishInit();
  return fill;
}
