// Feeds arbitrary bytes to the conversion of a placed PDF's first page into
// graphics. No input may crash, hang or leak; one that gives no group must
// say that its data could not be read, or why its conversion was given up.

#include "io/pdf/PVPDFReader.h"

#include "graphics/kinds/PVGroupGraphic.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  PVPDFReader reader(platform::ColorSpace::genericRGB(), nullptr);
  const std::shared_ptr<PVGroupGraphic> group = reader.parsePDFToPellmark({data, size});
  if (!group && !reader.readContext().hasUnreadableData() && reader.readContext().stopReasons().empty()) {
    std::fprintf(stderr, "PDF to objects: no group and no problem reported\n");
    std::abort();
  }
  return 0;
}
