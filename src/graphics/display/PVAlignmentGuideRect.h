#pragma once
// Three points of a graphic's box that alignment guides snap to: graphics
// write them into the guides' table, and the tools that move a selection
// keep one for it.

#include "platform/values/Geometry.h"

struct PVAlignmentGuideRect {
  platform::Point lowerLeft;
  platform::Point center;
  platform::Point upperRight;
};
