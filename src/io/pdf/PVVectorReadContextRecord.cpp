/*
 * Turns PDF colour space operands into descriptors, and builds the graphics state a conversion
 * starts from. A name gives a device or pattern descriptor directly, or leads through the stream's
 * resources to an array, whose first element selects an ICC profile, a shared calibrated
 * descriptor or type 0. The ICC helpers report failure as null, which the array lookup turns into
 * type 0, so callers of the two public lookups get a descriptor in every case. The constructor has
 * the last word on type and platform space, since it compares their component counts.
 */
#include "io/pdf/PVVectorReadContextRecord.h"

using platform::ColorSpace;
using platform::ColorSpacePtr;

namespace {

// ICC profiles larger than any real one are not read.
constexpr std::uint64_t kMaxProfileBytes = std::uint64_t{16} << 20;

ColorSpacePtr spaceForImageName(const std::string& name)
{
  if (name == PVVRColorSpace::kDeviceWhiteName)
    return ColorSpace::deviceGray();
  if (name == PVVRColorSpace::kCalibratedWhiteName)
    return ColorSpace::calibratedWhite();
  if (name == PVVRColorSpace::kDeviceRGBName)
    return ColorSpace::deviceRGB();
  if (name == PVVRColorSpace::kCalibratedRGBName)
    return ColorSpace::calibratedRGB();
  if (name == PVVRColorSpace::kDeviceCMYKName)
    return ColorSpace::deviceCMYK();
  return nullptr;
}

PVVRColorSpacePtr unsupportedColorSpace(ColorSpacePtr platformSpace)
{
  // A count of 0 makes the constructor return early, so type 0 and the given platform space both
  // stay as passed.
  return std::make_shared<PVVRColorSpace>(PVVRColorSpace::kUnsupported, 0, "", std::move(platformSpace));
}

PVVRColorSpacePtr readICCColorSpace(const platform::PDFObject& profile, PVVRICCSpaces* known)
{
  const std::optional<long long> n = profile.get("N").integer();
  if (!n || (*n != 1 && *n != 3 && *n != 4))
    return nullptr;
  std::optional<platform::PDFObject::StreamData> data = profile.streamData(kMaxProfileBytes);
  if (!data || data->format != platform::PDFObject::StreamFormat::Raw)
    return nullptr;
  // Charged once the size is known but before the platform parses the profile. Without `known` or
  // a charge function, only kMaxProfileBytes limits the read.
  if (known && known->charge && !known->charge(data->bytes.size()))
    return nullptr;
  const char* imageName = *n == 4   ? PVVRColorSpace::kDeviceCMYKName
                          : *n == 3 ? PVVRColorSpace::kCalibratedRGBName
                                    : PVVRColorSpace::kCalibratedWhiteName;
  // The type may not stay kICCBased: with N 3 and a profile the platform counts as 0, the
  // constructor makes this kCalRGB with the generic RGB space.
  auto space = std::make_shared<PVVRColorSpace>(PVVRColorSpace::kICCBased, *n, imageName,
                                                ColorSpace::fromICCProfileData(data->bytes));
  // Moved only after fromICCProfileData has used the bytes.
  space->setProfileData(std::move(data->bytes));
  return space;
}

PVVRColorSpacePtr iccColorSpace(const platform::PDFObject& profile, PVVRICCSpaces* known)
{
  const std::pair<int, int> id = profile.objectID();
  // An ID of {0, 0} identifies no particular stream, so keeping it would hand one profile's space
  // to another.
  const bool keep = known && id != std::pair{0, 0};
  if (keep) {
    if (const auto it = known->byStream.find(id); it != known->byStream.end())
      return it->second;
  }
  PVVRColorSpacePtr space = readICCColorSpace(profile, known);
  // A null result is kept too, so a refused profile is neither read nor charged again.
  if (keep)
    known->byStream.emplace(id, space);
  return space;
}

}  // namespace

PVVRColorSpace::PVVRColorSpace(std::int32_t type, std::int64_t numComponents, std::string imageRepColorSpaceName,
                               platform::ColorSpacePtr nsColorSpace)
    : type_(type),
      numComponents_(numComponents),
      imageRepColorSpaceName_(std::move(imageRepColorSpaceName)),
      nsColorSpace_(std::move(nsColorSpace))
{
  const std::int64_t platformCount = nsColorSpace_ ? nsColorSpace_->numberOfColorComponents() : 0;
  if (numComponents_ == 0 || numComponents_ == platformCount)
    return;
  // The count is kept and the rest replaced to match it. A mismatched count other than 1, 3 or 4
  // leaves the descriptor as passed.
  if (numComponents_ == 4) {
    type_ = kCMYK;
    imageRepColorSpaceName_ = kDeviceCMYKName;
    nsColorSpace_ = ColorSpace::genericCMYK();
  } else if (numComponents_ == 3) {
    type_ = kCalRGB;
    imageRepColorSpaceName_ = kCalibratedRGBName;
    nsColorSpace_ = ColorSpace::genericRGB();
  } else if (numComponents_ == 1) {
    type_ = kCalGray;
    imageRepColorSpaceName_ = kCalibratedWhiteName;
    nsColorSpace_ = ColorSpace::genericGray();
  }
}

platform::ColorSpacePtr PVVRColorSpace::imageColorSpace() const
{
  // An ICC descriptor the constructor replaced no longer has this type and goes by its image name:
  // one with N 4 gives device CMYK here, though nsColorSpace() is generic CMYK.
  if (type_ == kICCBased && nsColorSpace_)
    return nsColorSpace_;
  return spaceForImageName(imageRepColorSpaceName_);
}

PVVRColorSpacePtr calibratedGrayColorSpace()
{
  // Made on the first call and then shared by all callers, which works because the descriptor is
  // const.
  static const PVVRColorSpacePtr space = std::make_shared<PVVRColorSpace>(
      PVVRColorSpace::kCalGray, 1, PVVRColorSpace::kCalibratedWhiteName, ColorSpace::genericGray());
  return space;
}

PVVRColorSpacePtr calibratedRGBColorSpace()
{
  static const PVVRColorSpacePtr space = std::make_shared<PVVRColorSpace>(
      PVVRColorSpace::kCalRGB, 3, PVVRColorSpace::kCalibratedRGBName, ColorSpace::genericRGB());
  return space;
}

PVVRColorSpacePtr cmykColorSpace()
{
  static const PVVRColorSpacePtr space = std::make_shared<PVVRColorSpace>(
      PVVRColorSpace::kCMYK, 4, PVVRColorSpace::kDeviceCMYKName, ColorSpace::genericCMYK());
  return space;
}

PVVRColorSpacePtr colorSpaceFromPDFName(const std::string& name, const platform::PDFContentStream* stream,
                                        PVVRICCSpaces* known)
{
  if (name == "DeviceGray")
    return std::make_shared<PVVRColorSpace>(PVVRColorSpace::kDeviceGray, 1, PVVRColorSpace::kDeviceWhiteName,
                                            ColorSpace::deviceGray());
  if (name == "DeviceRGB")
    return std::make_shared<PVVRColorSpace>(PVVRColorSpace::kDeviceRGB, 3, PVVRColorSpace::kDeviceRGBName,
                                            ColorSpace::deviceRGB());
  if (name == "DeviceCMYK")
    return std::make_shared<PVVRColorSpace>(PVVRColorSpace::kCMYK, 4, PVVRColorSpace::kDeviceCMYKName,
                                            ColorSpace::deviceCMYK());
  if (name == "Pattern")
    return std::make_shared<PVVRColorSpace>(PVVRColorSpace::kPattern, 0, PVVRColorSpace::kDeviceRGBName,
                                            ColorSpace::deviceRGB());
  if (!stream)
    return unsupportedColorSpace(ColorSpace::deviceRGB());
  const platform::PDFObject resource = stream->resource("ColorSpace", name);
  if (!resource.isArray())
    return unsupportedColorSpace(ColorSpace::genericRGB());
  return colorSpaceFromPDFArray(resource, known);
}

PVVRColorSpacePtr colorSpaceFromPDFArray(const platform::PDFObject& array, PVVRICCSpaces* known)
{
  // A first element that is not a name leaves this empty, which equals none of the names below and
  // ends in type 0.
  const std::optional<std::string> first = array.at(0).name();
  if (first == "ICCBased") {
    // On null, control leaves the whole chain and reaches the type 0 return at the end.
    if (PVVRColorSpacePtr space = iccColorSpace(array.at(1), known))
      return space;
  } else if (first == "CalGray") {
    return calibratedGrayColorSpace();
  } else if (first == "CalRGB") {
    return calibratedRGBColorSpace();
  } else if (first == "CalCMYK") {
    return cmykColorSpace();
  } else if (first == "Pattern" && array.count() == 1) {
    // How most producers name the pattern space ("/R7 cs" with R7 being
    // [/Pattern]). An uncoloured pattern's space names its base space as
    // well, and its colours are not read.
    return colorSpaceFromPDFName("Pattern", nullptr, known);
  }
  return unsupportedColorSpace(ColorSpace::genericRGB());
}

std::shared_ptr<PVVectorReadContextRecord> PVVectorReadContextRecord::vectorReadContextRecord()
{
  auto record = std::make_shared<PVVectorReadContextRecord>();
  record->fillColorSpace = colorSpaceFromPDFName("DeviceGray", nullptr);
  // Sharing is harmless: selecting another space replaces one pointer and leaves the other.
  record->strokeColorSpace = record->fillColorSpace;
  return record;
}
