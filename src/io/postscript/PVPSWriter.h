#pragma once
// Writes a canvas's design as a Level-3 PostScript text file of our own
// layout: a fixed prolog, dictionaries sized from a count of the design's
// elements, each visible graphic's procedures written once into them and
// wrapped in the form "designForm", then one page per tile that paints the
// form (written by the canvas's placement manager, which calls back
// designToPS()).
//
// The file is written beside its name and renamed over it once "%%EOF" is
// written and the file closed cleanly, so a failed write (a full disk, a
// folder that cannot be written) leaves no file, not even part of one.

#include "model/PVPlacementManager.h"

#include "graphics/services/PVPSContext.h"

#include "platform/plist/PlistValue.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <memory>
#include <string>

class PVGraphicView;
class PVProgressPanel;

class PVPSWriter : public PVPSPageWriter {
public:
  // The area comes from "OriginX", "OriginY", "Width" and "Height", the
  // selection-only switch from "SelectionOnly"; "UsesProgressPanel" NO
  // shows no progress panel. The arguments are copied.
  PVPSWriter(PVGraphicView& view, std::string fileName, platform::PlistDictionary args);
  ~PVPSWriter() override;
  PVPSWriter(const PVPSWriter&) = delete;
  PVPSWriter& operator=(const PVPSWriter&) = delete;

  // The most pages one file may hold, as for PDF.
  static constexpr std::int64_t kMaxPages = 10000;

  // Writes the whole file; a failure, with the reason, leaves no file. An
  // area whose tiles make more than kMaxPages pages is refused.
  platform::Result<void> writePS();
  // The same text into `out` (a sink of the caller's); a failure when a
  // write to it failed.
  platform::Result<void> writePS(PVPSStream& out);

  // --- PVPSPageWriter ------------------------------------------------------------
  platform::Rect designToPS() override;
  PVPSStream& filePointer() override { return *psContext_.fp; }
  const platform::PlistDictionary& arguments() const override { return arguments_; }
  // The space "Cs0" names: the document's when it is RGB or CMYK, generic
  // CMYK for every other model (the file then declares DeviceCMYK).
  platform::ColorSpacePtr documentColorSpace() const override { return pageColorSpace_; }
  platform::RenderingIntent renderingIntent() const override;

  PVPSContext& psContext() { return psContext_; }
  const ElementCount& elementCount() const { return elementCount_; }

private:
  void beginProgress();
  void countElements();
  void writeProlog();
  void writeColorSpace();
  void writeDictionaries();

  PVGraphicView& owningView_;
  platform::PlistDictionary arguments_;
  PVPSContext psContext_;
  ElementCount elementCount_;
  platform::ColorSpacePtr pageColorSpace_;
  std::unique_ptr<PVProgressPanel> progressPanel_;
};
