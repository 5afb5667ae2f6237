/*
 * Picks the decoder from the first bytes and keeps a view, a decoded value or an error, from which
 * root() makes its node.
 */
#include "platform/plist/OpenedPlist.h"

namespace platform {

OpenedPlist::OpenedPlist(std::span<const std::uint8_t> bytes, const PlistLimits& limits)
{
  if (startsAsBinaryPlist(bytes)) {
    Result<BinaryPlistView> view = BinaryPlistView::open(bytes, limits);
    if (view)
      binary_ = *view;
    else
      error_ = view.error();
    // Bytes that start as binary but are refused are not tried as XML.
    return;
  }
  PlistReadResult decoded = fromXml(bytes, limits);
  if (decoded)
    decoded_ = std::move(decoded).value();
  else
    error_ = decoded.error();
}

PlistNode OpenedPlist::root() const
{
  if (!ok())
    return {};
  return binary_ ? binary_->root() : PlistNode(&decoded_);
}

}  // namespace platform
