// Feeds arbitrary bytes to the conversion of a placed PDF's first page into
// graphics. No input may crash, hang or leak; one that gives no group must
// say that its data could not be read, or why its conversion was given up.

#include "io/pdf/PVPDFReader.h"

#include "graphics/kinds/PVGroupGraphic.h"

#include "platform/runtime/ReadBudget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void prepareOnce()
{
  // The conversion's time is bounded by the read budget: a second is far
  // more than the small inputs of a fuzzing run need, and far less than
  // the run's timeout, so a hostile input is stopped by the conversion's
  // own bound (and what follows it must end soon too).
  static const bool prepared = [] {
    platform::ReadBudget::setDefaultLimits({.bytes = std::uint64_t{256} << 20, .conversionSeconds = 1});
    return true;
  }();
  (void)prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  prepareOnce();
  PVPDFReader reader(platform::ColorSpace::genericRGB(), nullptr);
  const std::shared_ptr<PVGroupGraphic> group = reader.parsePDFToPellmark({data, size});
  if (!group && !reader.readContext().hasUnreadableData() && reader.readContext().stopReasons().empty()) {
    std::fprintf(stderr, "PDF to objects: no group and no problem reported\n");
    std::abort();
  }
  return 0;
}
