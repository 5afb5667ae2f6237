/*
 * Reads, edits, copies and writes one brush whose whole state is a dictionary from short keys to
 * variant values. Getters look an entry up and fall back to a default when it is missing or of
 * another kind, while setters store the value and, for painting parameters, then announce the
 * change. Loading builds a complete new dictionary from a property list and swaps it in at the
 * end. Writing does the reverse: it cleans the dictionary, turns the brush black, makes the
 * dictionary and images, then restores the colour. The motif is held by shared pointer, so code
 * that recolours or converts it changes the list for everyone holding it, unless copyMe made a
 * separate one.
 */
#include "graphics/brushes/PVBrush.h"

#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "graphics/brushes/PVStrokeImageGenerator.h"

#include "geometry/KeyedArchiving.h"

#include "platform/runtime/DebugLog.h"
#include "platform/images/ImageDecoder.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/system/ResourceLocator.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>

using platform::Color;
using platform::Image;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

constexpr char kBrushGenerationKey[] = "BrushGeneration";     // real: the brush dictionary's generation
constexpr char kFileGenerationKey[] = "FileGeneration";       // real: the brush file's generation
constexpr char kOldSupportingFileKey[] = "SupportingFile";    // string: an older entry cleaning drops
constexpr platform::Size kThumbnailSize{32, 32};
constexpr platform::Size kStrokeImageSize{256, 64};
constexpr double kImageSafetyFactor = 1.1;

// Stands in for a missing colour, and is the colour brush files are written in.
Color opaqueBlack()
{
  return Color::calibratedRGB(0, 0, 0, 1);
}

// A colour that has no conversion to calibrated RGB is kept as it came, so callers get a colour in
// either case.
Color inCalibratedRGB(const Color& color)
{
  return color.colorUsingColorSpace(platform::ColorSpace::calibratedRGB()).value_or(color);
}

// Keys each type does not use; every type also loses the stored images.
std::vector<std::string_view> keysUnusedByType(std::int64_t type)
{
  switch (type) {
  case PVBrush::kSmooth:
    return {kAngleJitterKey, kNumHairsKey,     kNumShadesKey,   kHairWidthKey, kMotifSpacingKey,
            kAlignToPathKey, kGraphicsListKey, kStrokeImageKey, kThumbnailKey, kColorsInListTypeKey};
  case PVBrush::kObject:
    return {kNumHairsKey, kNumShadesKey, kHairWidthKey, kStrokeImageKey, kThumbnailKey, kSmoothnessPercentKey};
  case PVBrush::kMultiHair:
    return {kAngleJitterKey,  kNumShadesKey,   kMotifSpacingKey, kAlignToPathKey,
            kGraphicsListKey, kStrokeImageKey, kThumbnailKey,    kColorsInListTypeKey};
  case PVBrush::kShaded:
    return {kAngleJitterKey,  kNumHairsKey,    kHairWidthKey, kMotifSpacingKey,    kAlignToPathKey,
            kGraphicsListKey, kStrokeImageKey, kThumbnailKey, kColorsInListTypeKey};
  // A type outside the four, such as the 0 read when no type is stored, drops nothing through this
  // list.
  default:
    return {};
  }
}

// Callers may pass no report, in which case the message is dropped and the repair still takes
// place.
void report(platform::ProblemReport* repairs, std::string text)
{
  if (repairs)
    repairs->report(std::move(text));
}

// A count the tools size their work by: an integer within bounds, or absent.
bool storedCountIsSound(const PlistDictionary& dict, std::string_view key)
{
  const PlistValue* value = dict.value(key);
  if (!value)
    return true;
  std::optional<std::int64_t> count = value->asInteger();
  return count && *count >= 0 && *count <= PVBrush::kMaxStoredCount;
}

// None both when the resource is not found and when it cannot be decoded, so a missing picture
// only costs the caller its thumbnail.
std::optional<Image> resourceImage(const char* name)
{
  std::optional<std::string> path = platform::resourcePath(name);
  if (!path)
    return std::nullopt;
  platform::ImageDecodeResult decoded = platform::decodeImageFile(*path);
  if (!decoded)
    return std::nullopt;
  return std::move(decoded).value();
}

// Every pixel takes `color` and keeps its own alpha.
std::optional<Image> tinted(const Image& image, const Color& color)
{
  const platform::Bitmap* bitmap = image.firstBitmap();
  if (!bitmap)
    return std::nullopt;
  // The work is done in pixels, not in the image's own size, so the copy keeps the full resolution
  // of the bitmap.
  const platform::Rect whole{{0, 0}, {double(bitmap->pixelsWide()), double(bitmap->pixelsHigh())}};
  std::optional<Image> result = Image::withPixelSize(
      whole.size, platform::ColorSpace::calibratedRGB(), platform::RenderingIntent::Default, true,
      [&](platform::GraphicsContext& context) {
        // The bitmap has to be drawn before the mode changes: SourceIn keeps the fill only in
        // proportion to the alpha already there, so the picture acts as a stencil for the colour.
        context.drawBitmap(*bitmap, whole);
        context.setCompositeOperation(platform::CompositeOperation::SourceIn);
        context.setFillColor(color);
        context.fillRect(whole);
      });
  // The new image was made at pixel size. Taking over the original size keeps an image of, say, 64
  // pixels shown at 32 units from doubling on screen.
  if (result)
    result->setSize(image.size());
  return result;
}

}  // namespace

PVBrush::PVBrush()
{
  storeGenerations();
}

// Writes the current generation numbers over whatever is there. Loading replaces the whole
// dictionary, so a loaded brush carries the numbers of its source until writeBrushToFile calls
// this again.
void PVBrush::storeGenerations()
{
  brushInfo_[kBrushGenerationKey] = PlistValue(kBrushGeneration);
  brushInfo_[kFileGenerationKey] = PlistValue(kFileGeneration);
}

// --- Plain values ------------------------------------------------------------

const PlistValue* PVBrush::plistValue(std::string_view key) const
{
  auto found = brushInfo_.find(key);
  if (found == brushInfo_.end())
    return nullptr;
  return std::get_if<PlistValue>(&found->second);
}

// Tries the integer form first and falls back to a real, so 3.7 reads as 3 and -3.7 as -3.
std::int64_t PVBrush::integerValue(std::string_view key) const
{
  const PlistValue* value = plistValue(key);
  if (!value)
    return 0;
  if (std::optional<std::int64_t> integer = value->asInteger())
    return *integer;
  // The bound of 9e18 lies just under the largest 64-bit integer, about 9.22e18. Casting a real
  // beyond that range, or one that is not finite, would be undefined behaviour.
  std::optional<double> real = value->asReal();
  // A stored real is read as the integer it truncates to; absurd values as 0.
  if (real && std::isfinite(*real) && std::abs(*real) < 9e18)
    return static_cast<std::int64_t>(*real);
  return 0;
}

double PVBrush::realValue(std::string_view key) const
{
  const PlistValue* value = plistValue(key);
  return value ? value->asNumber().value_or(0) : 0;
}

// Replaces the entry whatever kind it held before, and announces nothing; setters of painting
// parameters post the notification themselves.
void PVBrush::setPlistValue(const std::string& key, PlistValue value)
{
  brushInfo_[key] = std::move(value);
}

// Neither posts a notification nor removes entries the new type has no use for; those stay until
// cleanBrushDictionary runs.
void PVBrush::setBrushType(std::int64_t type)
{
  setPlistValue(kBrushTypeKey, type);
}

std::optional<std::string> PVBrush::brushName() const
{
  const PlistValue* value = plistValue(kBrushNameKey);
  if (!value || !value->asString())
    return std::nullopt;
  return *value->asString();
}

void PVBrush::setBrushName(const std::string& name)
{
  setPlistValue(kBrushNameKey, name);
}

// Like the other parameter setters that announce a change, this stores before it posts, so an
// observer reading the brush finds the new value.
void PVBrush::setPositionJitter(double value)
{
  setPlistValue(kPositionJitterKey, value);
  postChangeNotification();
}

void PVBrush::setWidthJitter(double value)
{
  setPlistValue(kWidthJitterKey, value);
  postChangeNotification();
}

void PVBrush::setAngleJitter(double value)
{
  setPlistValue(kAngleJitterKey, value);
  postChangeNotification();
}

void PVBrush::setNumHairs(std::int64_t count)
{
  setPlistValue(kNumHairsKey, count);
  postChangeNotification();
}

void PVBrush::setNumShades(std::int64_t count)
{
  setPlistValue(kNumShadesKey, count);
  postChangeNotification();
}

void PVBrush::setHairWidth(double width)
{
  setPlistValue(kHairWidthKey, width);
  postChangeNotification();
}

void PVBrush::setMotifSpacing(double spacing)
{
  setPlistValue(kMotifSpacingKey, spacing);
  postChangeNotification();
}

bool PVBrush::alignToPath() const
{
  const PlistValue* value = plistValue(kAlignToPathKey);
  if (!value)
    return false;
  // A flag may be stored as a boolean or as a number; in the second case anything but 0 counts as
  // true.
  if (std::optional<bool> flag = value->asBool())
    return *flag;
  return value->asNumber().value_or(0) != 0;
}

void PVBrush::setAlignToPath(bool align)
{
  setPlistValue(kAlignToPathKey, align);
  postChangeNotification();
}

// Answers the brush's own list, not a copy: edits made through the pointer change the brush,
// without a notification.
std::shared_ptr<PVDisplayList> PVBrush::graphicsList() const
{
  auto found = brushInfo_.find(kGraphicsListKey);
  if (found == brushInfo_.end())
    return nullptr;
  const auto* list = std::get_if<std::shared_ptr<PVDisplayList>>(&found->second);
  return list ? *list : nullptr;
}

void PVBrush::setGraphicsList(std::shared_ptr<PVDisplayList> list)
{
  // Erasing the entry instead of storing a null pointer lets propertyListRepresentation follow the
  // list pointers it finds here without a check.
  if (!list) {
    brushInfo_.erase(kGraphicsListKey);
    return;
  }
  brushInfo_[kGraphicsListKey] = std::move(list);
}

void PVBrush::setColorsInListType(std::int64_t type)
{
  setPlistValue(kColorsInListTypeKey, type);
}

void PVBrush::setMaxBrushWidth(double width)
{
  setPlistValue(kMaxBrushWidthKey, width);
  postChangeNotification();
}

void PVBrush::setMinBrushWidth(double width)
{
  setPlistValue(kMinBrushWidthKey, width);
  postChangeNotification();
}

double PVBrush::brushSmoothnessPercent() const
{
  const PlistValue* value = plistValue(kSmoothnessPercentKey);
  if (!value)
    return 1;
  // The fallback is 1 and not the 0 of realValue, both for a missing entry and for one that is not
  // a number.
  return value->asNumber().value_or(1);
}

void PVBrush::setBrushSmoothnessPercent(double percent)
{
  setPlistValue(kSmoothnessPercentKey, percent);
  postChangeNotification();
}

std::optional<std::string> PVBrush::supportingFile() const
{
  const PlistValue* value = plistValue(kSupportingFileKey);
  if (!value || !value->asString())
    return std::nullopt;
  return *value->asString();
}

void PVBrush::setSupportingFile(const std::string& path)
{
  setPlistValue(kSupportingFileKey, path);
}

// With a relative spacing of 0.5 and a motif box of 30 by 40, the diagonal is 50 and the answer
// 25.
double PVBrush::absoluteMotifSpacing() const
{
  std::shared_ptr<PVDisplayList> list = graphicsList();
  if (!list)
    return 0;
  const platform::Rect box = list->bbox();
  return motifSpacing() * std::hypot(box.size.width, box.size.height);
}

double PVBrush::brushSquaredSmoothingError() const
{
  const double p = brushSmoothnessPercent();
  // The constants multiply to 0.25, so the default brushes' smoothness of 12 gives 0.25 * 144 =
  // 36.
  return p * (0.0001 * p) * 50 * 50;
}

void PVBrush::scaleForTransform(const platform::AffineTransform& transform, std::int64_t type)
{
  // Types from 128 up are folded onto the low ones, so 129 is handled as 1, while 2 and 130 both
  // leave the brush alone.
  const std::int64_t code = type >= 128 ? type - 128 : type;
  if (code != 1)
    return;
  const platform::TransformStruct& m = transform.transformStruct();
  // Signs are dropped so that a mirrored stroke keeps positive widths. Scales of 2 and -4 give s =
  // 3, which turns a maximum width of 25 into 75.
  const double s = (std::abs(m.m11) + std::abs(m.m22)) / 2;
  // Each of the three setters posts its own notification, so observers hear of the scaling in
  // steps, the first while the other two values are still old.
  setMaxBrushWidth(maxBrushWidth() * s);
  setMinBrushWidth(minBrushWidth() * s);
  setBrushSmoothnessPercent(brushSmoothnessPercent() * s);
}

// --- Colour ------------------------------------------------------------------

Color PVBrush::brushColor() const
{
  auto found = brushInfo_.find(kBrushColorKey);
  if (found != brushInfo_.end())
    if (const auto* color = std::get_if<Color>(&found->second))
      return *color;
  return opaqueBlack();
}

void PVBrush::setBrushColor(const std::optional<Color>& color)
{
  // Removing the colour leaves the motif as it was last coloured, although brushColor answers
  // black from then on.
  if (!color) {
    brushInfo_.erase(kBrushColorKey);
    return;
  }
  const Color converted = inCalibratedRGB(*color);
  brushInfo_[kBrushColorKey] = converted;
  // The motif gets the converted colour, the same one that was stored, and gets it before
  // observers are told.
  giveColorToMotif(converted);
  postChangeNotification();
}

void PVBrush::giveColorToMotif(const Color& color)
{
  std::shared_ptr<PVDisplayList> list = graphicsList();
  if (!list)
    return;
  // A missing entry reads as 0, so a motif with nothing stored about its colours has its strokes
  // recoloured. Values other than 0 and 1 leave the motif its own colours.
  const std::int64_t how = colorsInListType();
  if (how != 0 && how != 1)
    return;
  for (const auto& graphic : list->flatList(true)) {
    if (how == 1)
      graphic->setFill(std::optional<Color>(color));
    else
      graphic->setStrokeColor(std::optional<Color>(color));
  }
}

void PVBrush::convertToNonColorway()
{
  if (std::shared_ptr<PVDisplayList> list = graphicsList())
    list->convertToNonColorway();
}

void PVBrush::matchToColorSpace(const platform::ColorSpacePtr& space)
{
  if (std::shared_ptr<PVDisplayList> list = graphicsList())
    list->matchToColorSpace(space);
}

// --- Images ------------------------------------------------------------------

std::optional<Image> PVBrush::makeThumbnail() const
{
  return makeThumbnailSized(kThumbnailSize);
}

// The size counts only for object brushes. The other three types pick a resource picture and leave
// the switch to be tinted below, while an object brush without a motif, or an unknown type, has no
// thumbnail.
std::optional<Image> PVBrush::makeThumbnailSized(platform::Size size) const
{
  const char* resource = nullptr;
  switch (brushType()) {
  case kSmooth:
    resource = "brushSmooth.tif";
    break;
  case kMultiHair:
    resource = "brushMulti.tif";
    break;
  case kShaded:
    resource = "brushShaded.tif";
    break;
  case kObject: {
    std::shared_ptr<PVDisplayList> list = graphicsList();
    if (!list)
      return std::nullopt;
    // A thumbnail looks the same whatever the canvas or an export is doing.
    return list->imageOfListAtFixedSize(size, kImageSafetyFactor, std::nullopt, false, true,
                                        PVDrawOptions{.suppressShadows = true}, std::nullopt, true,
                                        platform::ColorSpace::genericRGB());
  }
  default:
    return std::nullopt;
  }
  std::optional<Image> image = resourceImage(resource);
  if (!image)
    return std::nullopt;
  return tinted(*image, brushColor());
}

// A stored image is answered as it is, even if the colour or a parameter changed since. Without
// one, each call makes the image afresh, so callers that draw often should keep the result.
std::optional<Image> PVBrush::thumbnail() const
{
  auto found = brushInfo_.find(kThumbnailKey);
  if (found != brushInfo_.end())
    if (const auto* image = std::get_if<Image>(&found->second))
      return *image;
  return makeThumbnail();
}

std::optional<Image> PVBrush::strokeImage() const
{
  auto found = brushInfo_.find(kStrokeImageKey);
  if (found != brushInfo_.end())
    if (const auto* image = std::get_if<Image>(&found->second))
      return *image;
  return makeStrokeImageWithBackgroundColor(std::nullopt);
}

std::optional<Image> PVBrush::makeStrokeImageWithBackgroundColor(const std::optional<Color>& backgroundColor) const
{
  // Without a shared generator there is no stroke image, which callers must treat as an ordinary
  // outcome.
  PVStrokeImageGenerator* generator = PVStrokeImageGenerator::sharedStrokeImageGenerator();
  if (!generator)
    return std::nullopt;
  return generator->strokeImageForBrush(*this, kStrokeImageSize, kImageSafetyFactor, backgroundColor);
}

void PVBrush::postChangeNotification() const
{
  platform::NotificationCenter::defaultCenter().post(PVBrushCharacteristicsChanged, this);
}

// Goes by the type stored at this moment, so the type has to be set before cleaning. Cleaning an
// object brush as a smooth one would lose its motif.
void PVBrush::cleanBrushDictionary()
{
  brushInfo_.erase(kOldSupportingFileKey);
  for (std::string_view key : keysUnusedByType(brushType())) {
    auto found = brushInfo_.find(key);
    if (found != brushInfo_.end())
      brushInfo_.erase(found);
  }
}

// --- Copies ------------------------------------------------------------------

std::shared_ptr<PVBrush> PVBrush::lightweightCopyMe() const
{
  // Works on a copy of the dictionary, so this brush keeps its entries. The colour stays in the
  // copy, whereas an object brush's copy ends up without its motif.
  BrushInfo info = brushInfo_;
  info.erase(kGraphicsListKey);
  info.erase(kBrushNameKey);
  info.erase(kSupportingFileKey);
  auto copy = std::make_shared<PVBrush>(std::move(info));
  copy->cleanBrushDictionary();
  return copy;
}

std::shared_ptr<PVBrush> PVBrush::copyMe() const
{
  BrushInfo info = brushInfo_;
  if (std::shared_ptr<PVDisplayList> list = graphicsList()) {
    // Only an empty list is turned away here; an object brush with no list at all is still copied,
    // without a motif.
    if (list->count() == 0 && brushType() == kObject)
      return nullptr;
    // The motif's copies belong to no document: they take no serial numbers.
    ScopedSerialNumRegistry noRegistry(nullptr);
    // The copied dictionary still points to the original list. Putting a deep copy in its place is
    // what allows the conversion below to change the new brush alone.
    info[kGraphicsListKey] = std::shared_ptr<PVDisplayList>(list->deepCopyMe());
  }
  info.erase(kSupportingFileKey);
  auto copy = std::make_shared<PVBrush>(std::move(info));
  copy->cleanBrushDictionary();
  copy->convertToNonColorway();
  return copy;
}

// --- Property lists and files ------------------------------------------------

PlistDictionary PVBrush::propertyListRepresentation() const
{
  PlistDictionary dict;
  for (const auto& [key, value] : brushInfo_) {
    // These entries are skipped by key. Whoever needs the colour or the images in the stored form
    // has to add them, as writeBrushToFile does.
    if (key == kStrokeImageKey || key == kThumbnailKey || key == kBrushColorKey || key == kSupportingFileKey)
      continue;
    if (const auto* plain = std::get_if<PlistValue>(&value)) {
      dict[key] = *plain;
    } else if (const auto* list = std::get_if<std::shared_ptr<PVDisplayList>>(&value)) {
      PVContextInfo context;
      dict[key] = (*list)->propertyListRepresentation(context);
    }
  }
  return dict;
}

platform::Result<void> PVBrush::loadBrushFromPropertyList(const PlistDictionary& dict,
                                                          platform::ProblemReport* repairs,
                                                          platform::ReadBudget* budget)
{
  platform::ReadBudget ownBudget;
  // A reference, so that charges reach the caller's budget directly when there is one.
  platform::ReadBudget& spend = budget ? *budget : ownBudget;
  // All refusals come before anything is built, and the new dictionary stays in a local until the
  // last step, so a failed load leaves the brush as it was.
  for (std::string_view key : {kNumHairsKey, kNumShadesKey}) {
    if (!storedCountIsSound(dict, key))
      return platform::Failure{"A brush with an unusable count under \"" + std::string(key) + "\" was refused."};
  }
  const PlistValue* motif = dict.value(kGraphicsListKey);
  if (motif && !motif->asDictionary())
    return platform::Failure{"A brush whose motif is not a graphics list was refused."};

  // Entries are first taken over as plain values, unknown keys included; colour, motif and images
  // are then replaced by their in-memory forms.
  BrushInfo info;
  for (const auto& [key, value] : dict)
    if (key != kSupportingFileKey)
      info[key] = value;

  // Black is put in first, so a dictionary with no colour gives a black brush without a report.
  // That is the normal case for the output of propertyListRepresentation, which leaves the colour
  // out; only a colour that is there but unreadable is reported.
  info[kBrushColorKey] = opaqueBlack();
  if (const PlistValue* stored = dict.value(kBrushColorKey)) {
    std::optional<Color> color;
    if (const platform::PlistData* data = stored->asData())
      color = unarchiveColor(*data);
    if (color)
      info[kBrushColorKey] = *color;
    else
      report(repairs, "A brush colour could not be read; the brush is black.");
  }

  if (motif) {
    // Motif graphics belong to no document: a context of their own, with
    // no registry to number them and no colour table, whatever document
    // read this brush is part of.
    // Its pictures spend the budget of the read all the same.
    PVContextInfo context;
    // The context holds a budget of its own, so the amount is copied in here and copied back after
    // the load. Without the copy back, the motif's pictures would not count against the images
    // read below or the rest of the document.
    context.budget = spend;
    std::shared_ptr<PVDisplayList> list =
        PVDisplayList::loadDisplayListFromPropertyListRepresentation(*motif->asDictionary(), context);
    spend = context.budget;
    if (repairs) {
      // The motif's problems are filed under their own place in the report, so a reader can tell
      // them from those of the brush itself.
      platform::ProblemReport::Place inMotif(*repairs, "motif");
      repairs->append(context.problems);
    }
    info[kGraphicsListKey] = std::move(list);
  }

  for (const char* key : {kThumbnailKey, kStrokeImageKey}) {
    const PlistValue* stored = dict.value(key);
    if (!stored)
      continue;
    // The raw data goes first, so an image that fails to decode leaves no entry behind. The data
    // is still read from the source dictionary, which this does not touch.
    info.erase(key);
    std::optional<Image> image;
    // A missing image alone does not say why it failed. If the refusal count rose during the call,
    // the budget turned it down; otherwise the data was unreadable.
    const std::uint64_t refusalsBefore = spend.refusals();
    if (const platform::PlistData* data = stored->asData())
      image = unarchiveImage(*data, &spend);
    if (image)
      info[key] = std::move(*image);
    else if (spend.refusals() != refusalsBefore)
      // The images are made again from the brush when it is written.
      report(repairs, std::string("A stored brush image under \"") + key +
                          "\" was left out: it would take more memory than a document may use (" +
                          std::to_string(spend.limits().bytes >> 20) + " MB in all).");
    else
      report(repairs, std::string("A stored brush image under \"") + key + "\" could not be read and was left out.");
  }
  // Not a repair: strokeImage makes an image on request when none is stored.
  if (!dict.value(kStrokeImageKey))
    platform::debugLog("No stroke image");

  brushInfo_ = std::move(info);
  return {};
}

platform::Result<void> PVBrush::loadBrushFromFile(const std::string& path, platform::ProblemReport* repairs,
                                                  platform::ReadBudget* budget)
{
  platform::PlistReadResult read = platform::readPlistFile(path);
  if (!read.ok())
    return platform::Failure{"The brush file \"" + path + "\" could not be read: " + read.error()};
  const PlistDictionary* dict = read.value().asDictionary();
  if (!dict)
    return platform::Failure{"The brush file \"" + path + "\" does not hold a brush."};
  return loadBrushFromPropertyList(*dict, repairs, budget);
}

// Changes the brush in memory too. If the final write fails, the brush is already cleaned and
// renamed, but has its colour back.
platform::Result<void> PVBrush::writeBrushToFile(const std::string& path)
{
  if (brushType() == kObject && !graphicsList())
    return platform::Failure{"An object brush without a motif cannot be written."};
  cleanBrushDictionary();
  storeGenerations();
  // The name is the last path component without its extension, so a path ending in "Round.pbr"
  // names the brush "Round".
  setBrushName(std::filesystem::path(path).stem().string());

  // Files hold brushes in black, the motif included where it follows the
  // brush colour; the brush gets its own colour back afterwards.
  const Color remembered = brushColor();
  // Must come before the dictionary and both images are made, since the motif's colours and the
  // pictures are taken from the brush as it stands. This call and the one that restores the colour
  // each post a notification.
  setBrushColor(opaqueBlack());
  PlistDictionary dict = propertyListRepresentation();
  if (std::optional<Image> image = makeThumbnail()) {
    platform::PlistData archive = archiveImage(*image);
    // An image that cannot be archived is left out and the file is still written; a reader then
    // makes its own on demand.
    if (!archive.empty())
      dict[kThumbnailKey] = std::move(archive);
  }
  if (std::optional<Image> image = makeStrokeImageWithBackgroundColor(std::nullopt)) {
    platform::PlistData archive = archiveImage(*image);
    if (!archive.empty())
      dict[kStrokeImageKey] = std::move(archive);
  }
  // Added by hand because propertyListRepresentation leaves the colour out.
  dict[kBrushColorKey] = archiveColor(opaqueBlack());
  // A brush that had no colour entry comes back with an explicit black one, since brushColor
  // answered black for it.
  setBrushColor(remembered);

  return platform::writeBinaryFile(path, PlistValue(std::move(dict)));
}

platform::Result<std::shared_ptr<PVBrush>>
PVBrush::brushFromFile(const std::string& path, platform::ProblemReport* repairs, platform::ReadBudget* budget)
{
  // Loads into a new brush that is handed out only on success, so a caller never receives a
  // half-read one.
  auto brush = std::make_shared<PVBrush>();
  if (platform::Result<void> loaded = brush->loadBrushFromFile(path, repairs, budget); !loaded)
    return loaded.failure();
  return brush;
}

platform::Result<std::shared_ptr<PVBrush>> PVBrush::brushFromPropertyList(const PlistDictionary& dict,
                                                                         platform::ProblemReport* repairs,
                                                                         platform::ReadBudget* budget)
{
  auto brush = std::make_shared<PVBrush>();
  if (platform::Result<void> loaded = brush->loadBrushFromPropertyList(dict, repairs, budget); !loaded)
    return loaded.failure();
  return brush;
}

// --- Default brushes -------------------------------------------------------------

namespace {

// The values every default brush shares, then the type's own ones, then the
// type and the launch-time "Fill Color".
std::shared_ptr<PVBrush> defaultBrush(std::int64_t type, const std::function<void(PVBrush&)>& ownValues)
{
  auto brush = std::make_shared<PVBrush>();
  brush->setWidthJitter(0);
  brush->setPositionJitter(0);
  brush->setMaxBrushWidth(25);
  brush->setMinBrushWidth(0);
  // The type's own values come before the colour, so a motif they set is already in place when
  // setBrushColor looks for one.
  ownValues(*brush);
  brush->setBrushType(type);
  // White is used when the settings hold no such colour, unlike the black brushColor answers when
  // a brush has none.
  brush->setBrushColor(PVSettingsHub::shared().defaults().color("Fill Color").value_or(Color::white()));
  return brush;
}

}  // namespace

std::shared_ptr<PVBrush> PVBrush::defaultSmoothBrush()
{
  return defaultBrush(kSmooth, [](PVBrush& brush) { brush.setBrushSmoothnessPercent(12); });
}

std::shared_ptr<PVBrush> PVBrush::defaultShadedBrush()
{
  return defaultBrush(kShaded, [](PVBrush& brush) {
    brush.setNumShades(4);
    brush.setBrushSmoothnessPercent(12);
  });
}

std::shared_ptr<PVBrush> PVBrush::defaultMultiHairBrush()
{
  return defaultBrush(kMultiHair, [](PVBrush& brush) {
    brush.setNumHairs(8);
    brush.setHairWidth(0.7);
    brush.setBrushSmoothnessPercent(12);
  });
}

// Starts with an empty motif, which writeBrushToFile accepts but for which copyMe answers none
// until graphics are added. No smoothness is stored, so it reads as 1.
std::shared_ptr<PVBrush> PVBrush::defaultObjectBrush()
{
  return defaultBrush(kObject, [](PVBrush& brush) {
    brush.setAngleJitter(0);
    brush.setAlignToPath(true);
    brush.setMotifSpacing(0.5);
    brush.setGraphicsList(std::make_shared<PVDisplayList>());
  });
}
