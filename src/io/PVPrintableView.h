#pragma once
// What the print operation asks of the view it prints: how many pages,
// which drawing rectangle each page shows, at which scale on paper, and the
// drawing of a rectangle into the page being made.

#include "platform/runtime/Result.h"
#include "platform/values/Geometry.h"

namespace platform {
class GraphicsContext;
}

// Pages count from 1.
struct PVPageRange {
  int first = 1;
  int last = 1;
  int count() const { return last - first + 1; }
};

class PVPrintableView {
public:
  virtual ~PVPrintableView() = default;
  // The pages, or why there are none to print.
  virtual platform::Result<PVPageRange> knowsPageRange() = 0;
  // In drawing coordinates.
  virtual platform::Rect rectForPage(int page) const = 0;
  // Paper points per drawing point.
  virtual double printScale() const = 0;
  // The context's current transform maps drawing coordinates to the paper.
  virtual void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) = 0;
};
