/*
 * Decides whether an imported image is converted to a document's colour space, and converts it.
 * matchedImageForImage first rules out images that need no conversion, then puts the question
 * chosen by the preference, and only then converts.
 */
#include "io/color/PVDocumentColorMatching.h"

#include "graphics/services/PVSettingsHub.h"

#include "platform/color/RenderingIntent.h"
#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"

namespace {

constexpr std::int64_t kNeverMatch = 1;
constexpr std::int64_t kAskToMatch = 2;

bool hasProfileOf(const platform::Bitmap& bitmap, const platform::ColorSpacePtr& space)
{
  // An image without an embedded profile counts as a mismatch and goes on to the question.
  if (bitmap.profileData().empty())
    return false;
  const platform::ColorSpacePtr own = platform::ColorSpace::fromICCProfileData(bitmap.profileData());
  return own && *own == *space;
}

}  // namespace

bool PVDocumentColorMatching::askShouldMatch()
{
  platform::gui::Alert alert;
  alert.setMessageText(platform::localized("Color Space Mismatch"));
  alert.setInformativeText(
      platform::localized("Would you like to color match the image to the document color space ?"));
  alert.addButtonWithTitle(platform::localized("Color Match"));
  alert.addButtonWithTitle(platform::localized("Don't Color Match"));
  // The second button returns one more than the first. Only that answer declines; any other way
  // the alert ends counts as yes.
  return alert.runModal() != platform::gui::kAlertFirstButtonReturn + 1;
}

std::function<bool()> PVDocumentColorMatching::shouldMatchQuestion()
{
  // The preference is read now, not when the returned function is called, so a caller that keeps
  // the function keeps this choice.
  switch (PVSettingsHub::shared().shouldMatchImages()) {
  case kNeverMatch:
    return [] { return false; };
  case kAskToMatch:
    return [] { return askShouldMatch(); };
  default:
    return [] { return true; };
  }
}

platform::Image PVDocumentColorMatching::matchedImageForImage(const platform::Image& image,
                                                              const platform::ColorSpacePtr& space)
{
  const platform::Bitmap* bitmap = image.firstBitmap();
  if (!bitmap || !space || hasProfileOf(*bitmap, space))
    return image;
  if (!shouldMatchQuestion()())
    return image;
  // A stored number that is no known intent falls back to perceptual.
  const platform::RenderingIntent intent =
      platform::renderingIntentFromInteger(PVSettingsHub::shared().renderingIntent())
          .value_or(platform::RenderingIntent::Perceptual);
  std::optional<platform::Image> matched = image.matchToColorSpace(space, intent);
  // A failed conversion hands back the image unconverted instead of failing the import.
  return matched ? std::move(*matched) : image;
}
