/*
 * Finds the checkout through an environment variable and derives the fixtures folder from it.
 */
#include "support/TestPaths.h"

#include <cstdio>
#include <cstdlib>

std::filesystem::path sourceFolder()
{
  const char* folder = std::getenv("PELLMARK_SOURCE_DIR");
  // An empty value counts as unset; it would give relative paths.
  if (!folder || !*folder) {
    std::fprintf(stderr, "PELLMARK_SOURCE_DIR is not set: run the tests through ctest, "
                         "or set it to the checkout's top folder\n");
    std::abort();
  }
  return folder;
}

std::filesystem::path fixturesFolder()
{
  return sourceFolder() / "tests" / "fixtures";
}
