#pragma once
// Turns PostScript and EPS into PDF with Ghostscript's library, for placed
// EPS pictures and imported PostScript files. An EPS page takes the size of
// its bounding box; of a PostScript file only the first page is kept.
//
// Each conversion runs Ghostscript in a child process, always in its safe
// mode (no file access beyond its input and output, no running of
// commands), under a time limit after which the child is killed and a limit
// on the memory it may take. The files it works with, Ghostscript's own
// scratch files included, live in a folder of the conversion's own inside
// the process's private temporary folder, removed when the conversion ends
// however the child ended. A conversion that fails, is killed or leaves no
// readable PDF reports the failure; it never hands back a partial result.

#include "platform/system/LimitedChildProcess.h"

#include "platform/runtime/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The PDF's bytes, or why there is none (English).
using PostScriptConversion = Result<std::vector<std::uint8_t>>;

class PostScriptConverter {
public:
  // A minute, and 2 GiB beyond what the process held when the child started.
  using Limits = ChildLimits;

  PostScriptConverter() = default;
  explicit PostScriptConverter(Limits limits) : limits_(limits) {}
  // `whileWaiting` is called about every 50 ms while a conversion runs.
  PostScriptConverter(Limits limits, std::function<void()> whileWaiting)
      : limits_(limits), whileWaiting_(std::move(whileWaiting))
  {
  }

  PostScriptConversion convertFile(const std::string& path) const;
  PostScriptConversion convertData(std::span<const std::uint8_t> data) const;
  // Converts each of `inputs`, at most `maxRunning` at once, all of them
  // within `totalSeconds`: the answers in the order of the inputs, nothing
  // for those the time ran out before they could start.
  std::vector<std::optional<PostScriptConversion>> convertAll(const std::vector<std::span<const std::uint8_t>>& inputs,
                                                              std::size_t maxRunning, double totalSeconds) const;

private:
  // One conversion's files and Ghostscript's arguments.
  struct Job;

  PostScriptConversion convertOne(Job job) const;
  // Runs the jobs that can run, as convertAll does.
  std::vector<std::optional<PostScriptConversion>> runAll(std::vector<Job>& jobs, std::size_t maxRunning,
                                                          double totalSeconds) const;

  Limits limits_;
  std::function<void()> whileWaiting_;
};

}  // namespace platform
