#pragma once
// What the command that turns placed PDF graphics into objects takes from
// the import and export layer: a reader made for the command's document,
// handed the PDF data of each selected placed graphic in turn, then asked
// once to report what it could not convert. That layer stands above the
// commands, so it installs the maker at start-up; tests install it too.
// Without one installed the command converts nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class PVGraphicsDocument;
class PVGroupGraphic;

class PVPDFObjectsReader {
public:
  using Maker = std::function<std::unique_ptr<PVPDFObjectsReader>(const PVGraphicsDocument* document)>;

  virtual ~PVPDFObjectsReader() = default;

  // The graphics of the first page as one group, the page's crop box's
  // lower-left corner at the origin; nothing when the data cannot be read,
  // so that the caller keeps the placed graphic as it is.
  virtual std::shared_ptr<PVGroupGraphic> groupFromPDFData(std::span<const std::uint8_t> data) = 0;
  // The group of a placed page that shows something held nothing (its
  // contents damaged beyond reading, say): the caller keeps the placed
  // graphic, and the alert says so.
  virtual void noteNothingConvertedFromShownPage() = 0;
  // One alert listing every problem met by this reader's conversions;
  // nothing when there were none.
  virtual void runUnsupportedEntitiesAlert() = 0;

  // None uninstalls.
  static void install(Maker maker);
  static bool isInstalled();
  // A reader for one command; nothing without an installed maker.
  static std::unique_ptr<PVPDFObjectsReader> readerForDocument(const PVGraphicsDocument* document);
};
