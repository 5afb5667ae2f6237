/*
 * Runs a command through the shell and returns its standard output, dropping its error output.
 */
#include "support/CommandOutput.h"

#include <cstdio>

namespace testsupport {

std::string commandOutput(const std::string& commandLine)
{
  std::string output;
  if (FILE* pipe = ::popen((commandLine + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
      output.append(buffer, n);
    // A non-zero status discards even output already read, so callers never see partial results
    // from a failed command.
    if (::pclose(pipe) != 0)
      output.clear();
  }
  return output;
}

}  // namespace testsupport
