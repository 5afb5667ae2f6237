#pragma once
// Where the tool engine sends the pixels around the cursor: the cursor
// magnifier palette.

#include <QImage>

class PVCursorMagnifierSink {
public:
  virtual ~PVCursorMagnifierSink() = default;
  // A square of screen pixels centred on the cursor.
  virtual void setImage(const QImage& image) = 0;
};
