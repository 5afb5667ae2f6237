#pragma once
// Property lists in the binary and XML formats. Writers never throw: they
// answer the bytes or why they could not. Readers treat their input as hostile:
// anything that is not a property list within the limits below is refused
// with a message, never half-read.
//
// What the formats keep:
// - binary: every value bit for bit, dates included;
// - XML: reals lose the sign of zero and NaN payloads, dates keep whole
//   seconds only and must be finite and within some 30,000 years of 2001.
// A null value exists in memory only; a value holding one cannot be written.
// Strings must be UTF-8 without NUL characters. Integers beyond the signed
// 64-bit range and object kinds the value type lacks (UIDs, null objects)
// are refused when read.

#include "platform/plist/PlistValue.h"
#include "platform/plist/PlistWriter.h"
#include "platform/runtime/Result.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Bounds on what a reader accepts; writers keep to them too, so that whatever
// the program writes it can read back. Apart from the input size, nothing caps
// how large an honest document may be: what a file may cost once decoded grows
// with its real size.
struct PlistLimits {
  // Input size.
  std::size_t maxBytes = std::size_t(1) << 30;
  // Containers nested inside each other.
  std::size_t maxDepth = 512;
  // Values and dictionary keys, a shared object counted at every use: only for
  // callers that know their archive is small.
  std::size_t maxElements = std::numeric_limits<std::size_t>::max();
  // What the decoded values may amount to (see decodedCost), a shared object
  // counted at every use: this many bytes per input byte, and never less than
  // the floor. A reference of a byte or more cannot stand for more than this
  // in an honest file; a file built to expand its shared objects can.
  std::size_t decodedPerInputByte = 128;
  std::size_t decodedFloor = std::size_t(256) << 20;
};

// For files that hold a whole design: no cap on the input size. A binary
// file is read where it lies, every count and offset in it is checked
// against its own bytes, and what it decodes to against decodedBudget of its
// size: a file cannot claim more than it holds, so whatever design the
// program holds it can save and read back. XML, which is parsed whole into
// a tree several times its size, keeps kMaxXmlBytes.
inline constexpr PlistLimits kWholeDesignLimits{.maxBytes = std::numeric_limits<std::size_t>::max()};
// The largest XML property list read or written, whatever the limits allow.
inline constexpr std::size_t kMaxXmlBytes = std::size_t(1) << 30;

// What a value costs once decoded: its string and data bytes, and a share for
// every value and key.
constexpr std::uint64_t kDecodedElementCost = 32;
constexpr std::uint64_t decodedCost(std::uint64_t elements, std::uint64_t payloadBytes)
{
  return elements * kDecodedElementCost + payloadBytes;
}

// What the values decoded from `inputBytes` may cost.
constexpr std::uint64_t decodedBudget(const PlistLimits& limits, std::uint64_t inputBytes)
{
  const std::uint64_t perByte = limits.decodedPerInputByte;
  const std::uint64_t proportional =
      perByte != 0 && inputBytes > std::numeric_limits<std::uint64_t>::max() / perByte
          ? std::numeric_limits<std::uint64_t>::max()
          : inputBytes * perByte;
  // Capped well below overflow, so counts checked against it can be added up.
  constexpr std::uint64_t kCeiling = std::uint64_t(1) << 60;
  return std::min(kCeiling, std::max<std::uint64_t>(limits.decodedFloor, proportional));
}

// The value read, or why there is none.
using PlistReadResult = Result<PlistValue>;
// The encoded bytes, or why the value cannot be written.
using PlistWriteResult = Result<std::vector<std::uint8_t>>;

PlistWriteResult toBinary(const PlistValue& value, const PlistLimits& limits = {});
// What `produce` hands over, encoded as it comes (see PlistWriter). The
// encoding first tries references sized for `objectEstimate` objects, and
// asks `produce` again with wider ones when there are more.
PlistWriteResult toBinary(const PlistProducer& produce, std::uint64_t objectEstimate, const PlistLimits& limits = {});
PlistWriteResult toXml(const PlistValue& value, const PlistLimits& limits = {});

PlistReadResult fromBinary(std::span<const std::uint8_t> bytes, const PlistLimits& limits = {});
PlistReadResult fromXml(std::span<const std::uint8_t> bytes, const PlistLimits& limits = {});
// Either format, told apart by the binary format's leading "bplist".
PlistReadResult fromBytes(std::span<const std::uint8_t> bytes, const PlistLimits& limits = {});
// True when `bytes` start as the binary format does: fromBytes reads them as binary.
bool startsAsBinaryPlist(std::span<const std::uint8_t> bytes);

// Replaces the file at `path` atomically with the value in the binary format:
// on any failure the old file is left as it was.
Result<void> writeBinaryFile(const std::string& path, const PlistValue& value, const PlistLimits& limits = {});
// The same, taking `value` apart as its encoding is written, so that a large
// value is not held twice.
Result<void> writeBinaryFile(const std::string& path, PlistValue&& value, const PlistLimits& limits = {});
// The same for what `produce` hands over, written to the file as it comes,
// so that the whole value never stands in memory; `objectEstimate` as for
// toBinary. Should `produce` be asked again, it writes a new file.
Result<void> writeBinaryFile(const std::string& path, const PlistProducer& produce, std::uint64_t objectEstimate,
                             const PlistLimits& limits = {});
// Reads a property list file in either format.
PlistReadResult readPlistFile(const std::string& path, const PlistLimits& limits = {});

}  // namespace platform
