/*
 * Turns a window's view state into a property-list dictionary and back, under fixed short keys.
 * Writing packs nine on/off switches and the repeat type into one integer and stores the other
 * values under keys of their own. Reading starts from a default-constructed state and replaces a
 * value once it has been checked or clamped. An absent key keeps its default silently, while one
 * that is present but unusable also adds a line to the problem report. Keys and bit positions are
 * the stored format, so changing one makes existing documents read differently.
 */
#include "model/PVViewState.h"

#include "geometry/KeyedArchiving.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char kOriginXKey[] = "k073";               // real: the scroll position, x
constexpr char kOriginYKey[] = "k074";               // real: the scroll position, y
constexpr char kMagnificationKey[] = "k075";         // real: the magnification
constexpr char kFlagsKey[] = "k076";                 // integer: the canvas switches, one bit each
constexpr char kGridSpacingKey[] = "k077";           // real: the grid's spacing
constexpr char kGridSnapSubdivisionsKey[] = "k078";  // integer: the grid's snap subdivisions
constexpr char kGridColorKey[] = "k079";             // data: the archived grid colour
constexpr char kColorwayKey[] = "k080";              // integer: the colorway shown
constexpr char kUnusedFirstKey[] = "k081";           // integer: always 0; kept for readers that expect it
constexpr char kUnusedSecondKey[] = "k082";          // integer: always 1; kept for readers that expect it
constexpr char kUnusedThirdKey[] = "k083";           // integer: always 2; kept for readers that expect it
constexpr char kUnusedFourthKey[] = "k084";          // integer: always 3; kept for readers that expect it
constexpr char kWindowFrameKey[] = "k118";           // string: the window's frame

constexpr int kRulersBit = 31;
constexpr int kPageBoundsBit = 30;
constexpr int kGuidelinesBit = 29;
constexpr int kGridUnderBit = 28;
constexpr int kSnapToGridBit = 24;
constexpr int kSnapToPointsBit = 23;
constexpr int kSnapToPathsBit = 22;
constexpr int kAlignmentGuidesBit = 21;
constexpr int kNotOnScreenBit = 19;
// The repeat type fills bits 15 to 18, directly below the not-on-screen bit at 19, so it cannot
// grow past four bits.
constexpr int kRepeatTypeShift = 15;

// The 1 is widened to 64 bits before the shift: bit 31 gives 2147483648, more than a signed 32-bit
// integer holds.
std::int64_t bit(bool on, int position) { return on ? std::int64_t(1) << position : 0; }
bool hasBit(std::int64_t flags, int position) { return (flags >> position) & 1; }

// Infinity would pass the comparison with 0, so it needs the finiteness test as well.
bool isUsableLength(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

std::int64_t PVViewState::flags() const
{
  // The mask comes before the shift: repeat type 5 adds 5 << 15 = 163840, while 17 is cut to 1,
  // since its fifth bit would otherwise land on bit 19 and mark the window as not on screen. That
  // switch is stored inverted, so a default state packs to 0.
  return bit(rulersShown, kRulersBit) | bit(pageBoundsShown, kPageBoundsBit) | bit(guidelinesShown, kGuidelinesBit) |
         bit(gridDrawnUnder, kGridUnderBit) | bit(snapToGrid, kSnapToGridBit) | bit(snapToPoints, kSnapToPointsBit) |
         bit(snapToPaths, kSnapToPathsBit) | bit(alignmentGuides, kAlignmentGuidesBit) |
         bit(!onScreen, kNotOnScreenBit) | ((repeatType & 0xF) << kRepeatTypeShift);
}

void PVViewState::setFlags(std::int64_t word)
{
  // Mirrors flags() bit for bit, and a switch added to one needs its line in the other. Bits
  // without a name here are dropped, so the next flags() writes them as 0.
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
  dict[kFlagsKey] = flags();
  dict[kMagnificationKey] = magnification;
  dict[kOriginXKey] = originX;
  dict[kOriginYKey] = originY;
  // Without a frame the key is left out, which reads back as no frame and no problem.
  if (windowFrame)
    dict[kWindowFrameKey] = *windowFrame;
  dict[kGridSpacingKey] = gridSpacing;
  dict[kGridSnapSubdivisionsKey] = gridSnapSubdivisions;
  dict[kGridColorKey] = archiveColor(gridColor);
  dict[kColorwayKey] = colorway;
  // Kept for readers that expect them; they carry nothing.
  dict[kUnusedFirstKey] = 0;
  dict[kUnusedSecondKey] = 1;
  dict[kUnusedThirdKey] = 2;
  dict[kUnusedFourthKey] = 3;
  return dict;
}

PVViewState PVViewState::fromPropertyList(const platform::PlistDictionary& dict, std::int64_t numColorways,
                                          platform::ProblemReport& problems)
{
  PVViewState state;
  auto damaged = [&](const char* what) {
    problems.report(std::string("The saved window state has a damaged ") + what + "; the default was used.");
  };
  // Separates a missing key from one whose value has the wrong type or range; the branches below
  // report just the second case.
  auto present = [&](const char* key) { return dict.value(key) != nullptr; };

  if (auto word = dict.integer(kFlagsKey))
    state.setFlags(*word);
  else if (present(kFlagsKey))
    damaged("set of switches");

  if (auto m = dict.number(kMagnificationKey); m && isUsableLength(*m))
    state.magnification = *m;
  else if (present(kMagnificationKey))
    damaged("magnification");

  auto x = dict.number(kOriginXKey);
  auto y = dict.number(kOriginYKey);
  // The two coordinates stand or fall together: if x is good and y is missing or not finite, both
  // keep their default, so the view never scrolls to half a position.
  if (x && std::isfinite(*x) && y && std::isfinite(*y)) {
    state.originX = *x;
    state.originY = *y;
  } else if (present(kOriginXKey) || present(kOriginYKey)) {
    damaged("scroll position");
  }

  if (const auto* frame = dict.string(kWindowFrameKey))
    state.windowFrame = *frame;
  else if (present(kWindowFrameKey))
    damaged("window frame");

  if (auto spacing = dict.number(kGridSpacingKey); spacing && isUsableLength(*spacing))
    state.gridSpacing = *spacing;
  else if (present(kGridSpacingKey))
    damaged("grid spacing");

  if (auto subdivisions = dict.integer(kGridSnapSubdivisionsKey); subdivisions && *subdivisions >= 1)
    state.gridSnapSubdivisions = *subdivisions;
  else if (present(kGridSnapSubdivisionsKey))
    damaged("grid subdivision");

  const auto* colorData = dict.data(kGridColorKey);
  if (auto color = colorData ? unarchiveColor(*colorData) : std::nullopt)
    state.gridColor = *color;
  else if (present(kGridColorKey))
    damaged("grid colour");

  if (auto colorway = dict.integer(kColorwayKey)) {
    // The inner max keeps the upper bound at 0 when there are no colorways, because std::clamp
    // needs a range that is not reversed. With three colorways a stored 5 becomes 2 and is
    // reported.
    auto clamped = std::clamp<std::int64_t>(*colorway, 0, std::max<std::int64_t>(numColorways - 1, 0));
    if (clamped != *colorway)
      damaged("colorway");
    state.colorway = clamped;
  } else if (present(kColorwayKey)) {
    damaged("colorway");
  }
  return state;
}
