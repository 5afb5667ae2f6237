#include "model/PVViewState.h"

#include "geometry/KeyedArchiving.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRulersBit = 31;
constexpr int kPageBoundsBit = 30;
constexpr int kGuidelinesBit = 29;
constexpr int kGridUnderBit = 28;
constexpr int kSnapToGridBit = 24;
constexpr int kSnapToPointsBit = 23;
constexpr int kSnapToPathsBit = 22;
constexpr int kAlignmentGuidesBit = 21;
constexpr int kNotOnScreenBit = 19;
constexpr int kRepeatTypeShift = 15;

std::int64_t bit(bool on, int position) { return on ? std::int64_t(1) << position : 0; }
bool hasBit(std::int64_t flags, int position) { return (flags >> position) & 1; }

bool isUsableLength(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

std::int64_t PVViewState::flags() const
{
  return bit(rulersShown, kRulersBit) | bit(pageBoundsShown, kPageBoundsBit) | bit(guidelinesShown, kGuidelinesBit) |
         bit(gridDrawnUnder, kGridUnderBit) | bit(snapToGrid, kSnapToGridBit) | bit(snapToPoints, kSnapToPointsBit) |
         bit(snapToPaths, kSnapToPathsBit) | bit(alignmentGuides, kAlignmentGuidesBit) |
         bit(!onScreen, kNotOnScreenBit) | ((repeatType & 0xF) << kRepeatTypeShift);
}

void PVViewState::setFlags(std::int64_t word)
{
  rulersShown = hasBit(word, kRulersBit);
  pageBoundsShown = hasBit(word, kPageBoundsBit);
  guidelinesShown = hasBit(word, kGuidelinesBit);
  gridDrawnUnder = hasBit(word, kGridUnderBit);
  snapToGrid = hasBit(word, kSnapToGridBit);
  snapToPoints = hasBit(word, kSnapToPointsBit);
  snapToPaths = hasBit(word, kSnapToPathsBit);
  alignmentGuides = hasBit(word, kAlignmentGuidesBit);
  onScreen = !hasBit(word, kNotOnScreenBit);
  repeatType = (word >> kRepeatTypeShift) & 0xF;
}

platform::PlistDictionary PVViewState::propertyListRepresentation() const
{
  platform::PlistDictionary dict;
  dict["k076"] = flags();
  dict["k075"] = magnification;
  dict["k073"] = originX;
  dict["k074"] = originY;
  if (windowFrame)
    dict["k118"] = *windowFrame;
  dict["k077"] = gridSpacing;
  dict["k078"] = gridSnapSubdivisions;
  dict["k079"] = archiveColor(gridColor);
  dict["k080"] = colorway;
  // Kept for readers that expect them; they carry nothing.
  dict["k081"] = 0;
  dict["k082"] = 1;
  dict["k083"] = 2;
  dict["k084"] = 3;
  return dict;
}

PVViewState PVViewState::fromPropertyList(const platform::PlistDictionary& dict, std::int64_t numColorways,
                                          std::vector<std::string>& problems)
{
  PVViewState state;
  auto damaged = [&](const char* what) {
    problems.push_back(std::string("The saved window state has a damaged ") + what + "; the default was used.");
  };
  auto present = [&](const char* key) { return dict.value(key) != nullptr; };

  if (auto word = dict.integer("k076"))
    state.setFlags(*word);
  else if (present("k076"))
    damaged("set of switches");

  if (auto m = dict.number("k075"); m && isUsableLength(*m))
    state.magnification = *m;
  else if (present("k075"))
    damaged("magnification");

  auto x = dict.number("k073");
  auto y = dict.number("k074");
  if (x && std::isfinite(*x) && y && std::isfinite(*y)) {
    state.originX = *x;
    state.originY = *y;
  } else if (present("k073") || present("k074")) {
    damaged("scroll position");
  }

  if (const auto* frame = dict.string("k118"))
    state.windowFrame = *frame;
  else if (present("k118"))
    damaged("window frame");

  if (auto spacing = dict.number("k077"); spacing && isUsableLength(*spacing))
    state.gridSpacing = *spacing;
  else if (present("k077"))
    damaged("grid spacing");

  if (auto subdivisions = dict.integer("k078"); subdivisions && *subdivisions >= 1)
    state.gridSnapSubdivisions = *subdivisions;
  else if (present("k078"))
    damaged("grid subdivision");

  const auto* colorData = dict.data("k079");
  if (auto color = colorData ? unarchiveColor(*colorData) : std::nullopt)
    state.gridColor = *color;
  else if (present("k079"))
    damaged("grid colour");

  if (auto colorway = dict.integer("k080")) {
    auto clamped = std::clamp<std::int64_t>(*colorway, 0, std::max<std::int64_t>(numColorways - 1, 0));
    if (clamped != *colorway)
      damaged("colorway");
    state.colorway = clamped;
  } else if (present("k080")) {
    damaged("colorway");
  }
  return state;
}
