#pragma once
// PDF pictures for the drawing tests: writing them with cairo, and poppler's
// own drawing of a page to compare placed pages against.

#include "support/PixelTestSupport.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pdffixtures {

using Bytes = std::vector<std::uint8_t>;

// A PDF of `objects` written by hand, numbered from 1, the first the
// catalogue, with a cross-reference table that finds each; its header
// names `version`.
Bytes pdfOfObjects(const std::vector<std::string>& objects, const std::string& version = "1.4");

// A page of 200 × 100 points that draws for hours on any machine (10^8
// translucent fills of the whole page, through eight levels of forms each
// drawing the next ten times) in a kilobyte: for bounds on drawing time
// that must hold whatever the machine's speed.
Bytes pdfDrawingForHours();

// A cairo write function that appends to the Bytes at `closure`.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length);

// A PDF page of 40 × 24 points, not painted itself, with a green triangle
// in its top-left corner and an orange bar along its bottom: turned or
// mirrored, it shows.
Bytes cornerPDF();

// Poppler's drawing of the first page into a transparent width × height
// image, the page's top-left corner at (left, top) measured down from the
// image's top-left corner, `scale` pixels to the point.
pixeltest::Pixels popplerRendering(const Bytes& pdf, int width, int height, double left = 0, double top = 0,
                                   double scale = 1);

// Succeeds when `qpdf --check` finds neither errors nor warnings in the
// file; otherwise answers what qpdf said. Every PDF a test writes is
// checked through this.
::testing::AssertionResult passesQpdfCheck(const Bytes& pdf);

// Runs a command line of the poppler or Ghostscript tools on the PDF,
// written to a file in a fresh folder as FILE (the command names it
// "{pdf}", and any output it writes "{dir}/..."). Answers the command's
// standard output, or a failure with its output when it exits otherwise
// than with 0. `read` names a file of "{dir}" to answer instead.
struct ToolRun {
  bool ok = false;
  std::string output;
};
ToolRun runOnPDF(const Bytes& pdf, const std::string& commandLine, const std::string& read = {});

// The first page as pdftoppm draws it at `dpi` on white, or as Ghostscript
// does (`ghostscript`), both with smoothed edges; empty pixels when the
// tool failed.
pixeltest::Pixels toolRendering(const Bytes& pdf, int dpi, bool ghostscript = false);

}  // namespace pdffixtures
