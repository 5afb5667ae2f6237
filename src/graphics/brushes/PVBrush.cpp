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

constexpr const char* kBrushGenerationKey = "BrushGeneration";
constexpr const char* kFileGenerationKey = "FileGeneration";
constexpr const char* kSupportingFileKey = "b019";
constexpr platform::Size kThumbnailSize{32, 32};
constexpr platform::Size kStrokeImageSize{256, 64};
constexpr double kImageSafetyFactor = 1.1;

Color opaqueBlack()
{
  return Color::calibratedRGB(0, 0, 0, 1);
}

Color inCalibratedRGB(const Color& color)
{
  return color.colorUsingColorSpace(platform::ColorSpace::calibratedRGB()).value_or(color);
}

// Keys each type does not use; every type also loses the stored images.
std::vector<std::string_view> keysUnusedByType(std::int64_t type)
{
  switch (type) {
  case PVBrush::kSmooth:
    return {"b005", "b006", "b007", "b008", "b009", "b010", "b011", "b012", "b013", "b014"};
  case PVBrush::kObject:
    return {"b006", "b007", "b008", "b012", "b013", "b018"};
  case PVBrush::kMultiHair:
    return {"b005", "b007", "b009", "b010", "b011", "b012", "b013", "b014"};
  case PVBrush::kShaded:
    return {"b005", "b006", "b008", "b009", "b010", "b011", "b012", "b013", "b014"};
  default:
    return {};
  }
}

void report(std::vector<std::string>* problems, std::string text)
{
  if (problems)
    problems->push_back(std::move(text));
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

std::optional<Image> resourceImage(const char* name)
{
  std::optional<std::string> path = platform::resourcePath(name);
  if (!path)
    return std::nullopt;
  platform::ImageDecodeResult decoded = platform::decodeImageFile(*path);
  return std::move(decoded.image);
}

// Every pixel takes `color` and keeps its own alpha.
std::optional<Image> tinted(const Image& image, const Color& color)
{
  const platform::Bitmap* bitmap = image.firstBitmap();
  if (!bitmap)
    return std::nullopt;
  const platform::Rect whole{{0, 0}, {double(bitmap->pixelsWide()), double(bitmap->pixelsHigh())}};
  std::optional<Image> result = Image::withPixelSize(
      whole.size, platform::ColorSpace::calibratedRGB(), platform::RenderingIntent::Default, true,
      [&](platform::GraphicsContext& context) {
        context.drawBitmap(*bitmap, whole);
        context.setCompositeOperation(platform::CompositeOperation::SourceIn);
        context.setFillColor(color);
        context.fillRect(whole);
      });
  if (result)
    result->setSize(image.size());
  return result;
}

}  // namespace

PVBrush::PVBrush()
{
  storeGenerations();
}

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

std::int64_t PVBrush::integerValue(std::string_view key) const
{
  const PlistValue* value = plistValue(key);
  if (!value)
    return 0;
  if (std::optional<std::int64_t> integer = value->asInteger())
    return *integer;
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

void PVBrush::setPlistValue(const std::string& key, PlistValue value)
{
  brushInfo_[key] = std::move(value);
}

void PVBrush::setBrushType(std::int64_t type)
{
  setPlistValue("b001", type);
}

std::optional<std::string> PVBrush::brushName() const
{
  const PlistValue* value = plistValue("b002");
  if (!value || !value->asString())
    return std::nullopt;
  return *value->asString();
}

void PVBrush::setBrushName(const std::string& name)
{
  setPlistValue("b002", name);
}

void PVBrush::setPositionJitter(double value)
{
  setPlistValue("b003", value);
  postChangeNotification();
}

void PVBrush::setWidthJitter(double value)
{
  setPlistValue("b004", value);
  postChangeNotification();
}

void PVBrush::setAngleJitter(double value)
{
  setPlistValue("b005", value);
  postChangeNotification();
}

void PVBrush::setNumHairs(std::int64_t count)
{
  setPlistValue("b006", count);
  postChangeNotification();
}

void PVBrush::setNumShades(std::int64_t count)
{
  setPlistValue("b007", count);
  postChangeNotification();
}

void PVBrush::setHairWidth(double width)
{
  setPlistValue("b008", width);
  postChangeNotification();
}

void PVBrush::setMotifSpacing(double spacing)
{
  setPlistValue("b009", spacing);
  postChangeNotification();
}

bool PVBrush::alignToPath() const
{
  const PlistValue* value = plistValue("b010");
  if (!value)
    return false;
  if (std::optional<bool> flag = value->asBool())
    return *flag;
  return value->asNumber().value_or(0) != 0;
}

void PVBrush::setAlignToPath(bool align)
{
  setPlistValue("b010", align);
  postChangeNotification();
}

std::shared_ptr<PVDisplayList> PVBrush::graphicsList() const
{
  auto found = brushInfo_.find("b011");
  if (found == brushInfo_.end())
    return nullptr;
  const auto* list = std::get_if<std::shared_ptr<PVDisplayList>>(&found->second);
  return list ? *list : nullptr;
}

void PVBrush::setGraphicsList(std::shared_ptr<PVDisplayList> list)
{
  if (!list) {
    brushInfo_.erase("b011");
    return;
  }
  brushInfo_["b011"] = std::move(list);
}

void PVBrush::setColorsInListType(std::int64_t type)
{
  setPlistValue("b014", type);
}

void PVBrush::setMaxBrushWidth(double width)
{
  setPlistValue("b015", width);
  postChangeNotification();
}

void PVBrush::setMinBrushWidth(double width)
{
  setPlistValue("b016", width);
  postChangeNotification();
}

double PVBrush::brushSmoothnessPercent() const
{
  const PlistValue* value = plistValue("b018");
  if (!value)
    return 1;
  return value->asNumber().value_or(1);
}

void PVBrush::setBrushSmoothnessPercent(double percent)
{
  setPlistValue("b018", percent);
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
  return p * (0.0001 * p) * 50 * 50;
}

void PVBrush::scaleForTransform(const platform::AffineTransform& transform, std::int64_t type)
{
  const std::int64_t code = type >= 128 ? type - 128 : type;
  if (code != 1)
    return;
  const platform::TransformStruct& m = transform.transformStruct();
  const double s = (std::abs(m.m11) + std::abs(m.m22)) / 2;
  setMaxBrushWidth(maxBrushWidth() * s);
  setMinBrushWidth(minBrushWidth() * s);
  setBrushSmoothnessPercent(brushSmoothnessPercent() * s);
}

// --- Colour ------------------------------------------------------------------

Color PVBrush::brushColor() const
{
  auto found = brushInfo_.find("b017");
  if (found != brushInfo_.end())
    if (const auto* color = std::get_if<Color>(&found->second))
      return *color;
  return opaqueBlack();
}

void PVBrush::setBrushColor(const std::optional<Color>& color)
{
  if (!color) {
    brushInfo_.erase("b017");
    return;
  }
  const Color converted = inCalibratedRGB(*color);
  brushInfo_["b017"] = converted;
  giveColorToMotif(converted);
  postChangeNotification();
}

void PVBrush::giveColorToMotif(const Color& color)
{
  std::shared_ptr<PVDisplayList> list = graphicsList();
  if (!list)
    return;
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

std::optional<Image> PVBrush::thumbnail() const
{
  auto found = brushInfo_.find("b013");
  if (found != brushInfo_.end())
    if (const auto* image = std::get_if<Image>(&found->second))
      return *image;
  return makeThumbnail();
}

std::optional<Image> PVBrush::strokeImage() const
{
  auto found = brushInfo_.find("b012");
  if (found != brushInfo_.end())
    if (const auto* image = std::get_if<Image>(&found->second))
      return *image;
  return makeStrokeImageWithBackgroundColor(std::nullopt);
}

std::optional<Image> PVBrush::makeStrokeImageWithBackgroundColor(const std::optional<Color>& backgroundColor) const
{
  PVStrokeImageGenerator* generator = PVStrokeImageGenerator::sharedStrokeImageGenerator();
  if (!generator)
    return std::nullopt;
  return generator->strokeImageForBrush(*this, kStrokeImageSize, kImageSafetyFactor, backgroundColor);
}

void PVBrush::postChangeNotification() const
{
  platform::NotificationCenter::defaultCenter().post(PVBrushCharacteristicsChanged, this);
}

void PVBrush::cleanBrushDictionary()
{
  brushInfo_.erase("SupportingFile");
  for (std::string_view key : keysUnusedByType(brushType())) {
    auto found = brushInfo_.find(key);
    if (found != brushInfo_.end())
      brushInfo_.erase(found);
  }
}

// --- Copies ------------------------------------------------------------------

std::shared_ptr<PVBrush> PVBrush::lightweightCopyMe() const
{
  BrushInfo info = brushInfo_;
  info.erase("b011");
  info.erase("b002");
  info.erase(kSupportingFileKey);
  auto copy = std::make_shared<PVBrush>(std::move(info));
  copy->cleanBrushDictionary();
  return copy;
}

std::shared_ptr<PVBrush> PVBrush::copyMe() const
{
  BrushInfo info = brushInfo_;
  if (std::shared_ptr<PVDisplayList> list = graphicsList()) {
    if (list->count() == 0 && brushType() == kObject)
      return nullptr;
    // The motif's copies belong to no document: they take no serial numbers.
    ScopedSerialNumRegistry noRegistry(nullptr);
    info["b011"] = std::shared_ptr<PVDisplayList>(list->deepCopyMe());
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
    if (key == "b012" || key == "b013" || key == "b017" || key == kSupportingFileKey)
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

bool PVBrush::loadBrushFromPropertyList(const PlistDictionary& dict, std::vector<std::string>* problems)
{
  for (std::string_view key : {"b006", "b007"}) {
    if (!storedCountIsSound(dict, key)) {
      report(problems, "A brush with an unusable count under \"" + std::string(key) + "\" was refused.");
      return false;
    }
  }
  const PlistValue* motif = dict.value("b011");
  if (motif && !motif->asDictionary()) {
    report(problems, "A brush whose motif is not a graphics list was refused.");
    return false;
  }

  BrushInfo info;
  for (const auto& [key, value] : dict)
    if (key != kSupportingFileKey)
      info[key] = value;

  info["b017"] = opaqueBlack();
  if (const PlistValue* stored = dict.value("b017")) {
    std::optional<Color> color;
    if (const platform::PlistData* data = stored->asData())
      color = unarchiveColor(*data);
    if (color)
      info["b017"] = *color;
    else
      report(problems, "A brush colour could not be read; the brush is black.");
  }

  if (motif) {
    // Motif graphics belong to no document: a context of their own, with
    // no registry to number them and no colour table, whatever document
    // read this brush is part of.
    PVContextInfo context;
    std::shared_ptr<PVDisplayList> list =
        PVDisplayList::loadDisplayListFromPropertyListRepresentation(*motif->asDictionary(), context);
    for (std::string& problem : context.problems)
      report(problems, std::move(problem));
    info["b011"] = std::move(list);
  }

  for (const char* key : {"b013", "b012"}) {
    const PlistValue* stored = dict.value(key);
    if (!stored)
      continue;
    info.erase(key);
    std::optional<Image> image;
    if (const platform::PlistData* data = stored->asData())
      image = unarchiveImage(*data);
    if (image)
      info[key] = std::move(*image);
    else
      report(problems, std::string("A stored brush image under \"") + key + "\" could not be read and was left out.");
  }
  if (!dict.value("b012"))
    platform::debugLog("No stroke image");

  brushInfo_ = std::move(info);
  return true;
}

bool PVBrush::loadBrushFromFile(const std::string& path, std::vector<std::string>* problems)
{
  platform::PlistReadResult read = platform::readPlistFile(path);
  if (!read.ok()) {
    report(problems, "The brush file \"" + path + "\" could not be read: " + read.error);
    return false;
  }
  const PlistDictionary* dict = read.value.asDictionary();
  if (!dict) {
    report(problems, "The brush file \"" + path + "\" does not hold a brush.");
    return false;
  }
  return loadBrushFromPropertyList(*dict, problems);
}

bool PVBrush::writeBrushToFile(const std::string& path, std::string* error)
{
  if (brushType() == kObject && !graphicsList()) {
    if (error)
      *error = "An object brush without a motif cannot be written.";
    return false;
  }
  cleanBrushDictionary();
  storeGenerations();
  setBrushName(std::filesystem::path(path).stem().string());

  // Files hold brushes in black, the motif included where it follows the
  // brush colour; the brush gets its own colour back afterwards.
  const Color remembered = brushColor();
  setBrushColor(opaqueBlack());
  PlistDictionary dict = propertyListRepresentation();
  if (std::optional<Image> image = makeThumbnail()) {
    platform::PlistData archive = archiveImage(*image);
    if (!archive.empty())
      dict["b013"] = std::move(archive);
  }
  if (std::optional<Image> image = makeStrokeImageWithBackgroundColor(std::nullopt)) {
    platform::PlistData archive = archiveImage(*image);
    if (!archive.empty())
      dict["b012"] = std::move(archive);
  }
  dict["b017"] = archiveColor(opaqueBlack());
  setBrushColor(remembered);

  return platform::writeBinaryFile(path, PlistValue(std::move(dict)), error);
}

std::shared_ptr<PVBrush> PVBrush::brushFromFile(const std::string& path, std::vector<std::string>* problems)
{
  auto brush = std::make_shared<PVBrush>();
  if (!brush->loadBrushFromFile(path, problems))
    return nullptr;
  return brush;
}

std::shared_ptr<PVBrush> PVBrush::brushFromPropertyList(const PlistDictionary& dict,
                                                        std::vector<std::string>* problems)
{
  auto brush = std::make_shared<PVBrush>();
  if (!brush->loadBrushFromPropertyList(dict, problems))
    return nullptr;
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
  ownValues(*brush);
  brush->setBrushType(type);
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

std::shared_ptr<PVBrush> PVBrush::defaultObjectBrush()
{
  return defaultBrush(kObject, [](PVBrush& brush) {
    brush.setAngleJitter(0);
    brush.setAlignToPath(true);
    brush.setMotifSpacing(0.5);
    brush.setGraphicsList(std::make_shared<PVDisplayList>());
  });
}
