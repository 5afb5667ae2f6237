#pragma once
// Reads the graphics a pasteboard carries as their own dictionaries into a
// document: Paste reads the clipboard with it, and drops of copied
// graphics read theirs the same way, so that both treat foreign or damaged
// entries alike.
//
// What a pasteboard holds comes from other programs too: a class is found
// only among the program's own graphic classes, an entry that does not read
// is skipped, and the rest are read.

#include "graphics/kinds/PVGraphic.h"

#include "platform/color/ColorSpace.h"
#include "platform/plist/PlistValue.h"

#include <functional>
#include <memory>
#include <vector>

class PVColorwayManager;
class PVObjectSerialNumRegistry;

// The document the graphics are read into.
struct PVPasteDestination {
  // Numbers the graphics read; none gives them no numbers.
  std::shared_ptr<PVObjectSerialNumRegistry> serialNumRegistry;
  // Takes their plain colours; none leaves them plain.
  std::shared_ptr<PVColorwayManager> colorTable;
  // Their colours are matched into it; none leaves them as they are.
  platform::ColorSpacePtr documentColorSpace;
  // Asked once for each image whose own profile differs from the
  // document's; none converts without asking.
  std::function<bool()> shouldMatch;
};

class PVPastedGraphicsReader {
public:
  PVPastedGraphicsReader() = delete;

  // The array of graphic dictionaries in a graphic-objects entry; none when
  // the entry is not a dictionary holding one.
  static const platform::PlistArray* graphicsArray(const platform::PlistValue& entry);

  // The graphics of `entries` that read, in order, each matched to the
  // document's colour space and its colours entered into the document's
  // table; neither selected nor in a layer.
  static std::vector<std::shared_ptr<PVGraphic>> readGraphics(const platform::PlistArray& entries,
                                                              const PVPasteDestination& destination);
};
