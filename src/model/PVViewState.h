#pragma once
// What a document file keeps of its window (its view-state dictionary): the
// canvas switches, scroll position and magnification, the grid and the
// colorway shown. The window controller fills one at every save and applies
// the one read when the window is set up; a document without a window
// writes back the one it read, or these defaults.

#include "platform/color/Color.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/ProblemReport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PVViewState {
  bool rulersShown = false;
  bool pageBoundsShown = false;
  bool guidelinesShown = false;
  bool gridDrawnUnder = false;
  bool snapToGrid = false;
  bool snapToPoints = false;
  bool snapToPaths = false;
  bool alignmentGuides = false;
  bool onScreen = true;
  std::int64_t repeatType = 0;  // low four bits kept
  double magnification = 1;
  double originX = 0;
  double originY = 0;
  std::optional<std::string> windowFrame;
  double gridSpacing = 72;
  std::int64_t gridSnapSubdivisions = 1;
  platform::Color gridColor = platform::Color::calibratedWhite(0.5);
  std::int64_t colorway = 0;

  // The stored word of canvas switches.
  std::int64_t flags() const;
  void setFlags(std::int64_t flags);

  platform::PlistDictionary propertyListRepresentation() const;
  // Every value is checked: a damaged one keeps its default and is described
  // in `problems`, at the current place. The magnification must be finite and positive, the
  // spacing too, subdivisions at least 1, and the colorway is clamped to
  // 0 ... numColorways - 1.
  static PVViewState fromPropertyList(const platform::PlistDictionary& dict, std::int64_t numColorways,
                                      platform::ProblemReport& problems);
};
