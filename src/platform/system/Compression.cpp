#include "platform/system/Compression.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace platform {
namespace {

// Deflate cannot expand data by more than about 1032 to 1; a stream that
// claims more is damaged, and refusing it early avoids a huge allocation.
constexpr std::size_t kMaxDeflateRatio = 1032;
constexpr std::size_t kStreamOverhead = 64;
// The output a stream starts with; it doubles as the stream fills it.
constexpr std::size_t kFirstOutputBytes = std::size_t{1} << 16;

Failure fail(std::string reason)
{
  return Failure{std::move(reason)};
}

std::string zlibReason(int code)
{
  switch (code) {
  case Z_MEM_ERROR:
    return "zlib ran out of memory";
  case Z_BUF_ERROR:
    return "the data does not fit the expected length";
  case Z_DATA_ERROR:
    return "the compressed data is damaged or incomplete";
  default:
    return "zlib error " + std::to_string(code);
  }
}

bool fitsULong(std::size_t n)
{
  return n <= std::numeric_limits<uLong>::max();
}

}  // namespace

bool streamCanHold(std::size_t compressedSize, std::size_t length)
{
  return compressedSize >= (std::numeric_limits<std::size_t>::max() - kStreamOverhead) / kMaxDeflateRatio ||
         length <= compressedSize * kMaxDeflateRatio + kStreamOverhead;
}

Result<std::vector<std::uint8_t>> compressData(std::span<const std::uint8_t> bytes)
{
  if (!fitsULong(bytes.size()))
    return fail("the data is too large to compress");
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> out(length);
  int code = compress(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()));
  if (code != Z_OK)
    return fail(zlibReason(code));
  out.resize(length);
  return out;
}

Result<std::vector<std::uint8_t>> uncompressData(std::span<const std::uint8_t> compressed, std::size_t expectedLength,
                                                 std::size_t maxLength)
{
  if (expectedLength > maxLength)
    return fail("the expected length " + std::to_string(expectedLength) + " is above the limit of " +
                           std::to_string(maxLength) + " bytes");
  if (!streamCanHold(compressed.size(), expectedLength))
    return fail("the compressed data is too short for the expected length");
  if (!fitsULong(compressed.size()) || !fitsULong(expectedLength))
    return fail("the data is too large to uncompress");

  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return fail(zlibReason(Z_MEM_ERROR));
  // The output grows as the stream gives bytes, never to the length it is
  // said to hold before it holds it: damaged data claiming a gigabyte fails
  // at its first bad bytes without that gigabyte being taken. One spare
  // byte tells "longer than expected" from "exactly right".
  const std::size_t room = expectedLength + 1;
  std::vector<std::uint8_t> out(std::min(room, kFirstOutputBytes));
  std::size_t taken = 0;
  std::size_t made = 0;
  int code = Z_OK;
  while (code == Z_OK) {
    if (made == out.size()) {
      if (out.size() == room)
        break;
      out.resize(out.size() > room / 2 ? room : out.size() * 2);
    }
    const std::size_t inStep = std::min<std::size_t>(compressed.size() - taken, std::numeric_limits<uInt>::max());
    const std::size_t outStep = std::min<std::size_t>(out.size() - made, std::numeric_limits<uInt>::max());
    stream.next_in = const_cast<Bytef*>(compressed.data() + taken);
    stream.avail_in = static_cast<uInt>(inStep);
    stream.next_out = out.data() + made;
    stream.avail_out = static_cast<uInt>(outStep);
    code = inflate(&stream, Z_NO_FLUSH);
    taken += inStep - stream.avail_in;
    made += outStep - stream.avail_out;
    if (code == Z_BUF_ERROR && stream.avail_out != 0)
      code = Z_DATA_ERROR;  // the input ended inside the stream
    else if (code == Z_BUF_ERROR)
      code = Z_OK;
  }
  inflateEnd(&stream);
  if (made > expectedLength)
    return fail(zlibReason(Z_BUF_ERROR));
  if (code != Z_STREAM_END)
    return fail(zlibReason(code));
  if (made != expectedLength)
    return fail("the data uncompresses to " + std::to_string(made) + " bytes instead of " +
                           std::to_string(expectedLength));
  out.resize(made);
  return out;
}

}  // namespace platform
