#pragma once
// Turns the first page of PDF data into editable graphics: one reader per
// convert-to-objects command, used for each selected placed PDF graphic in
// turn, then asked once for the alert of every problem those conversions
// met.

#include "io/pdf/PVVectorReadContext.h"

#include "commands/PVPDFObjectsReader.h"

#include "platform/runtime/ReadBudget.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class PVGraphicsDocument;
class PVGroupGraphic;

class PVPDFReader : public PVPDFObjectsReader {
public:
  // Makes readers for the convert-to-objects command from now on.
  static void installAsObjectsReader();

  // For graphics in `document`'s colour space, images colour-matched to it.
  explicit PVPDFReader(const PVGraphicsDocument* document);
  PVPDFReader(platform::ColorSpacePtr documentColorSpace, PVVectorReadContext::ImageMatcher matcher);

  // One group of page 1's graphics, its crop box's lower-left corner at
  // the origin; nothing when the data is no readable PDF or has no page 1
  // (the "could not be read" problem is noted).
  std::shared_ptr<PVGroupGraphic> parsePDFToPellmark(std::span<const std::uint8_t> data);

  // The text of the problems alert: empty when there were none.
  std::string unsupportedEntitiesText() const;
  // "PDF Problems", once for every conversion made so far, when any had a
  // problem.
  void runUnsupportedEntitiesAlert() override;

  std::shared_ptr<PVGroupGraphic> groupFromPDFData(std::span<const std::uint8_t> data) override
  {
    return parsePDFToPellmark(data);
  }
  void noteNothingConvertedFromShownPage() override { keptShownPage_ = true; }

  const PVVectorReadContext& readContext() const { return readContext_; }
  // What each conversion may make in all (the defaults unless set).
  void setLimits(const PVVectorReadContext::Limits& limits) { readContext_.setLimits(limits); }

private:
  PVVectorReadContext readContext_;
  // A page that shows something gave nothing and was left placed.
  bool keptShownPage_ = false;
};
