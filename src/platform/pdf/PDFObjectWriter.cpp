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
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  char buffer[400];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) {
    out += '0';
    return;
  }
  char* end = r.ptr;
  if (decimals > 0) {
    while (end[-1] == '0')
      --end;
    if (end[-1] == '.')
      --end;
  }
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text == "-0" ? std::string_view("0") : text;
}

// --- Deflating bit by bit ------------------------------------------------

struct PDFStreamDeflater::Stream {
  z_stream z{};
  bool open = false;
};

PDFStreamDeflater::PDFStreamDeflater() : stream_(std::make_unique<Stream>()) {}

PDFStreamDeflater::~PDFStreamDeflater()
{
  if (stream_->open)
    deflateEnd(&stream_->z);
}

void PDFStreamDeflater::append(std::string_view text)
{
  deflateInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false);
}

void PDFStreamDeflater::append(std::span<const std::uint8_t> bytes)
{
  deflateInput(bytes.data(), bytes.size(), false);
}

std::vector<std::uint8_t> PDFStreamDeflater::finish()
{
  deflateInput(nullptr, 0, true);
  deflateEnd(&stream_->z);
  stream_->open = false;
  appended_ = 0;
  return std::exchange(out_, {});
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
  do {
    const std::size_t take = std::min(size, kLargestInput);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(take);
    const bool last = finishing && take == size;
    int status = Z_OK;
    do {
      std::uint8_t outBuffer[16384];
      z.next_out = outBuffer;
      z.avail_out = sizeof outBuffer;
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out_.insert(out_.end(), outBuffer, outBuffer + (sizeof outBuffer - z.avail_out));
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
  std::vector<std::uint8_t> deflated;
  if (kind == StreamData::Deflate) {
    PDFStreamDeflater deflater;
    deflater.append(data);
    deflated = deflater.finish();
    data = deflated;
  }
  std::string head = "<<";
  head += entries;
  if (kind != StreamData::Raw)
    head += "/Filter/FlateDecode";
  head += "/Length ";
  appendPDFInteger(head, static_cast<long long>(data.size()));
  head += ">>\nstream\n";
  put(head);
  put(data);
  put("\nendstream\nendobj\n");
}

void PDFObjectWriter::requireVersion(int minor)
{
  minorVersion_ = std::max(minorVersion_, std::min(minor, 7));
}

std::string PDFObjectWriter::versionEntry() const
{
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
      std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
      table += entry;
    }
    table += "trailer\n<</Size " + std::to_string(offsets_.size() + 1) + "/Root " + std::to_string(root) +
             " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    put(table);
  }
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
  offset_ += bytes.size();
}

void PDFObjectWriter::fail(std::string reason)
{
  if (problem_.empty())
    problem_ = std::move(reason);
}

}  // namespace platform
