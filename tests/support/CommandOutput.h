#pragma once
// Running a command-line tool (tiffinfo, identify, pdftoppm …) from a test
// and reading what it prints.

#include <string>

namespace testsupport {

// What a shell command line prints on standard output; empty when it
// cannot start or exits otherwise than with 0, so a missing tool reads as
// no output. Standard error is dropped.
std::string commandOutput(const std::string& commandLine);

}  // namespace testsupport
