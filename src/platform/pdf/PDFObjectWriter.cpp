/*
 * Writes a PDF as a run of numbered objects into a byte sink, and compresses stream data piece by
 * piece with zlib. Callers reserve numbers first, so objects can refer to ones not yet written,
 * then write each number once in whatever order. The byte offset counted as output is accepted
 * becomes the cross-reference table that finishing appends. The first problem is remembered and
 * silences later output, so callers may write on and learn of it at the end. Compressed bytes
 * gather in memory and move to a temporary file once large, until they are drained.
 */
#include "platform/pdf/PDFObjectWriter.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace platform {

void appendPDFNumber(std::string& out, double value, int decimals)
{
  // PDF has no notation for infinity or NaN, so these become 0.
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  // The largest double has 309 digits before the point in fixed notation, which leaves room for
  // some 89 decimals; a request that does not fit is written as 0.
  char buffer[400];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) {
    out += '0';
    return;
  }
  char* end = r.ptr;
  // With no decimals there is no point to stop at, and 100 would be trimmed to 1. Otherwise 12.500
  // becomes 12.5, and 3.000 loses its zeros and then its point.
  if (decimals > 0) {
    while (end[-1] == '0')
      --end;
    if (end[-1] == '.')
      --end;
  }
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  // A small negative value rounds to minus zero: -0.001 at two decimals gives "-0.00", trimmed to
  // "-0".
  out += text == "-0" ? std::string_view("0") : text;
}

// --- Deflating bit by bit ------------------------------------------------

struct PDFStreamDeflater::Stream {
  z_stream z{};
  bool open = false;
  // Compressed bytes moved out of memory; unnamed, so it goes with the
  // process whatever happens.
  std::FILE* spill = nullptr;
  // Set once spilling fails, so that it is not attempted again before the next drain.
  bool spillFailed = false;
};

PDFStreamDeflater::PDFStreamDeflater() : stream_(std::make_unique<Stream>()) {}

PDFStreamDeflater::~PDFStreamDeflater()
{
  if (stream_->open)
    deflateEnd(&stream_->z);
  if (stream_->spill)
    std::fclose(stream_->spill);
}

void PDFStreamDeflater::append(std::string_view text)
{
  deflateInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false);
}

void PDFStreamDeflater::append(std::span<const std::uint8_t> bytes)
{
  deflateInput(bytes.data(), bytes.size(), false);
}

void PDFStreamDeflater::close()
{
  // Finishing with no input still runs deflate, so even a stream to which nothing was appended
  // ends as a complete zlib stream. A later append starts a new one; drain in between, or its
  // output joins this one's.
  deflateInput(nullptr, 0, true);
  deflateEnd(&stream_->z);
  stream_->open = false;
  appended_ = 0;
}

bool PDFStreamDeflater::drain(const std::function<void(std::span<const std::uint8_t>)>& put)
{
  bool complete = true;
  // The file holds the older bytes, so it is handed over before what is still in memory. Taking it
  // out of the state lets the next stream start with a fresh file.
  if (std::FILE* spill = std::exchange(stream_->spill, nullptr)) {
    std::rewind(spill);
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::size_t read = 0;
    while ((read = std::fread(chunk.data(), 1, chunk.size(), spill)) > 0)
      put({chunk.data(), read});
    complete = !std::ferror(spill);
    std::fclose(spill);
  }
  if (!out_.empty())
    put(out_);
  out_.clear();
  out_.shrink_to_fit();
  // The size is lost here: a caller that needs it must read it after closing and before draining.
  deflatedSize_ = 0;
  stream_->spillFailed = false;
  return complete;
}

std::vector<std::uint8_t> PDFStreamDeflater::finish()
{
  close();
  std::vector<std::uint8_t> all;
  all.reserve(deflatedSize_);
  drain([&all](std::span<const std::uint8_t> chunk) { all.insert(all.end(), chunk.begin(), chunk.end()); });
  return all;
}

void PDFStreamDeflater::spillIfLarge()
{
  // Checked after each output buffer, so while spilling works the memory held passes the threshold
  // by less than 16 KiB.
  if (out_.size() < kSpillSize || stream_->spillFailed)
    return;
  if (!stream_->spill)
    stream_->spill = std::tmpfile();
  // Without a temporary file the bytes simply stay in memory.
  if (!stream_->spill || std::fwrite(out_.data(), 1, out_.size(), stream_->spill) != out_.size()) {
    stream_->spillFailed = true;
    return;
  }
  out_.clear();
}

void PDFStreamDeflater::deflateInput(const std::uint8_t* data, std::size_t size, bool finishing)
{
  z_stream& z = stream_->z;
  if (!stream_->open) {
    z = z_stream{};
    // The default level: the best level costs twice the time for a few
    // per cent on content streams.
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    stream_->open = true;
  }
  appended_ += size;
  // zlib's counts are 32 bits wide: larger inputs go in several calls.
  constexpr std::size_t kLargestInput = 1u << 30;
  // The body runs once even for size 0, which is how closing reaches deflate. An input of 2.5 GiB
  // goes in as 1, 1 and 0.5 GiB.
  do {
    const std::size_t take = std::min(size, kLargestInput);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(take);
    const bool last = finishing && take == size;
    int status = Z_OK;
    // A full output buffer may mean more is pending, so deflate is called again. When finishing,
    // it goes on until zlib reports the end of the stream; a stream error also stops it, as it
    // would otherwise repeat for ever.
    do {
      std::uint8_t outBuffer[16384];
      z.next_out = outBuffer;
      z.avail_out = sizeof outBuffer;
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      const std::size_t made = sizeof outBuffer - z.avail_out;
      out_.insert(out_.end(), outBuffer, outBuffer + made);
      deflatedSize_ += made;
      spillIfLarge();
    } while (z.avail_out == 0 || (last && status != Z_STREAM_END && status != Z_STREAM_ERROR));
    data += take;
    size -= take;
  } while (size > 0);
}

// --- The file ------------------------------------------------------------------

PDFObjectWriter::PDFObjectWriter(ByteSink sink) : sink_(std::move(sink))
{
  // The comment of bytes above 127 tells transfer programs the file is binary.
  put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

int PDFObjectWriter::newObject()
{
  // Offset 0 marks a number not yet written. No object can start there, because the 15-byte header
  // comes first.
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size());
}

bool PDFObjectWriter::beginObject(int number)
{
  if (finished_)
    return false;
  if (number < 1 || static_cast<std::size_t>(number) > offsets_.size()) {
    fail("object " + std::to_string(number) + " was never numbered");
    return false;
  }
  std::uint64_t& offset = offsets_[static_cast<std::size_t>(number) - 1];
  if (offset != 0) {
    fail("object " + std::to_string(number) + " was written twice");
    return false;
  }
  // Taken before the object's first byte is put, since the cross-reference entry must point at its
  // number.
  offset = offset_;
  put(std::to_string(number));
  put(" 0 obj\n");
  return true;
}

void PDFObjectWriter::writeObject(int number, std::string_view body)
{
  if (!beginObject(number))
    return;
  put(body);
  put("\nendobj\n");
}

void PDFObjectWriter::writeStream(int number, std::string_view entries, std::span<const std::uint8_t> data,
                                  StreamData kind)
{
  if (!beginObject(number))
    return;
  // Declared outside the branch because `data` is made to point into it and is read until the end.
  std::vector<std::uint8_t> deflated;
  if (kind == StreamData::Deflate) {
    PDFStreamDeflater deflater;
    deflater.append(data);
    deflated = deflater.finish();
    data = deflated;
  }
  std::string head = "<<";
  head += entries;
  // Data that is neither raw nor to be deflated here arrives already compressed and just gets the
  // filter entry.
  if (kind != StreamData::Raw)
    head += "/Filter/FlateDecode";
  head += "/Length ";
  appendPDFInteger(head, static_cast<long long>(data.size()));
  head += ">>\nstream\n";
  put(head);
  put(data);
  put("\nendstream\nendobj\n");
}

void PDFObjectWriter::writeDeflatedStream(int number, std::string_view entries, PDFStreamDeflater& deflater)
{
  // The length stands before the data, so the compressed size must be final first. A refused
  // object still drains the deflater, leaving it empty for its next use.
  deflater.close();
  if (!beginObject(number)) {
    deflater.drain([](std::span<const std::uint8_t>) {});
    return;
  }
  std::string head = "<<";
  head += entries;
  head += "/Filter/FlateDecode/Length ";
  appendPDFInteger(head, static_cast<long long>(deflater.deflatedSize()));
  head += ">>\nstream\n";
  put(head);
  if (!deflater.drain([this](std::span<const std::uint8_t> chunk) { put(chunk); }))
    fail("a page's content could not be read back from its temporary file");
  put("\nendstream\nendobj\n");
}

void PDFObjectWriter::requireVersion(int minor)
{
  // The version only rises, and stops at 1.7.
  minorVersion_ = std::max(minorVersion_, std::min(minor, 7));
}

std::string PDFObjectWriter::versionEntry() const
{
  // The header has already gone out saying 1.4, so a higher version has to be stated in the
  // catalog. Ask for this entry after the last version requirement.
  return minorVersion_ > 4 ? "/Version/1." + std::to_string(minorVersion_) : std::string();
}

Result<void> PDFObjectWriter::finish(int root)
{
  if (finished_)
    return Failure{"the PDF was already finished"};
  for (std::size_t i = 0; i < offsets_.size() && problem_.empty(); ++i) {
    if (offsets_[i] == 0)
      fail("object " + std::to_string(i + 1) + " was never written");
  }
  if (root < 1 || static_cast<std::size_t>(root) > offsets_.size())
    fail("the file has no catalog");
  if (problem_.empty()) {
    const std::uint64_t xref = offset_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (std::uint64_t offset : offsets_) {
      char entry[24];
      // A cross-reference entry must be exactly 20 bytes, hence the padding and the space before
      // the newline: offset 15 gives "0000000015 00000 n ".
      std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
      table += entry;
    }
    table += "trailer\n<</Size " + std::to_string(offsets_.size() + 1) + "/Root " + std::to_string(root) +
             " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    put(table);
  }
  // Set on failure too, so a second call is refused and later objects are ignored.
  finished_ = true;
  if (!problem_.empty())
    return Failure{problem_};
  return {};
}

void PDFObjectWriter::put(std::string_view text)
{
  put(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void PDFObjectWriter::put(std::span<const std::uint8_t> bytes)
{
  if (!problem_.empty() || bytes.empty())
    return;
  if (!sink_(bytes)) {
    fail("cannot write the PDF");
    return;
  }
  // Counts accepted bytes alone, which keeps the recorded offsets equal to positions in the
  // output.
  offset_ += bytes.size();
}

void PDFObjectWriter::fail(std::string reason)
{
  // The first reason is kept, as later ones tend to be its consequences.
  if (problem_.empty())
    problem_ = std::move(reason);
}

}  // namespace platform
