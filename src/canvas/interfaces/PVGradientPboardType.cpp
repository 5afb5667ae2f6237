/*
 * Carries a gradient fill over the pasteboard as a token from the shared in-process table. Writing
 * puts the token, and the swatch index if there is one, into a dictionary; reading takes the
 * number back out and has the table resolve it against the same pasteboard. Both readers fetch the
 * dictionary through one helper.
 */
#include "canvas/interfaces/PVGradientPboardType.h"

#include "graphics/paint/PVGradientFill.h"
#include "platform/gui/transfer/InProcessObjects.h"

namespace {

// The returned pointer points into `holder`, so the caller must keep `holder` alive and unchanged
// while using it. Null covers both an absent property list and one that is not a dictionary.
const platform::PlistDictionary* gradientDictionary(const platform::gui::Pasteboard& pasteboard,
                                                    std::optional<platform::PlistValue>& holder)
{
  holder = pasteboard.propertyListForType(PVGradientPboardType);
  return holder ? holder->asDictionary() : nullptr;
}

}  // namespace

bool PVGradientPboard::writeGradient(platform::gui::Pasteboard& pasteboard, const std::shared_ptr<PVGradientFill>& fill,
                                     std::optional<std::int64_t> previousSwatchIndex)
{
  // Checked before the types are declared, so a null fill leaves the pasteboard as it was.
  if (!fill)
    return false;
  platform::PlistDictionary dict{
      {PVPboardGradientKey, platform::PlistValue(platform::gui::InProcessObjects::shared().tokenFor(fill))}};
  // The key is left out when there is no index, which keeps swatch 0 distinct from no swatch at
  // all.
  if (previousSwatchIndex)
    dict[PVPreviousSwatchIndex] = platform::PlistValue(*previousSwatchIndex);
  pasteboard.declareTypes({PVGradientPboardType});
  return pasteboard.setPropertyList(platform::PlistValue(std::move(dict)), PVGradientPboardType);
}

std::shared_ptr<PVGradientFill> PVGradientPboard::readGradient(const platform::gui::Pasteboard& pasteboard)
{
  std::optional<platform::PlistValue> holder;
  const platform::PlistDictionary* dict = gradientDictionary(pasteboard, holder);
  const std::optional<std::int64_t> number = dict ? dict->integer(PVPboardGradientKey) : std::nullopt;
  if (!number)
    return nullptr;
  return platform::gui::InProcessObjects::shared().resolve<PVGradientFill>(pasteboard, *number);
}

std::optional<std::int64_t> PVGradientPboard::previousSwatchIndex(const platform::gui::Pasteboard& pasteboard)
{
  std::optional<platform::PlistValue> holder;
  const platform::PlistDictionary* dict = gradientDictionary(pasteboard, holder);
  return dict ? dict->integer(PVPreviousSwatchIndex) : std::nullopt;
}
