/*
 * Carries a brush through a pasteboard as a property list that holds a token instead of the brush
 * itself. write() fills the list, contents() checks and unpacks it, and brush() turns the unpacked
 * token back into the object, so a receiver calls the last two in that order.
 */
#include "canvas/interfaces/PVBrushPboardType.h"

#include "graphics/brushes/PVBrush.h"
#include "platform/gui/transfer/InProcessObjects.h"
#include "platform/gui/transfer/Pasteboard.h"

namespace PVBrushPboard {

bool write(platform::gui::Pasteboard& pasteboard, const std::shared_ptr<PVBrush>& brush, const std::string& senderClass,
           bool isCopy)
{
  // A null brush returns before the pasteboard is touched, so its earlier contents stay.
  if (!brush)
    return false;
  pasteboard.declareTypes({PVBrushPboardType});
  const platform::PlistDictionary dictionary{
      {PVPboardBrushKey, platform::PlistValue(platform::gui::InProcessObjects::shared().tokenFor(brush))},
      {PVPboardBrushSenderClassKey, platform::PlistValue(senderClass)},
      {PVPboardBrushIsCopyKey, platform::PlistValue(isCopy)}};
  return pasteboard.setPropertyList(platform::PlistValue(dictionary), PVBrushPboardType);
}

std::optional<Contents> contents(const platform::gui::Pasteboard& pasteboard)
{
  const std::optional<platform::PlistValue> list = pasteboard.propertyListForType(PVBrushPboardType);
  const platform::PlistDictionary* dictionary = list ? list->asDictionary() : nullptr;
  if (!dictionary)
    return std::nullopt;
  const auto token = dictionary->find(PVPboardBrushKey);
  const auto sender = dictionary->find(PVPboardBrushSenderClassKey);
  // Both finds are checked against end() first, since the later tests dereference them.
  if (token == dictionary->end() || sender == dictionary->end() || !token->second.asInteger() ||
      !sender->second.asString())
    return std::nullopt;
  Contents contents;
  contents.token = *token->second.asInteger();
  contents.senderClass = *sender->second.asString();
  // Unlike the other two keys this one may be absent or not a boolean; isCopy then stays false.
  if (const auto copy = dictionary->find(PVPboardBrushIsCopyKey); copy != dictionary->end() && copy->second.asBool())
    contents.isCopy = *copy->second.asBool();
  return contents;
}

std::shared_ptr<PVBrush> brush(const platform::gui::Pasteboard& pasteboard, const Contents& contents)
{
  return platform::gui::InProcessObjects::shared().resolve<PVBrush>(pasteboard, contents.token);
}

}  // namespace PVBrushPboard
