#pragma once
// A page of a placed PDF copied into a PDF being written, as a form XObject:
// qpdf reads the page, and its objects go to the file through the calls
// below, each once. Like QpdfAnalysis, this pair includes nothing else of
// ours and needs only C++17 (clang's C++20 mode cannot read qpdf's headers).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// Where the copied objects go: the writer of the file being made.
class QpdfObjectSink {
public:
  virtual ~QpdfObjectSink() = default;
  virtual int newObject() = 0;
  virtual void writeObject(int number, const std::string& body) = 0;
  // A stream kept as the source encoded it; `entries` are its dictionary's
  // entries without /Length.
  virtual void writeStream(int number, const std::string& entries, const std::string& data) = 0;
};

struct QpdfCopyLimits {
  std::size_t maxObjects = 50000;
  std::size_t maxBytes = std::size_t{512} << 20;
};

struct QpdfPageForm {
  int object = 0;
  // The crop box turned as the page asks: what the form shows, in the space
  // the form is painted in (x0, y0, x1, y1).
  double shown[4] = {0, 0, 0, 0};
  int minorVersion = 4;  // of the source file
};

// Page `pageIndex` of the file as a form whose /BBox is the page's crop box
// and whose /Matrix turns it as the page asks. Nothing when qpdf cannot read
// the page, or the copy would pass the limits (what was written of it by
// then stays unreferenced in the file).
std::optional<QpdfPageForm> qpdfPageForm(const std::uint8_t* data, std::size_t size, int pageIndex,
                                         QpdfObjectSink& sink, const QpdfCopyLimits& limits);

}  // namespace platform
