#pragma once
// Where the checkout lies, told to the test programs at run time (CTest sets
// PELLMARK_SOURCE_DIR) rather than compiled in, so that a test's object file
// is the same in every clone and the compiler cache can share it.

#include <filesystem>

// The checkout's top folder. Ends the program with a message when the
// variable is not set (run the tests through ctest, or set it by hand).
std::filesystem::path sourceFolder();
// Stored test inputs: tests/fixtures.
std::filesystem::path fixturesFolder();
