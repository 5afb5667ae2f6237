#pragma once
// Test mode (PELLMARK_TEST_MODE=1, set by the test runner): settings and the
// application-support folder live in a private temporary folder of the
// process, so that no test reads or changes the user's own files.

#include <optional>
#include <string>

namespace platform {

// Read from the environment at every call.
bool isTestMode();

// The private folder of test mode (no trailing slash), made on first use and
// removed when the process exits; nothing when it cannot be made. A
// benchmark that measures later launches names a folder of its own in
// PELLMARK_TEST_STORAGE (absolute, existing), which is used and kept instead.
std::optional<std::string> testModeStorageFolder();

}  // namespace platform
