// The stored form of path graphics: reading a graphic back from its
// property list and writing it, with its paths, special fill, dash pattern
// and arrowheads.
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/paint/PVFillBase.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/KeyedArchiving.h"

#include <algorithm>
#include <string>

using platform::BezierPath;

namespace {

constexpr char kSpecialFillClassKey[] = "k098";  // string: the class name of the special fill
constexpr char kSpecialFillKey[] = "k099";       // dictionary: the special fill itself
constexpr char kStartArrowKey[] = "k111";        // string: the arrowhead at the path's start
constexpr char kEndArrowKey[] = "k112";          // string: the arrowhead at the path's end
constexpr char kLineDashKey[] = "k113";          // string: the name of the dash pattern

std::optional<std::string> stringValue(const platform::PlistDictionary& dict, const char* key)
{
  const std::string* text = dict.string(key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

std::shared_ptr<PVGraphic> PVPathGraphic::loadGraphicFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  auto graphic = createForReading<PVPathGraphic>(context);
  graphic->readFromPropertyList(dict, context);
  return graphic;
}

void PVPathGraphic::readFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  loadBaseGraphicFromPropertyListRepresentation(dict, context);

  if (const std::string* fillClass = dict.string(kSpecialFillClassKey)) {
    const platform::PlistDictionary* fillDict = dict.dictionary(kSpecialFillKey);
    specialFill_ = PVSpecialFill::loadFromPropertyListRepresentation(
        *fillClass, fillDict ? *fillDict : platform::PlistDictionary{}, context);
    if (!specialFill_)
      context.reportProblem("The fill \"" + *fillClass + "\" of a path could not be read and was left out.");
  }

  if (std::optional<std::string> dashName = stringValue(dict, kLineDashKey)) {
    // Registering makes dashes of other documents available here; a name
    // that cannot be a pattern is dropped and the line stays solid.
    if (PVLineDashManager* dashes = PVSettingsHub::shared().lineDashManager()) {
      const std::string known = dashes->addLineDashWithName(*dashName);
      if (!known.empty())
        putStyleName(kLineDash, known);
      else if (!dashName->empty())
        context.reportProblem("The dash pattern \"" + *dashName + "\" of a path could not be read; the line is solid.");
    } else {
      putStyleName(kLineDash, std::move(dashName));
    }
  }
  putStyleName(kStartArrow, stringValue(dict, kStartArrowKey));
  putStyleName(kEndArrow, stringValue(dict, kEndArrowKey));

  // A text group's members are stored without outlines; any graphic that
  // stored its paths gets them back, whatever its flags say.
  if (const platform::PlistArray* paths = dict.array(kPathsKey)) {
    const std::int64_t stored = std::max<std::int64_t>(dict.integer(kPathCountKey).value_or(0), 0);
    const std::int64_t present = static_cast<std::int64_t>(paths->size());
    if (stored > present)
      context.reportProblem("A path graphic names " + std::to_string(stored) + " paths but holds " +
                            std::to_string(present) + "; the missing ones were left out.");
    const std::int64_t count = std::min(stored, present);
    pathArray_.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
      const platform::PlistData* data = (*paths)[static_cast<std::size_t>(i)].asData();
      platform::Result<BezierPath> path =
          data ? readPathArchive(*data) : platform::Failure{"the stored value is no data"};
      if (path)
        pathArray_.push_back(std::move(*path));
      else
        context.reportProblem("A path of a path graphic could not be read (" + path.error() +
                              ") and was left out.");
    }
  }
  flags_.put(flagStruct::kHasEditableSpline, true);
  makeFlagsAgreeWithContent();
  resetBounds();
}

platform::PlistDictionary PVPathGraphic::propertyListRepresentation(PVContextInfo& context) const
{
  platform::PlistDictionary dict = PVGraphic::propertyListRepresentation(context);
  if (!ownerIsTextGroup()) {
    platform::PlistArray paths;
    for (const BezierPath& path : pathArray_)
      paths.emplace_back(archivePath(path));
    dict[kPathCountKey] = static_cast<std::int64_t>(pathArray_.size());
    dict[kPathsKey] = std::move(paths);
  }
  if (const auto* gradient = dynamic_cast<const PVGradientFill*>(specialFill_.get())) {
    dict[kSpecialFillClassKey] = std::string(PVGradientFill::kClassName);
    dict[kSpecialFillKey] = gradient->propertyListRepresentation();
  }
  if (styleName(kLineDash))
    dict[kLineDashKey] = *styleName(kLineDash);
  if (styleName(kStartArrow)) {
    dict[kStartArrowKey] = *styleName(kStartArrow);
    context.arrowNamesSet.insert(*styleName(kStartArrow));
  }
  if (styleName(kEndArrow)) {
    dict[kEndArrowKey] = *styleName(kEndArrow);
    context.arrowNamesSet.insert(*styleName(kEndArrow));
  }
  return dict;
}
