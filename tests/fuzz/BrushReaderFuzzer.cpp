// Feeds arbitrary bytes to the brush reader, as a file of a brush library.
// No input may crash, hang or leak; a brush that reads must make its
// thumbnail and sample stroke, as the libraries palette does, and a brush
// that is written must read back.

#include "graphics/brushes/PVBrush.h"

#include "platform/plist/PlistSerialization.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/system/TemporaryFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

namespace {

[[noreturn]] void fail(const char* what)
{
  std::fprintf(stderr, "brush reader: %s\n", what);
  std::abort();
}

// Where brushes are written to be read back.
const std::string& writtenBrushPath()
{
  static const std::optional<platform::TemporaryFolder> folder = platform::TemporaryFolder::create("brush-fuzz");
  static const std::string path = folder ? folder->path() + "/written.pbr" : std::string();
  if (path.empty())
    fail("no folder to write brushes in");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const platform::PlistReadResult read = platform::fromBytes(std::span(data, size));
  const platform::PlistDictionary* dict = read ? read.value().asDictionary() : nullptr;
  if (!dict)
    return 0;
  // Far more than the small inputs of a fuzzing run need, far less than a
  // hostile one asks for.
  platform::ReadBudget budget({.bytes = std::uint64_t{256} << 20, .conversionSeconds = 1});
  auto brush = PVBrush::brushFromPropertyList(*dict, nullptr, &budget);
  if (!brush)
    return 0;
  (void)brush.value()->makeThumbnailSized({64, 64});
  (void)brush.value()->strokeImage();
  // An object brush without a motif is refused by the writer, as it should be.
  if (!brush.value()->writeBrushToFile(writtenBrushPath()))
    return 0;
  if (!PVBrush::brushFromFile(writtenBrushPath()))
    fail("a written brush could not be read back");
  return 0;
}
