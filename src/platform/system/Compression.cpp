#include "platform/system/Compression.h"

#include <limits>
#include <zlib.h>

namespace platform {
namespace {

// Deflate cannot expand data by more than about 1032 to 1; a stream that
// claims more is damaged, and refusing it early avoids a huge allocation.
constexpr std::size_t kMaxDeflateRatio = 1032;
constexpr std::size_t kStreamOverhead = 64;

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
  if (compressed.size() < (std::numeric_limits<std::size_t>::max() - kStreamOverhead) / kMaxDeflateRatio &&
      expectedLength > compressed.size() * kMaxDeflateRatio + kStreamOverhead)
    return fail("the compressed data is too short for the expected length");
  if (!fitsULong(compressed.size()) || !fitsULong(expectedLength))
    return fail("the data is too large to uncompress");

  // One spare byte lets zlib tell "longer than expected" from "exactly right".
  std::vector<std::uint8_t> out(expectedLength + 1);
  uLongf length = static_cast<uLongf>(out.size());
  int code = uncompress(out.data(), &length, compressed.data(), static_cast<uLong>(compressed.size()));
  if (code != Z_OK)
    return fail(zlibReason(code));
  if (length != expectedLength)
    return fail("the data uncompresses to " + std::to_string(length) + " bytes instead of " +
                           std::to_string(expectedLength));
  out.resize(length);
  return out;
}

}  // namespace platform
