#pragma once
// What qpdf reads in a PDF file before poppler draws it: the page boxes and
// the sizes of the pictures it holds. This pair includes nothing else of
// ours and needs only C++17, so it builds on its own standard level: clang's
// C++20 mode cannot read qpdf's headers with the GNU standard library.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Two corners as the file gives them, in no particular order.
struct QpdfPageBox {
  double x1, y1, x2, y2;
};

// Why the page tree of the file is refused, or nothing when it is sound:
// a tree that reaches a node twice (a page tree listing each node twice
// stands for 2^depth pages in a few kilobytes, which poppler and qpdf would
// each walk page by page), or that holds more than `maxPages` pages, or
// that qpdf cannot read. Walked once per node, never recursively.
std::optional<std::string> qpdfPageTreeProblem(const std::uint8_t* data, std::size_t size, std::size_t maxPages);

// The media box of every page; empty when qpdf cannot read the file or a page
// has no usable box.
std::vector<QpdfPageBox> qpdfMediaBoxes(const std::uint8_t* data, std::size_t size);

struct QpdfPictureSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

struct QpdfPictures {
  QpdfPictureSize mostPixels;  // the picture of the most pixels
  QpdfPictureSize longest;     // the picture of the longest side
};

// The largest pictures the file holds as image objects anywhere, or inline
// in what is drawn for page `pageIndex`: its contents, its annotations'
// appearances, forms, tiling patterns and Type 3 glyphs. Nothing when qpdf
// cannot read the file, finds no such page, or cannot read the dictionary
// of one of those inline images.
std::optional<QpdfPictures> qpdfLargestPictures(const std::uint8_t* data, std::size_t size, int pageIndex);
// The picture of the most pixels of those.
std::optional<QpdfPictureSize> qpdfLargestPicture(const std::uint8_t* data, std::size_t size, int pageIndex);

}  // namespace platform
