/*
 * Decodes a whole binary property list by opening a checked view and decoding its top object, or
 * returns the view's failure.
 */
#include "platform/plist/BinaryPlistReader.h"

#include "platform/plist/BinaryPlistView.h"
#include "platform/plist/PlistNode.h"

namespace platform {

PlistReadResult readBinaryPlist(std::span<const std::uint8_t> bytes, const PlistLimits& limits)
{
  Result<BinaryPlistView> view = BinaryPlistView::open(bytes, limits);
  if (!view)
    return view.failure();
  return view->root().decode();
}

}  // namespace platform
