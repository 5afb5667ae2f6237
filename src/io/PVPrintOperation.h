#pragma once
// Prints a view as PDF, one page of the paper's size for each printed page:
// the page's drawing rectangle, at the view's print scale, is centred on
// the paper when the print information says so (else put at the printable
// area's corner) and cut to that rectangle and the printable area. The
// pages keep vectors, CMYK inks, exact gradients and shadows.

#include "io/PVPrintableView.h"

#include "platform/color/ColorSpace.h"
#include "platform/runtime/Result.h"

#include <string>

struct PVPrintInfo;

// Pages to print, counted from 1; 0 for "from the first" and "to the last".
struct PVPrintPageSelection {
  int from = 0;
  int to = 0;
};

class PVPrintOperation {
public:
  PVPrintOperation(PVPrintableView& view, const PVPrintInfo& printInfo, platform::ColorSpacePtr documentSpace);

  // Writes the pages to `path`, atomically: a failure, with the reason,
  // leaves no file. Pages outside `selection` are not made.
  platform::Result<void> writePDFToFile(const std::string& path, PVPrintPageSelection selection = {});

private:
  PVPrintableView& view_;
  const PVPrintInfo& printInfo_;
  platform::ColorSpacePtr documentSpace_;
};
