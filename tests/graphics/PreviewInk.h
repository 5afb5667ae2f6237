#pragma once
// Reads the ink of menu preview images: how many pixels of a column carry
// any (antialiased edges count too).

#include "platform/Image.h"

#include <gtest/gtest.h>

inline int inkInColumn(const platform::Image& image, int x)
{
  const platform::Bitmap* bitmap = image.firstBitmap();
  if (!bitmap || !bitmap->hasAlpha() || x < 0 || x >= bitmap->pixelsWide())
    return -1;
  int alphaIndex = bitmap->samplesPerPixel() - 1;
  int ink = 0;
  for (int y = 0; y < bitmap->pixelsHigh(); ++y) {
    if (bitmap->row(y)[x * bitmap->samplesPerPixel() + alphaIndex] > 16)
      ++ink;
  }
  return ink;
}
