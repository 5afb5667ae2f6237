#pragma once
// PDF pages drawn once into device pixels and kept, for the canvas: its
// tiles, drawn on several threads, each composite their part of one
// drawing of a placed page instead of each asking poppler for the whole
// page (poppler draws on one thread at a time, see PDFDocument), and a
// repair or a scroll within what was drawn draws nothing again.
//
// A drawing is placed on whole device pixels from the device pixel the
// page's top-left corner lies in; what it holds depends only on the page,
// the placement's scale, turn and fraction of a pixel, and the
// antialiasing, so drawings that differ only by whole pixels share it.
// Kept drawings are read only; the newest are kept up to a budget of
// memory for the process, and those of a document that went are dropped
// when the next drawing is made.

#include "platform/pdf/PDFDocument.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class KeptPDFPages {
public:
  // Where a page lies in device space: page space (points from the page's
  // top-left corner, y down) to device pixels, less the whole pixels of its
  // origin.
  struct Placement {
    int pageIndex = 0;
    double xx = 1, yx = 0, xy = 0, yy = 1;
    double phaseX = 0, phaseY = 0;
    bool antialias = true;
    bool operator==(const Placement&) const = default;
  };

  // Whole device pixels, measured from the pixel the page's origin lies in.
  struct Area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    bool contains(const Area& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
  };

  // Premultiplied 32-bit ARGB pixels (cairo's layout, 4 bytes a pixel, rows
  // packed) of `area`, transparent where the page draws nothing.
  struct Drawing {
    Area area;
    std::vector<std::uint8_t> pixels;
  };

  // A drawing of the page that covers `wanted`, drawn now when none is kept;
  // nothing when `wanted` is empty or too large to draw. Safe on any
  // thread: threads asking at once for one drawing wait for the first.
  static std::shared_ptr<const Drawing> drawing(const PDFDocument& document, const Placement& placement,
                                                const Area& wanted);

  // The memory the kept drawings may take together.
  static constexpr std::size_t kBudgetBytes = std::size_t{96} << 20;
  // How many drawings are kept now, and dropping all of them, for tests
  // that draw the pages afresh.
  static std::size_t keptCount();
  static void forgetAll();
};

}  // namespace platform
