/*
 * Turns ICC profile bytes into shared, interned profile objects that Little CMS can convert from,
 * and supplies the default RGB, grey and CMYK profiles. Bytes from a caller, a file or a built-in
 * maker all meet in fromData, which checks the tag table, looks for a live profile with the same
 * bytes, and otherwise opens and tests them with the engine. The registry is shared between
 * threads, so its lock is held from the lookup to the add. The generic profiles try the system
 * file first and fall back to bytes made in memory.
 */
#include "platform/color/ColorProfile.h"

#include "platform/color/MadeProfileBytes.h"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace platform {

namespace {

constexpr const char* kSystemProfileFolder = "/usr/share/color/icc/ghostscript/";

// Signatures not listed, such as CMY, give Unknown. That alone does not refuse a profile: fromData
// goes by what the engine can convert, not by this model.
ColorSpaceModel modelOfSignature(cmsColorSpaceSignature sig)
{
  switch (sig) {
  case cmsSigGrayData: return ColorSpaceModel::Gray;
  case cmsSigRgbData: return ColorSpaceModel::RGB;
  case cmsSigCmykData: return ColorSpaceModel::CMYK;
  case cmsSigLabData: return ColorSpaceModel::Lab;
  case cmsSig2colorData: case cmsSig3colorData: case cmsSig4colorData: case cmsSig5colorData:
  case cmsSig6colorData: case cmsSig7colorData: case cmsSig8colorData: case cmsSig9colorData:
  case cmsSig10colorData: case cmsSig11colorData: case cmsSig12colorData: case cmsSig13colorData:
  case cmsSig14colorData: case cmsSig15colorData:
    return ColorSpaceModel::DeviceN;
  default: return ColorSpaceModel::Unknown;
  }
}

std::string englishDescription(cmsHPROFILE h)
{
  char buffer[256] = {};
  cmsUInt32Number n = cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer) : std::string();
}

cmsHPROFILE sharedSRGBHandle()
{
  static cmsHPROFILE handle = cmsCreate_sRGBProfile();
  return handle;
}

// A profile is only useful here when the engine can convert out of it; some
// profiles open but cannot (device links, named colours, broken tag tables).
bool engineCanConvertFrom(cmsHPROFILE h, int channels)
{
  cmsProfileClassSignature cls = cmsGetDeviceClass(h);
  if (cls == cmsSigLinkClass || cls == cmsSigNamedColorClass)
    return false;
  // The format is put together from the header's colour space and channel count. BYTES_SH(0) with
  // the float flag means 64-bit doubles, because the byte field is too narrow to hold 8.
  cmsUInt32Number format = COLORSPACE_SH(_cmsLCMScolorSpace(cmsGetColorSpace(h))) |
                           CHANNELS_SH(channels) | BYTES_SH(0) | FLOAT_SH(1);
  // The test builds a real transform to sRGB and throws it away, which makes the engine read the
  // tags that a later conversion would need.
  cmsHTRANSFORM t = cmsCreateTransform(h, format, sharedSRGBHandle(), TYPE_RGB_DBL,
                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
  if (!t)
    return false;
  cmsDeleteTransform(t);
  return true;
}

// The caller must have checked that four bytes exist from `at`. Each byte is widened before the
// shift, since a plain uint8_t would become a signed int and 0xFF << 24 does not fit one.
std::uint32_t bigEndian32(std::span<const std::uint8_t> data, std::size_t at)
{
  return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) | (std::uint32_t{data[at + 2]} << 8) |
         std::uint32_t{data[at + 3]};
}

// The engine reads tags lazily and quietly clamps what lies beyond the end,
// so a cut-off profile would open and fail later. Every tag must lie inside
// the size the header declares, and that size inside the bytes.
bool tagTableFitsData(std::span<const std::uint8_t> data)
{
  constexpr std::size_t kHeader = 128, kEntry = 12;
  if (data.size() < kHeader + 4)
    return false;
  const std::size_t declared = bigEndian32(data, 0);
  if (declared < kHeader + 4 || declared > data.size())
    return false;
  // The count is compared by division, so a huge value cannot overflow a product. With 156 bytes
  // declared, (156 - 128 - 4) / 12 allows at most 2 entries.
  const std::size_t count = bigEndian32(data, kHeader);
  if (count == 0 || count > (declared - kHeader - 4) / kEntry)
    return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeader + 4 + i * kEntry;
    const std::size_t offset = bigEndian32(data, entry + 4);
    const std::size_t size = bigEndian32(data, entry + 8);
    // Subtracting after the offset check avoids the sum offset + size, which could wrap where
    // size_t has 32 bits. With 1000 declared and offset 900, a size of 100 fits and 101 is
    // refused.
    if (offset > declared || size > declared - offset)
      return false;
  }
  return true;
}

std::size_t hashBytes(std::span<const std::uint8_t> data)
{
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// Interned profiles by their bytes; entries are weak so that profiles go
// away with the last colour space that uses them.
class ProfileRegistry {
public:
  // The caller must hold `mutex`. Equal hashes are not taken as equal profiles: the bytes are
  // compared too, and entries whose profile has gone fail to lock and are passed over.
  ColorProfilePtr find(std::span<const std::uint8_t> data, std::size_t hash)
  {
    auto range = entries_.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
      if (auto p = it->second.lock(); p && std::ranges::equal(p->data(), data))
        return p;
    }
    return nullptr;
  }

  // The caller must hold `mutex` and have had no match from find, as duplicates are not checked
  // here. Each add also sweeps out expired entries, which nothing else removes.
  void add(std::size_t hash, const ColorProfilePtr& p)
  {
    std::erase_if(entries_, [](const auto& e) { return e.second.expired(); });
    entries_.emplace(hash, p);
  }

  // Public so that fromData can hold it across find and add as one step. Locked separately, two
  // threads could both miss and intern the same bytes twice, breaking equality by identity.
  std::mutex mutex;

private:
  std::unordered_multimap<std::size_t, std::weak_ptr<const ColorProfile>> entries_;
};

ProfileRegistry& registry()
{
  static auto* r = new ProfileRegistry;  // outlives every profile at exit
  return *r;
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return {};
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes over `h`: the bytes are taken while it is still open, then it is closed and must not be
// used again.
std::vector<std::uint8_t> saveProfile(cmsHPROFILE h)
{
  std::vector<std::uint8_t> bytes = bytesOfMadeProfile(h);
  if (h)
    cmsCloseProfile(h);
  return bytes;
}

void setDescription(cmsHPROFILE h, const char* text)
{
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text);
  // The engine stores its own copy of the text, so `mlu` is still ours to free.
  cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
}

// --- The built-in CMYK printer profile -------------------------------------

struct LabConverters {
  cmsHTRANSFORM rgbToLab = nullptr;
  cmsHTRANSFORM labToRgb = nullptr;
};

// Fills one grid node of the CMYK to Lab table, going through sRGB. C = 0.5 and K = 0.5 with no M
// or Y give R = 0.5 * 0.5 = 0.25 and G = B = 0.5. A non-zero return tells the engine to go on
// sampling.
int cmykToLabSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
  auto* conv = static_cast<LabConverters*>(cargo);
  double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
  double rgb[3] = {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
  cmsCIELab lab;
  cmsDoTransform(conv->rgbToLab, rgb, &lab, 1);
  cmsFloat2LabEncoded(out, &lab);
  return 1;
}

int labToCmykSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
  auto* conv = static_cast<LabConverters*>(cargo);
  cmsCIELab lab;
  cmsLabEncoded2Float(&lab, in);
  double rgb[3];
  cmsDoTransform(conv->labToRgb, &lab, rgb, 1);
  // The Lab grid reaches far beyond sRGB, so the results are clamped before the ink formula uses
  // them.
  double r = std::clamp(rgb[0], 0.0, 1.0), g = std::clamp(rgb[1], 0.0, 1.0), b = std::clamp(rgb[2], 0.0, 1.0);
  double k = 1 - std::max({r, g, b});
  double c = 0, m = 0, y = 0;
  // Pure black has k = 1 and would divide by zero, so it keeps C, M and Y at 0. Otherwise the
  // inverse of the other sampler holds: R 0.25, G and B 0.5 give k = 0.5, c = (1 - 0.25 - 0.5) /
  // 0.5 = 0.5, m = y = 0.
  if (k < 1) {
    c = (1 - r - k) / (1 - k);
    m = (1 - g - k) / (1 - k);
    y = (1 - b - k) / (1 - k);
  }
  const double values[4] = {c, m, y, k};
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<cmsUInt16Number>(std::clamp(values[i], 0.0, 1.0) * 65535.0 + 0.5);
  return 1;
}

bool addClutTag(cmsHPROFILE h, cmsTagSignature tag, int grid, int inputs, int outputs,
                cmsSAMPLER16 sampler, LabConverters* conv)
{
  // A table tag is stored as input curves, grid and output curves; the
  // curves here are identities.
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, inputs, outputs);
  if (!pipeline)
    return false;
  bool ok = true;
  // An inserted stage belongs to the pipeline and is freed with it. After the first failure, that
  // stage and any later ones are freed here instead, and `ok` stays false.
  auto append = [&](cmsStage* stage) {
    ok = ok && stage && cmsPipelineInsertStage(pipeline, cmsAT_END, stage);
    if (!ok && stage)
      cmsStageFree(stage);
  };
  append(cmsStageAllocToneCurves(nullptr, inputs, nullptr));
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, grid, inputs, outputs, nullptr);
  // Calls the sampler once for each grid node. On failure the null stage passed to append marks
  // the whole table as failed.
  if (clut && !cmsStageSampleCLut16bit(clut, sampler, conv, 0)) {
    cmsStageFree(clut);
    clut = nullptr;
  }
  append(clut);
  append(cmsStageAllocToneCurves(nullptr, outputs, nullptr));
  // The tag gets its own copy of the pipeline, so ours is freed whether or not the write succeeds.
  ok = ok && cmsWriteTag(h, tag, pipeline);
  cmsPipelineFree(pipeline);
  return ok;
}

}  // namespace

ColorProfile::~ColorProfile()
{
  if (handle_)
    cmsCloseProfile(handle_);
}

ColorProfilePtr ColorProfile::fromData(std::span<const std::uint8_t> data)
{
  if (!tagTableFitsData(data))
    return nullptr;
  const std::size_t hash = hashBytes(data);
  ProfileRegistry& reg = registry();
  std::lock_guard lock(reg.mutex);
  if (auto existing = reg.find(data, hash))
    return existing;

  cmsHPROFILE h = cmsOpenProfileFromMem(data.data(), static_cast<cmsUInt32Number>(data.size()));
  if (!h)
    return nullptr;
  const cmsColorSpaceSignature sig = cmsGetColorSpace(h);
  const int channels = static_cast<int>(cmsChannelsOf(sig));
  // Fifteen channels is the most the engine's four-bit channel field can express, and
  // ColorTransformCache's 16-element buffers rely on this limit. The conversion test comes last
  // because it builds a format from the values checked before it.
  if (channels < 1 || channels > 15 || _cmsLCMScolorSpace(sig) == 0 || !engineCanConvertFrom(h, channels)) {
    cmsCloseProfile(h);
    return nullptr;
  }

  static std::atomic<std::uint64_t> nextSerial{1};
  std::shared_ptr<ColorProfile> p(new ColorProfile);
  // The whole span is kept, hashed and compared, including bytes past the declared size, so
  // profiles that differ in trailing bytes alone stay separate.
  p->data_.assign(data.begin(), data.end());
  p->model_ = modelOfSignature(sig);
  p->components_ = channels;
  p->signature_ = static_cast<std::uint32_t>(sig);
  p->description_ = englishDescription(h);
  p->hash_ = hash;
  p->handle_ = h;
  p->serial_ = nextSerial++;
  reg.add(hash, p);
  return p;
}

ColorProfilePtr ColorProfile::fromFile(const std::string& path)
{
  std::vector<std::uint8_t> bytes = readFile(path);
  return bytes.empty() ? nullptr : fromData(bytes);
}

const char* ColorProfile::systemRGBProfilePath()
{
  static const std::string path = std::string(kSystemProfileFolder) + "default_rgb.icc";
  return path.c_str();
}

const char* ColorProfile::systemGrayProfilePath()
{
  static const std::string path = std::string(kSystemProfileFolder) + "default_gray.icc";
  return path.c_str();
}

const char* ColorProfile::systemCMYKProfilePath()
{
  static const std::string path = std::string(kSystemProfileFolder) + "default_cmyk.icc";
  return path.c_str();
}

namespace {

// The system file when it is there and of the right model, else the built-in profile.
ColorProfilePtr systemOrBuiltIn(const char* path, ColorSpaceModel model,
                                std::vector<std::uint8_t> (*builtIn)())
{
  // A missing, unreadable or refused file gives null here; a valid profile of another model is
  // dropped as well.
  ColorProfilePtr p = ColorProfile::fromFile(path);
  if (p && p->model() == model)
    return p;
  return ColorProfile::fromData(builtIn());
}

}  // namespace

ColorProfilePtr ColorProfile::genericRGB()
{
  // Chosen on the first call and kept for the life of the process, so a system file installed
  // later is not picked up until a restart. This strong reference also keeps the registry's weak
  // entry alive.
  static const auto* p = new ColorProfilePtr(
      systemOrBuiltIn(systemRGBProfilePath(), ColorSpaceModel::RGB, &builtInSRGBData));
  return *p;
}

ColorProfilePtr ColorProfile::genericGray()
{
  static const auto* p = new ColorProfilePtr(
      systemOrBuiltIn(systemGrayProfilePath(), ColorSpaceModel::Gray, &builtInGrayData));
  return *p;
}

ColorProfilePtr ColorProfile::genericCMYK()
{
  static const auto* p = new ColorProfilePtr(
      systemOrBuiltIn(systemCMYKProfilePath(), ColorSpaceModel::CMYK, &builtInCMYKData));
  return *p;
}

std::vector<std::uint8_t> ColorProfile::builtInSRGBData()
{
  cmsHPROFILE h = cmsCreate_sRGBProfile();
  if (h)
    setDescription(h, "sRGB built-in");
  return saveProfile(h);
}

std::vector<std::uint8_t> ColorProfile::builtInGrayData()
{
  // The sRGB tone curve, so that a grey level shows as the same RGB level.
  const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  // Type 4 is a power curve with a linear part below the last parameter. Level 0.5 gives ((0.5 +
  // 0.055) / 1.055)^2.4, about 0.214, while 0.02 lies below 0.04045 and gives 0.02 / 12.92, about
  // 0.0015.
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
  cmsHPROFILE h = curve ? cmsCreateGrayProfile(cmsD50_xyY(), curve) : nullptr;
  if (curve)
    cmsFreeToneCurve(curve);
  if (h)
    setDescription(h, "Gray built-in");
  return saveProfile(h);
}

std::vector<std::uint8_t> ColorProfile::builtInCMYKData()
{
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  LabConverters conv;
  conv.rgbToLab = cmsCreateTransform(sharedSRGBHandle(), TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                     INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  conv.labToRgb = cmsCreateTransform(lab, TYPE_Lab_DBL, sharedSRGBHandle(), TYPE_RGB_DBL,
                                     INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  cmsHPROFILE h = nullptr;
  if (conv.rgbToLab && conv.labToRgb) {
    h = cmsCreateProfilePlaceholder(nullptr);
    // The version must be set before any tag is written, because the engine picks the stored type
    // of the description and table tags from it.
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigCmykData);
    cmsSetPCS(h, cmsSigLabData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);
    setDescription(h, "CMYK built-in");
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // The grid is coarser where there are more inputs: 9^4 = 6561 nodes for CMYK to Lab, 17^3 =
    // 4913 for Lab to CMYK. Seventeen points on four inputs would need 83521.
    bool ok = addClutTag(h, cmsSigAToB0Tag, 9, 4, 3, cmykToLabSampler, &conv) &&
              addClutTag(h, cmsSigBToA0Tag, 17, 3, 4, labToCmykSampler, &conv);
    if (!ok) {
      cmsCloseProfile(h);
      h = nullptr;
    }
  }
  if (conv.rgbToLab)
    cmsDeleteTransform(conv.rgbToLab);
  if (conv.labToRgb)
    cmsDeleteTransform(conv.labToRgb);
  cmsCloseProfile(lab);
  return saveProfile(h);
}

}  // namespace platform
