/*
 * Writes a line per launch stage to standard error, and nothing unless two environment variables
 * both hold exactly "1".
 */
#include "app/launch/LaunchStages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isSet(const char* variable)
{
  const char* value = std::getenv(variable);
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

void reportLaunchStage(const char* name)
{
  // Read from the environment once, on the first call; changing the variables later has no effect.
  static const bool reporting = isSet("PELLMARK_TEST_MODE") && isSet("PELLMARK_LAUNCH_STAGES");
  if (!reporting)
    return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::fprintf(stderr, "launch stage: %s %.6f\n", name, seconds);
}
