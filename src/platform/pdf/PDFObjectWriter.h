#pragma once
// Writes the body of a PDF file: numbered objects, streams (deflated with
// zlib), a classic cross-reference table and the trailer. The bytes go to a
// sink as they are made, so only the objects' offsets are held. Nothing in
// the file depends on the clock or on addresses: the same calls give the
// same bytes.
//
// Numbers are written in the C locale whatever the user's locale is.

#include "platform/runtime/Result.h"
#include "platform/system/FileBytes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Appends `value` with at most `decimals` decimals, trailing zeros and a
// trailing point dropped, and no negative zero. A value that is not a
// finite number is written as 0; callers skip such operations before.
void appendPDFNumber(std::string& out, double value, int decimals);
inline void appendPDFInteger(std::string& out, long long value) { out += std::to_string(value); }

// Deflates text or bytes bit by bit, for streams too large to hold
// uncompressed (a page's content). Only the compressed bytes are kept, and
// past a few hundred kilobytes they wait in an unnamed temporary file
// rather than in memory, until they are drained into the PDF.
class PDFStreamDeflater {
public:
  PDFStreamDeflater();
  ~PDFStreamDeflater();
  PDFStreamDeflater(const PDFStreamDeflater&) = delete;
  PDFStreamDeflater& operator=(const PDFStreamDeflater&) = delete;

  void append(std::string_view text);
  void append(std::span<const std::uint8_t> bytes);
  // Ends the zlib stream of everything appended; then the compressed size
  // is known, and drain() hands the bytes over.
  void close();
  std::uint64_t deflatedSize() const { return deflatedSize_; }
  // Hands the compressed bytes to `put` in order, in chunks, and empties
  // the deflater. False when the temporary file could not be read back.
  bool drain(const std::function<void(std::span<const std::uint8_t>)>& put);
  // close() and drain() into one vector: for streams known to be small.
  std::vector<std::uint8_t> finish();
  // Uncompressed bytes appended since the last finish.
  std::uint64_t appendedBytes() const { return appended_; }

  // Compressed bytes held in memory before they move to the temporary file.
  static constexpr std::size_t kSpillSize = 256 * 1024;

private:
  struct Stream;
  void deflateInput(const std::uint8_t* data, std::size_t size, bool finishing);
  void spillIfLarge();

  std::unique_ptr<Stream> stream_;
  std::vector<std::uint8_t> out_;
  std::uint64_t appended_ = 0;
  std::uint64_t deflatedSize_ = 0;
};

class PDFObjectWriter {
public:
  enum class StreamData { Deflate, AlreadyDeflated, Raw };

  // Writes the header ("%PDF-1.4" and a binary comment) to `sink` at once.
  explicit PDFObjectWriter(ByteSink sink);

  // A new object number, to be written later with writeObject or
  // writeStream (references to it may be written before).
  int newObject();
  // "n 0 obj" `body` "endobj". Each number is written once; a second write
  // of it, or of a number never given out, is ignored and fails the file.
  void writeObject(int number, std::string_view body);
  // A stream object; `entries` are its dictionary's entries other than
  // /Length and /Filter.
  void writeStream(int number, std::string_view entries, std::span<const std::uint8_t> data,
                   StreamData kind = StreamData::Deflate);
  // A stream object of what `deflater` holds, drained into the file
  // without gathering it in memory first.
  void writeDeflatedStream(int number, std::string_view entries, PDFStreamDeflater& deflater);

  // The file claims at least PDF 1.`minor` (in the catalog, which the
  // header cannot say any more once it is written).
  void requireVersion(int minor);
  int version() const { return minorVersion_; }
  // The catalog entry that raises the version, empty at 1.4; for the
  // writer of the catalog.
  std::string versionEntry() const;

  // Writes the cross-reference table and the trailer naming `root`. A
  // failure when the sink refused bytes, an object was given out but never
  // written, or a write was wrong. Nothing may be written afterwards.
  Result<void> finish(int root);

  std::uint64_t bytesWritten() const { return offset_; }
  bool failed() const { return !problem_.empty(); }

private:
  void put(std::string_view text);
  void put(std::span<const std::uint8_t> bytes);
  bool beginObject(int number);
  void fail(std::string reason);

  ByteSink sink_;
  std::uint64_t offset_ = 0;
  std::vector<std::uint64_t> offsets_;  // by number - 1; 0 while unwritten
  int minorVersion_ = 4;
  std::string problem_;
  bool finished_ = false;
};

}  // namespace platform
