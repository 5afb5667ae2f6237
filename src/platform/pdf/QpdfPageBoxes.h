#pragma once
// Page boxes of a PDF file, read with qpdf. This pair includes nothing else of
// ours and needs only C++17, so it builds on its own standard level: clang's
// C++20 mode cannot read qpdf's headers with the GNU standard library.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Two corners as the file gives them, in no particular order.
struct QpdfPageBox {
  double x1, y1, x2, y2;
};

// The media box of every page; empty when qpdf cannot read the file or a page
// has no usable box.
std::vector<QpdfPageBox> qpdfMediaBoxes(const std::uint8_t* data, std::size_t size);

}  // namespace platform
