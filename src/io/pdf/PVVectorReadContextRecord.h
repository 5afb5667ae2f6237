#pragma once
// The graphics state of a PDF being turned into graphics, one record per
// saved level ("q"), and the descriptor of a PDF colour space. Colours stay
// in the space their operator implies; they reach the document's colour
// space only when a graphic is made.

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/pdf/PDFContentScanner.h"
#include "platform/text/Font.h"
#include "platform/values/AffineTransform.h"
#include "platform/values/BezierPath.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PVGradientFill;
class PVPDFCMapTranslator;

class PVVRColorSpace {
public:
  enum Type : std::int32_t {
    kUnsupported = 0,
    kDeviceGray = 1,
    kDeviceRGB = 2,
    kCMYK = 3,
    kCalGray = 4,  // also every grey a colour operator sets
    kCalRGB = 5,   // also every RGB colour a colour operator sets
    kICCBased = 6,
    kPattern = 7,
  };
  // Names of the spaces decoded images are made in.
  static constexpr char kDeviceWhiteName[] = "DeviceWhite";
  static constexpr char kCalibratedWhiteName[] = "CalibratedWhite";
  static constexpr char kDeviceRGBName[] = "DeviceRGB";
  static constexpr char kCalibratedRGBName[] = "CalibratedRGB";
  static constexpr char kDeviceCMYKName[] = "DeviceCMYK";

  // A count that the platform space does not have (an ICC profile it could
  // not read counts 0) gives the generic space of that count instead.
  PVVRColorSpace(std::int32_t type, std::int64_t numComponents, std::string imageRepColorSpaceName,
                 platform::ColorSpacePtr nsColorSpace);

  std::int32_t type() const { return type_; }
  std::int64_t numComponents() const { return numComponents_; }
  const std::string& imageRepColorSpaceName() const { return imageRepColorSpaceName_; }
  const platform::ColorSpacePtr& nsColorSpace() const { return nsColorSpace_; }
  const std::vector<std::uint8_t>& profileData() const { return profileData_; }
  void setProfileData(std::vector<std::uint8_t> data) { profileData_ = std::move(data); }

  // The space images of this descriptor are decoded in: the profile's for
  // ICC data, else the one its image name stands for; none without one.
  platform::ColorSpacePtr imageColorSpace() const;

private:
  std::int32_t type_;
  std::int64_t numComponents_;
  std::string imageRepColorSpaceName_;
  platform::ColorSpacePtr nsColorSpace_;
  std::vector<std::uint8_t> profileData_;
};
using PVVRColorSpacePtr = std::shared_ptr<const PVVRColorSpace>;

// The ICC-based spaces read so far, by profile stream, so that a space a
// page selects again and again is read once; and what reading a new
// profile may take.
struct PVVRICCSpaces {
  std::map<std::pair<int, int>, PVVRColorSpacePtr> byStream;
  // Takes a new profile's bytes from what the conversion may spend; false
  // refuses the profile.
  std::function<bool(std::uint64_t bytes)> charge;
};

// The descriptor of a colour space operand: the four device and pattern
// names, else the named resource under "ColorSpace" of `stream`; type 0
// when it is missing, is no array, or there is no stream.
PVVRColorSpacePtr colorSpaceFromPDFName(const std::string& name, const platform::PDFContentStream* stream,
                                        PVVRICCSpaces* known = nullptr);
// The descriptor of a colour space array by its first name: ICCBased,
// CalGray, CalRGB, CalCMYK, and [/Pattern] as the pattern space; type 0
// for the rest (Indexed, Separation, DeviceN, Lab, an uncoloured pattern's
// [/Pattern base]), for ICC data of other than 1, 3 or 4 components, and for
// a profile `known` refuses.
PVVRColorSpacePtr colorSpaceFromPDFArray(const platform::PDFObject& array, PVVRICCSpaces* known = nullptr);

// The descriptors the colour operators set ("g", "rg", "k").
PVVRColorSpacePtr calibratedGrayColorSpace();
PVVRColorSpacePtr calibratedRGBColorSpace();
PVVRColorSpacePtr cmykColorSpace();

struct PVVectorReadContextRecord {
  static std::shared_ptr<PVVectorReadContextRecord> vectorReadContextRecord();
  // For "q": shares the colour-space descriptors, gradient, font,
  // translator and clip paths; copies colours, transform and numbers.
  std::shared_ptr<PVVectorReadContextRecord> copy() const { return std::make_shared<PVVectorReadContextRecord>(*this); }

  void addClipPath(platform::BezierPath path)
  {
    clipPaths.push_back(std::make_shared<const platform::BezierPath>(std::move(path)));
  }

  PVVRColorSpacePtr fillColorSpace;
  PVVRColorSpacePtr strokeColorSpace;
  std::optional<platform::Color> fillColor = platform::Color::calibratedRGB(0, 0, 0, 1);
  platform::Color strokeColor = platform::Color::calibratedRGB(0, 0, 0, 1);
  std::shared_ptr<PVGradientFill> gradientFill;
  double fillAlpha = 1;
  double strokeAlpha = 1;
  std::int32_t blendMode = 0;
  unsigned lineCapStyle = 0;
  unsigned lineJoinStyle = 0;
  std::optional<std::string> lineDashName;
  double lineWidth = 1;
  platform::AffineTransform ctm;
  std::vector<std::shared_ptr<const platform::BezierPath>> clipPaths;
  double characterSpacing = 0;
  double wordSpacing = 0;
  double horizontalScaling = 100;
  double leading = 0;
  std::shared_ptr<const platform::Font> font;
  unsigned stringEncoding = 30;  // Mac OS Roman
  double fontSize = 1;
  std::int64_t textRenderingMode = 0;
  double textRise = 0;
  std::shared_ptr<PVPDFCMapTranslator> cMapTranslator;
};
