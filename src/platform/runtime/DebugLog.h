#pragma once
// Diagnostics. Debug messages are silent unless the log is switched on (the
// environment variable PELLMARK_DEBUG_LOG=1, or setDebugLogEnabled); warnings
// always reach standard error. Nothing here ever writes to standard output,
// which belongs to the user.

#include <string_view>

namespace platform {

enum class LogLevel { Debug, Warning };

bool isDebugLogEnabled();
void setDebugLogEnabled(bool enabled);

void logMessage(LogLevel level, std::string_view message);
void debugLog(std::string_view message);
void warningLog(std::string_view message);

// printf-style debug message, numbers in the C locale. The arguments are
// formatted only when the debug log is on.
void debugLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
