/*
 * Takes formatted or plain text and routes it to a sink, a file or memory. write() formats and
 * hands over to writeText(), which picks the target, the sink first. A failed write only clears
 * good_, which is never set again, and close() reports it.
 */
#include "geometry/PVPSStream.h"

#include "platform/values/CNumbers.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <utility>

PVPSStream::PVPSStream() = default;

PVPSStream::PVPSStream(std::FILE* file) : file_(file), toFile_(true) {}

PVPSStream::PVPSStream(platform::ByteSink sink) : sink_(std::move(sink)) {}

namespace {
// Text is handed to a sink in chunks of about this size, so that a file of
// many small lines costs few system calls.
constexpr std::size_t kSinkChunk = 64 * 1024;
}  // namespace

void PVPSStream::flushToSink()
{
  if (text_.empty())
    return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text_.data());
  // After one failure the sink is not called again, yet the text is still cleared, so the buffer
  // cannot keep growing.
  if (good_ && !sink_({bytes, text_.size()}))
    good_ = false;
  text_.clear();
}

platform::Result<std::unique_ptr<PVPSStream>> PVPSStream::openFile(const std::string& path)
{
  // "e": the descriptor is not inherited by helper processes (Ghostscript).
  std::FILE* file = std::fopen(path.c_str(), "we");
  if (!file)
    return platform::Failure{std::strerror(errno)};
  return std::unique_ptr<PVPSStream>(new PVPSStream(file));
}

PVPSStream::~PVPSStream()
{
  if (file_)
    std::fclose(file_);
}

void PVPSStream::write(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::string text = platform::vformatC(format, args);
  va_end(args);
  writeText(text);
}

void PVPSStream::writeText(std::string_view text)
{
  if (sink_) {
    text_.append(text);
    if (text_.size() >= kSinkChunk)
      flushToSink();
    return;
  }
  // toFile_ decides, not file_, because file_ is null both in a memory stream and after close().
  if (!toFile_) {
    text_.append(text);
    return;
  }
  if (!file_ || std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    good_ = false;
}

platform::Result<void> PVPSStream::close()
{
  if (sink_) {
    flushToSink();
    sink_ = nullptr;
    toFile_ = true;  // later writes are dropped
  }
  if (file_) {
    bool flushed = std::fflush(file_) == 0;
    // Saved at once because fclose() may overwrite errno; if both calls fail, the reason from
    // fclose() is the one reported.
    int savedErrno = errno;
    bool closed = std::fclose(file_) == 0;
    if (!closed)
      savedErrno = errno;
    file_ = nullptr;
    if (!flushed || !closed) {
      good_ = false;
      return platform::Failure{std::strerror(savedErrno)};
    }
  }
  if (!good_)
    return platform::Failure{"a write to the PostScript stream failed"};
  return {};
}
