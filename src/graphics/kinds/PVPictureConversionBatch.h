#pragma once
// EPS pictures read from a file are turned into PDF by Ghostscript, each in
// a child process of its own. Converted one after another while a document
// is read, a document of many pictures would wait for each in turn. So the
// pictures read while a batch is open only wait, shown as placeholders, and
// when the outermost batch closes they are converted side by side, a few
// at once, in the time the read's budget has left; each then takes its PDF,
// or stays an EPS placeholder with a report made where it was found. Readers
// of lists of graphics open a batch; a picture read outside any batch is
// converted at once. Placements of the same EPS data share one conversion,
// made for the first of them.

#include "graphics/services/PVContextInfo.h"

#include <cstddef>
#include <memory>

class PVFullColorBitmapGraphic;

class PVPictureConversionBatch {
public:
  // At most this many conversions run at once: enough to overlap the wait
  // for a few stalled pictures. They share one memory limit, at most what
  // the read's budget has left, and the PDF each gives is charged to it.
  static constexpr std::size_t kConcurrentConversions = 4;

  explicit PVPictureConversionBatch(PVContextInfo& context);
  // The outermost batch converts the pictures waiting.
  ~PVPictureConversionBatch();
  PVPictureConversionBatch(const PVPictureConversionBatch&) = delete;
  PVPictureConversionBatch& operator=(const PVPictureConversionBatch&) = delete;

  // Has the EPS picture wait for the open batch, or converts it now when
  // none is open.
  static void convert(const std::shared_ptr<PVFullColorBitmapGraphic>& picture, PVContextInfo& context);

private:
  static void convertWaiting(PVContextInfo& context);

  PVContextInfo& context_;
};
