#include "model/PVSimpleRepeat.h"

#include <cmath>

namespace {

constexpr char kRepeatClassKey[] = "k031";    // string: the class name of the repeat settings
constexpr char kInRepeatTypeKey[] = "k032";   // integer: the kind of repeat inside the tile
constexpr char kRepeatTypeKey[] = "k033";     // integer: the kind of repeat
constexpr char kOrderingKey[] = "k034";       // integer: the stacking order of the copies
constexpr char kWidthKey[] = "k035";          // real: the tile's width
constexpr char kHeightKey[] = "k036";         // real: the tile's height
constexpr char kDropSlideKey[] = "k037";      // real: the drop or slide length
constexpr char kDropSlideTypeKey[] = "k038";  // integer: whether rows drop or slide

std::uint64_t storedUnsigned(const platform::PlistDictionary& dict, std::string_view key)
{
  return static_cast<std::uint64_t>(dict.integer(key).value_or(0));
}

double storedLength(const platform::PlistDictionary& dict, std::string_view key)
{
  const double value = dict.number(key).value_or(0);
  return std::isfinite(value) ? value : 0;
}

}  // namespace

PVSimpleRepeat::PVSimpleRepeat() : width_(kDefaultCellSide), height_(kDefaultCellSide)
{
  inRepeatType_ = 1;
}

platform::PlistDictionary PVSimpleRepeat::propertyListRepresentation() const
{
  platform::PlistDictionary dict;
  dict[kRepeatClassKey] = kClassName;
  dict[kInRepeatTypeKey] = inRepeatType_;
  dict[kRepeatTypeKey] = repeatType_;
  dict[kOrderingKey] = ordering_;
  dict[kWidthKey] = width_;
  dict[kHeightKey] = height_;
  dict[kDropSlideKey] = dropSlide_;
  dict[kDropSlideTypeKey] = dropSlideType_;
  return dict;
}

std::shared_ptr<PVSimpleRepeat> PVSimpleRepeat::loadRepeatFromPropertyListRepresentation(
    const platform::PlistDictionary& dict)
{
  std::shared_ptr<PVSimpleRepeat> repeat(new PVSimpleRepeat(ZeroTag{}));
  repeat->inRepeatType_ = dict.integer(kInRepeatTypeKey).value_or(0);
  repeat->repeatType_ = storedUnsigned(dict, kRepeatTypeKey);
  repeat->ordering_ = storedUnsigned(dict, kOrderingKey);
  repeat->width_ = storedLength(dict, kWidthKey);
  repeat->height_ = storedLength(dict, kHeightKey);
  repeat->dropSlide_ = storedLength(dict, kDropSlideKey);
  repeat->dropSlideType_ = storedUnsigned(dict, kDropSlideTypeKey);
  return repeat;
}

std::shared_ptr<PVSimpleRepeat> PVSimpleRepeat::loadStoredRepeat(const platform::PlistValue& entry,
                                                                 PVContextInfo& context)
{
  const platform::PlistDictionary* dict = entry.asDictionary();
  if (!dict) {
    context.reportProblem("Stored repeat settings are not a dictionary and were skipped.");
    return nullptr;
  }
  // The name comes from the file: only our own classes of repeat settings.
  const std::string* className = dict->string(kRepeatClassKey);
  if (!className || *className != kClassName) {
    context.reportProblem("Repeat settings of the unknown kind \"" + (className ? *className : std::string()) +
                          "\" were skipped.");
    return nullptr;
  }
  return loadRepeatFromPropertyListRepresentation(*dict);
}
