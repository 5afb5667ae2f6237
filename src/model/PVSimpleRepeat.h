#pragma once
// The repeat settings of a design: a repeat cell of a width and height with
// a drop or slide, a layout type and an ordering. The repeat-settings panel
// edits them in place; the design stores them in the document file, each
// dictionary naming its class so the reader can choose it.

#include "model/PVRepeatObject.h"

#include "graphics/services/PVContextInfo.h"

#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <memory>
#include <string_view>

class PVSimpleRepeat : public PVRepeatObject {
public:
  static constexpr char kClassName[] = "PVSimpleRepeat";
  static constexpr double kDefaultCellSide = 360;

  // A 360 by 360 point cell in repeat mode 1.
  PVSimpleRepeat();

  std::uint64_t repeatType() const { return repeatType_; }
  void setRepeatType(std::uint64_t type) { repeatType_ = type; }
  std::uint64_t ordering() const { return ordering_; }
  void setOrdering(std::uint64_t ordering) { ordering_ = ordering; }
  double width() const { return width_; }
  void setWidth(double width) { width_ = width; }
  double height() const { return height_; }
  void setHeight(double height) { height_ = height; }
  double dropSlide() const { return dropSlide_; }
  void setDropSlide(double amount) { dropSlide_ = amount; }
  std::uint64_t dropSlideType() const { return dropSlideType_; }
  void setDropSlideType(std::uint64_t type) { dropSlideType_ = type; }

  // The class name, then the fields.
  platform::PlistDictionary propertyListRepresentation() const;
  // Settings read from a stored dictionary, starting from all zero: an
  // absent key, or one holding the wrong kind of value, reads as 0.
  static std::shared_ptr<PVSimpleRepeat> loadRepeatFromPropertyListRepresentation(
      const platform::PlistDictionary& dict);
  // The stored settings of whichever allowed class the dictionary names;
  // none, with the reason added to the context, for an unknown name.
  static std::shared_ptr<PVSimpleRepeat> loadStoredRepeat(const platform::PlistValue& entry,
                                                          PVContextInfo& context);

private:
  struct ZeroTag {};
  explicit PVSimpleRepeat(ZeroTag) {}

  double width_ = 0;
  double height_ = 0;
  double dropSlide_ = 0;
  std::uint64_t dropSlideType_ = 0;
  std::uint64_t repeatType_ = 0;
  std::uint64_t ordering_ = 0;
};
