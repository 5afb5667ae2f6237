#pragma once
// How a document prints: the paper, its orientation and printable area, the
// print scale and centring. A document file keeps the orientation and the
// paper size only; the rest comes from page layout and the print dialog.

#include "platform/values/Geometry.h"

#include <cstdint>
#include <optional>

struct PVPrintInfo {
  // The margin of the printable area when no printer told us better.
  static constexpr double kDefaultMargin = 18;

  std::int64_t orientation = 0;  // 0 portrait, 1 landscape
  double paperWidth = 612;       // US Letter, in points
  double paperHeight = 792;
  // The printable area of the paper, in paper coordinates; none until page
  // layout or the printer gives one.
  std::optional<platform::Rect> imageableBounds;
  // 1 prints at 100 %.
  double scalingFactor = 1;
  bool horizontallyCentered = false;
  bool verticallyCentered = false;

  platform::Size paperSize() const { return {paperWidth, paperHeight}; }
  // The printable area, else the paper less kDefaultMargin on each side.
  platform::Rect imageablePageBounds() const;
  // The scaling factor to divide by: a factor that is not a positive finite
  // number (a damaged file, a cleared field) prints at 100 %.
  double divisorScale() const;
  // Swaps the paper's sides when they disagree with the orientation;
  // answers whether it did.
  bool orientPaper();
};
