#pragma once
// What the design model needs to know of the document it belongs to: the
// colour space its colours are kept in and its colour model. The document
// implements it; the model reaches the document only through it, so the
// model builds and is tested without the document class.

#include "platform/color/ColorSpace.h"

#include <cstdint>

class PVDocumentColorInfo {
public:
  // The colour model of a document.
  enum ColorModel : std::int64_t { kRGB = 0, kCMYK = 1 };

  virtual ~PVDocumentColorInfo() = default;

  // The space new colours, gradients and shadows are converted into; none
  // keeps colours as they are given.
  virtual platform::ColorSpacePtr documentColorSpace() const = 0;
  // 0 RGB, 1 CMYK.
  virtual std::int64_t documentColorModel() const = 0;
};
