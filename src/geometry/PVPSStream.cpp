#include "geometry/PVPSStream.h"

#include "platform/values/CNumbers.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

PVPSStream::PVPSStream() = default;

PVPSStream::PVPSStream(std::FILE* file) : file_(file), toFile_(true) {}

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
  if (!toFile_) {
    text_.append(text);
    return;
  }
  if (!file_ || std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    good_ = false;
}

platform::Result<void> PVPSStream::close()
{
  if (file_) {
    bool flushed = std::fflush(file_) == 0;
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
