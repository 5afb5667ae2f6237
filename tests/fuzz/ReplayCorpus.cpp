// Runs every file of the given files and folders through a fuzz target's
// entry point once, so the normal test run exercises the target and its
// stored inputs without libFuzzer.

#include "platform/system/FileBytes.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int replay(const std::filesystem::path& file)
{
  const platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(file.string(), std::size_t(1) << 30);
  if (!bytes) {
    std::fprintf(stderr, "%s\n", bytes.error().c_str());
    return 1;
  }
  LLVMFuzzerTestOneInput(bytes->data(), bytes->size());
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  int failures = 0;
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        if (entry.is_regular_file()) {
          failures += replay(entry.path());
          ++files;
        }
      }
    } else {
      failures += replay(arg);
      ++files;
    }
  }
  std::printf("replayed %d inputs\n", files);
  return failures == 0 && files > 0 ? 0 : 1;
}
