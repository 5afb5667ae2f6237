#pragma once
// The reading context that travels unchanged down the readers of a
// document, a paste or a drop: what a reader needs to know about the
// document it reads into, and where it notes what it had to repair so
// that the user sees one report at the end instead of an alert per object.

#include "platform/ColorSpace.h"

#include <string>
#include <vector>

struct PVContextInfo {
  // "DocumentColorSpace": the colour space of the document being read; none
  // when the reader does not know it (gradients then take their own).
  platform::ColorSpacePtr documentColorSpace;
  // Damaged or dangling values that were replaced while reading.
  std::vector<std::string> problems;
};
