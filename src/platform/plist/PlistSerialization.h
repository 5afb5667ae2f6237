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
#include "platform/runtime/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Bounds on what a reader accepts; writers keep to them too, so that whatever
// the program writes it can read back.
struct PlistLimits {
  // Input size, and also the total of string and data bytes once objects
  // shared by reference are counted at every use.
  std::size_t maxBytes = std::size_t(1) << 30;
  // Containers nested inside each other.
  std::size_t maxDepth = 512;
  // Values and dictionary keys, a shared object counted at every use.
  std::size_t maxElements = std::size_t(1) << 23;
};

// The value read, or why there is none.
using PlistReadResult = Result<PlistValue>;
// The encoded bytes, or why the value cannot be written.
using PlistWriteResult = Result<std::vector<std::uint8_t>>;

PlistWriteResult toBinary(const PlistValue& value, const PlistLimits& limits = {});
PlistWriteResult toXml(const PlistValue& value, const PlistLimits& limits = {});

PlistReadResult fromBinary(std::span<const std::uint8_t> bytes, const PlistLimits& limits = {});
PlistReadResult fromXml(std::span<const std::uint8_t> bytes, const PlistLimits& limits = {});
// Either format, told apart by the binary format's leading "bplist".
PlistReadResult fromBytes(std::span<const std::uint8_t> bytes, const PlistLimits& limits = {});

// Replaces the file at `path` atomically with the value in the binary format:
// on any failure the old file is left as it was.
Result<void> writeBinaryFile(const std::string& path, const PlistValue& value, const PlistLimits& limits = {});
// Reads a property list file in either format.
PlistReadResult readPlistFile(const std::string& path, const PlistLimits& limits = {});

}  // namespace platform
