#pragma once
// The text stream that PostScript export writes through: printf-style
// writes whose numbers always come out in the C locale, so that a German
// desktop writes "0.500" and not "0,500" into a PostScript file. It writes
// to a file, or collects the text in memory (for tests and for text that
// is measured before it is written).
//
// A failed write is remembered; the writer checks good() or the result of
// close() once at the end instead of after every line.

#include "platform/runtime/Result.h"
#include "platform/system/FileBytes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class PVPSStream {
public:
  // A stream that collects its text in memory.
  PVPSStream();
  // A stream into a new file at `path` (replacing one that is there); a
  // failure, with the reason, when it cannot be opened.
  static platform::Result<std::unique_ptr<PVPSStream>> openFile(const std::string& path);
  // A stream that hands its text to `sink` in large chunks (at close() the
  // rest); a sink that answers false makes the stream bad.
  explicit PVPSStream(platform::ByteSink sink);
  // Closes a file that is still open.
  ~PVPSStream();
  PVPSStream(const PVPSStream&) = delete;
  PVPSStream& operator=(const PVPSStream&) = delete;

  void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void writeText(std::string_view text);

  // False once a write or the close failed.
  bool good() const { return good_; }
  // Flushes and closes the file (memory streams: nothing to do). Fails
  // unless good(), with the reason; later writes are dropped and make the
  // stream bad.
  platform::Result<void> close();

  // The text written so far (memory streams; empty for file streams).
  const std::string& text() const { return text_; }

private:
  explicit PVPSStream(std::FILE* file);

  void flushToSink();

  std::FILE* file_ = nullptr;
  platform::ByteSink sink_;
  bool toFile_ = false;
  bool good_ = true;
  std::string text_;
};
