// Feeds arbitrary bytes to the document reader, as a file of either
// generation. No input may crash, hang or leak; and whatever the reader
// accepts must save, and a saved document must read back and save again to
// the very same bytes, so damage that slips past the checks cannot grow from
// save to save.

#include "model/PVGraphicsDocument.h"

#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/text/PVFileReadTextSystem.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/runtime/ReadBudget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

void prepareOnce()
{
  static const bool prepared = [] {
    PVSettingsHub::shared().setFileReadTextSystem(std::make_shared<PVFileReadTextSystem>());
    // Far more than the small inputs of a fuzzing run need, far less than
    // a hostile one asks for: each input is refused in moments.
    platform::ReadBudget::setDefaultLimits({.bytes = std::uint64_t{256} << 20, .conversionSeconds = 1});
    return true;
  }();
  (void)prepared;
}

[[noreturn]] void fail(const char* what)
{
  std::fprintf(stderr, "document reader: %s\n", what);
  std::abort();
}

// A new document read from `bytes`; none when the reader refused them.
std::unique_ptr<PVGraphicsDocument> read(std::span<const std::uint8_t> bytes, const char* type)
{
  auto doc = std::make_unique<PVGraphicsDocument>();
  // Each document reads its arrowheads into a set of its own, so that no
  // input leaves a trace that changes how a later one reads.
  doc->setArrowheadManager(std::make_shared<PVArrowheadManager>());
  doc->setFontAvailability([](const std::string& name) { return name == "DejaVu Sans"; });
  if (!doc->readFromData(bytes, type, "input") || doc->doa())
    return nullptr;
  return doc;
}

std::vector<std::uint8_t> save(PVGraphicsDocument& doc)
{
  std::vector<std::uint8_t> bytes = doc.dataRepresentationOfType(kPellmarkFileType);
  if (bytes.empty())
    fail("a document that was read could not be saved");
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  prepareOnce();
  for (const char* type : {kPellmarkFileType, kOlderPellmarkFileType}) {
    auto doc = read({data, size}, type);
    if (!doc)
      continue;
    const std::vector<std::uint8_t> first = save(*doc);
    auto reread = read(first, kPellmarkFileType);
    if (!reread)
      fail("a saved document could not be read back");
    const std::vector<std::uint8_t> second = save(*reread);
    auto again = read(second, kPellmarkFileType);
    if (!again)
      fail("a saved document could not be read back");
    if (save(*again) != second)
      fail("saving a read-back document changed it");
  }
  return 0;
}
