/*
 * Writes tagged lines to standard error, letting debug lines through only while a process-wide
 * switch is on. The logging functions all end in logMessage, which tests the switch and writes the
 * finished line.
 */
#include "platform/runtime/DebugLog.h"

#include "platform/values/CNumbers.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

bool enabledByEnvironment()
{
  // Only exactly "1" switches the log on; "true" or "01" leaves it off.
  const char* value = std::getenv("PELLMARK_DEBUG_LOG");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// Atomic because workers (exporters, image decoding) may log too.
std::atomic<bool>& debugLogSwitch()
{
  // The environment is read once, on first use; later changes to the variable have no effect.
  static std::atomic<bool> enabled{enabledByEnvironment()};
  return enabled;
}

}  // namespace

bool isDebugLogEnabled()
{
  return debugLogSwitch();
}

void setDebugLogEnabled(bool enabled)
{
  debugLogSwitch() = enabled;
}

void logMessage(LogLevel level, std::string_view message)
{
  if (level == LogLevel::Debug && !isDebugLogEnabled())
    return;
  const char* tag = level == LogLevel::Debug ? "debug" : "warning";
  // One write per line so that messages from several threads do not interleave.
  std::string line = "pellmark [";
  line += tag;
  line += "] ";
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void debugLog(std::string_view message)
{
  logMessage(LogLevel::Debug, message);
}

void warningLog(std::string_view message)
{
  logMessage(LogLevel::Warning, message);
}

void debugLogf(const char* format, ...)
{
  // Tested before formatting to save its cost; logMessage tests again.
  if (!isDebugLogEnabled())
    return;
  va_list args;
  va_start(args, format);
  std::string message = vformatC(format, args);
  va_end(args);
  debugLog(message);
}

}  // namespace platform
