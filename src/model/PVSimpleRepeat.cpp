#include "model/PVSimpleRepeat.h"

#include <cmath>

namespace {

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
  dict["k031"] = kClassName;
  dict["k032"] = inRepeatType_;
  dict["k033"] = repeatType_;
  dict["k034"] = ordering_;
  dict["k035"] = width_;
  dict["k036"] = height_;
  dict["k037"] = dropSlide_;
  dict["k038"] = dropSlideType_;
  return dict;
}

std::shared_ptr<PVSimpleRepeat> PVSimpleRepeat::loadRepeatFromPropertyListRepresentation(
    const platform::PlistDictionary& dict)
{
  std::shared_ptr<PVSimpleRepeat> repeat(new PVSimpleRepeat(ZeroTag{}));
  repeat->inRepeatType_ = dict.integer("k032").value_or(0);
  repeat->repeatType_ = storedUnsigned(dict, "k033");
  repeat->ordering_ = storedUnsigned(dict, "k034");
  repeat->width_ = storedLength(dict, "k035");
  repeat->height_ = storedLength(dict, "k036");
  repeat->dropSlide_ = storedLength(dict, "k037");
  repeat->dropSlideType_ = storedUnsigned(dict, "k038");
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
  const std::string* className = dict->string("k031");
  if (!className || *className != kClassName) {
    context.reportProblem("Repeat settings of the unknown kind \"" + (className ? *className : std::string()) +
                          "\" were skipped.");
    return nullptr;
  }
  return loadRepeatFromPropertyListRepresentation(*dict);
}
