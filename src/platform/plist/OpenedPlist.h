#pragma once
// A property list opened to be read through nodes (PlistNode), in either
// format: the binary format is read in place, checked whole and then decoded
// a piece at a time as the reader asks (BinaryPlistView); XML is decoded whole
// at once. Either way the input is checked as fromBytes checks it, and
// refused with the same messages.
//
// The bytes must outlive the opened list, and the list must stay where it is
// while nodes of it are in use.

#include "platform/plist/BinaryPlistView.h"
#include "platform/plist/PlistNode.h"
#include "platform/plist/PlistSerialization.h"

#include <optional>
#include <span>
#include <string>

namespace platform {

class OpenedPlist {
public:
  explicit OpenedPlist(std::span<const std::uint8_t> bytes, const PlistLimits& limits = {});
  OpenedPlist(const OpenedPlist&) = delete;
  OpenedPlist& operator=(const OpenedPlist&) = delete;

  bool ok() const { return error_.empty(); }
  // Why the bytes were refused; empty when they were not.
  const std::string& error() const { return error_; }

  // The top value; absent when the bytes were refused.
  PlistNode root() const;

private:
  std::optional<BinaryPlistView> binary_;
  PlistValue decoded_;
  std::string error_;
};

}  // namespace platform
