#include "geometry/KeyedArchiving.h"

#include "platform/color/ColorArchive.h"
#include "platform/plist/KeyedArchive.h"
#include "platform/system/Compression.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using platform::AffineTransform;
using platform::archiveData;
using platform::archiveEnvelope;
using platform::BezierPath;
using platform::Bitmap;
using platform::Color;
using platform::ColorSpacePtr;
using platform::DataImageRep;
using platform::Image;
using platform::ImageRep;
using platform::openArchive;
using platform::PlistArray;
using platform::PlistData;
using platform::PlistDictionary;
using platform::PlistLimits;
using platform::PlistValue;
using platform::Size;

namespace {

constexpr char kColorKind[] = "Color";
constexpr char kColorSpaceKind[] = "ColorSpace";
constexpr char kPathKind[] = "BezierPath";
constexpr char kImageKind[] = "Image";
constexpr char kTransformKind[] = "AffineTransform";

// The keys inside the archives.
constexpr char kTypeKey[] = "type";                        // string: a representation's kind (Bitmap, PDF, PICT, EPS)
constexpr char kPixelsWideKey[] = "pixelsWide";            // integer: a bitmap's width in pixels
constexpr char kPixelsHighKey[] = "pixelsHigh";            // integer: a bitmap's height in pixels
constexpr char kBitsPerSampleKey[] = "bitsPerSample";      // integer: 8 or 16
constexpr char kHasAlphaKey[] = "hasAlpha";                // boolean: the bitmap carries alpha
constexpr char kBytesPerRowKey[] = "bytesPerRow";          // integer: bytes of one row of pixels
constexpr char kSizeKey[] = "size";                        // array: a width and a height, in points
constexpr char kSpaceKey[] = "space";                      // dictionary: the colour space
constexpr char kPixelsKey[] = "pixels";                    // data: the bitmap's rows, compressed
constexpr char kDataKey[] = "data";                        // data: the bytes of a PDF, PICT or EPS representation
constexpr char kMatrixKey[] = "matrix";                    // array: a transform's six numbers
// Paths archived before they were packed keep these keys as well:
constexpr char kElementsKey[] = "elements";                // data: a path's element kinds, one byte each
constexpr char kPointsKey[] = "points";                    // data: a path's coordinates
constexpr char kLineWidthKey[] = "lineWidth";              // real
constexpr char kLineCapKey[] = "lineCap";                  // integer
constexpr char kLineJoinKey[] = "lineJoin";                // integer
constexpr char kMiterLimitKey[] = "miterLimit";            // real
constexpr char kFlatnessKey[] = "flatness";                // real
constexpr char kWindingRuleKey[] = "windingRule";          // integer
constexpr char kDashKey[] = "dash";                        // data: the dash lengths
constexpr char kDashPhaseKey[] = "dashPhase";              // real
constexpr char kRepresentationsKey[] = "representations";  // array: an image's representations

// Each kind's archive has a fixed, small shape; the bulk of paths and images
// is held in data values. Tight limits make a hostile archive cheap to refuse.
constexpr PlistLimits smallArchiveLimits(std::size_t maxBytes)
{
  return {.maxBytes = maxBytes, .maxDepth = 8, .maxElements = 256};
}
// Colours embed the ICC profile of their space; large LUT profiles run to a
// few megabytes.
constexpr PlistLimits kColorLimits = smallArchiveLimits(std::size_t(64) << 20);
constexpr PlistLimits kTransformLimits = smallArchiveLimits(4096);
constexpr PlistLimits kPathLimits{.maxBytes = std::size_t(1) << 30, .maxDepth = 8, .maxElements = 256};
constexpr PlistLimits kImageLimits{.maxBytes = std::size_t(1) << 30, .maxDepth = 8, .maxElements = 1 << 16};

// --- Numbers --------------------------------------------------------------------

// Nothing unless the data is a whole number of doubles, all finite.
std::optional<std::vector<double>> finiteDoublesFromData(const PlistData* data)
{
  if (!data || data->size() % 8 != 0)
    return std::nullopt;
  std::vector<double> values(data->size() / 8);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::uint64_t bits = 0;
    for (int b = 7; b >= 0; --b)
      bits = (bits << 8) | (*data)[i * 8 + static_cast<std::size_t>(b)];
    values[i] = std::bit_cast<double>(bits);
    if (!std::isfinite(values[i]))
      return std::nullopt;
  }
  return values;
}

PlistArray realsArray(std::span<const double> values)
{
  PlistArray array;
  for (double v : values)
    array.emplace_back(v);
  return array;
}

std::optional<double> finiteReal(const PlistDictionary& dict, std::string_view key)
{
  std::optional<double> v = dict.real(key);
  return v && std::isfinite(*v) ? v : std::nullopt;
}

// An integer of the dictionary within [low, high].
std::optional<std::int64_t> integerIn(const PlistDictionary& dict, std::string_view key, std::int64_t low,
                                      std::int64_t high)
{
  std::optional<std::int64_t> v = dict.integer(key);
  return v && *v >= low && *v <= high ? v : std::nullopt;
}

PlistArray sizeArray(Size size)
{
  const double values[] = {size.width, size.height};
  return realsArray(values);
}

std::optional<Size> sizeFrom(const PlistArray* array)
{
  std::optional<std::vector<double>> values = platform::finiteReals(array, 2);
  if (!values || values->size() != 2)
    return std::nullopt;
  return Size{(*values)[0], (*values)[1]};
}

// --- Paths ------------------------------------------------------------------------

bool isLineCap(std::int64_t v) { return v >= 0 && v <= static_cast<std::int64_t>(platform::LineCap::Square); }
bool isLineJoin(std::int64_t v) { return v >= 0 && v <= static_cast<std::int64_t>(platform::LineJoin::Bevel); }
bool isWindingRule(std::int64_t v)
{
  return v >= 0 && v <= static_cast<std::int64_t>(platform::WindingRule::EvenOdd);
}

// Appends the stored elements to `path`; false when kinds and points disagree.
bool readElements(const PlistData& kinds, const std::vector<double>& coordinates, BezierPath& path)
{
  std::size_t next = 0;
  for (std::uint8_t code : kinds) {
    if (code > static_cast<std::uint8_t>(platform::PathElement::ClosePath))
      return false;
    BezierPath::Element element;
    element.kind = static_cast<platform::PathElement>(code);
    const auto count = static_cast<std::size_t>(BezierPath::pointCount(element.kind));
    if (coordinates.size() - next < count * 2)
      return false;
    for (std::size_t i = 0; i < count; ++i, next += 2)
      element.points[i] = {coordinates[next], coordinates[next + 1]};
    path.appendElement(element);
  }
  return next == coordinates.size();
}

// The archive of paths saved before paths were packed: a property-list
// archive with the kinds and the coordinates as two data values and each line
// attribute under its own key. Still read, never written.
std::optional<BezierPath> unarchiveKeyedPath(std::span<const std::uint8_t> data)
{
  std::optional<PlistDictionary> archive = openArchive(data, kPathKind, kPathLimits);
  if (!archive)
    return std::nullopt;
  const PlistData* kinds = archive->data(kElementsKey);
  const auto coordinates = finiteDoublesFromData(archive->data(kPointsKey));
  const auto dash = finiteDoublesFromData(archive->data(kDashKey));
  const auto lineWidth = finiteReal(*archive, kLineWidthKey);
  const auto miterLimit = finiteReal(*archive, kMiterLimitKey);
  const auto flatness = finiteReal(*archive, kFlatnessKey);
  const auto dashPhase = finiteReal(*archive, kDashPhaseKey);
  const auto cap = archive->integer(kLineCapKey);
  const auto join = archive->integer(kLineJoinKey);
  const auto winding = archive->integer(kWindingRuleKey);
  if (!kinds || !coordinates || !dash || !lineWidth || !miterLimit || !flatness || !dashPhase || !cap ||
      !isLineCap(*cap) || !join || !isLineJoin(*join) || !winding || !isWindingRule(*winding))
    return std::nullopt;

  BezierPath path;
  if (!readElements(*kinds, *coordinates, path))
    return std::nullopt;
  path.setLineWidth(*lineWidth);
  path.setLineCapStyle(static_cast<platform::LineCap>(*cap));
  path.setLineJoinStyle(static_cast<platform::LineJoin>(*join));
  path.setMiterLimit(*miterLimit);
  path.setFlatness(*flatness);
  path.setWindingRule(static_cast<platform::WindingRule>(*winding));
  path.setLineDash(*dash, *dashPhase);
  return path;
}

// --- Packed paths -----------------------------------------------------------------
//
// After the packed-archive header (KeyedArchive.h), all little-endian:
//   u8 winding rule, u8 line cap, u8 line join, u8 zero
//   u32 element count, u32 point count, u32 dash count
//   f64 line width, miter limit, flatness, dash phase
//   f64 dash lengths                      (dash count)
//   f64 x, f64 y of each element's points (point count, in element order)
//   u8 kind of each element               (element count)
// The counts fix the record's length exactly, and the kinds' points must add
// up to the point count, so a record that was cut, padded or altered in its
// counts is refused before anything is built. The coordinates come before
// the kinds so that they sit at 8-byte offsets in the record.

constexpr std::uint8_t kPackedPathVersion = 1;
constexpr std::size_t kPackedPathFixedBytes = 4 + 3 * 4 + 4 * 8;

struct PackedPathLayout {
  std::size_t elements = 0;
  std::size_t points = 0;
  std::size_t dashes = 0;

  bool countsFit() const
  {
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
    return elements <= kMax && points <= kMax && dashes <= kMax;
  }
  // Counts of 32 bits each: the sum cannot overflow a 64-bit size.
  std::uint64_t bodySize() const
  {
    return kPackedPathFixedBytes + 8 * std::uint64_t{dashes} + 16 * std::uint64_t{points} + elements;
  }
};

class PackedWriter {
public:
  explicit PackedWriter(std::span<std::uint8_t> out) : out_(out) {}
  void byte(std::uint8_t v) { out_[at_++] = v; }
  void count(std::size_t v) { little(static_cast<std::uint32_t>(v), 4); }
  void real(double v) { little(std::bit_cast<std::uint64_t>(v), 8); }

private:
  void little(std::uint64_t bits, int bytes)
  {
    for (int i = 0; i < bytes; ++i, bits >>= 8)
      out_[at_++] = static_cast<std::uint8_t>(bits);
  }
  std::span<std::uint8_t> out_;
  std::size_t at_ = 0;
};

// Reads what the layout has already been checked to hold.
class PackedReader {
public:
  explicit PackedReader(std::span<const std::uint8_t> in) : in_(in) {}
  std::uint8_t byte() { return in_[at_++]; }
  std::uint32_t count() { return static_cast<std::uint32_t>(little(4)); }
  double real() { return std::bit_cast<double>(little(8)); }

private:
  std::uint64_t little(int bytes)
  {
    std::uint64_t bits = 0;
    for (int i = bytes - 1; i >= 0; --i)
      bits = (bits << 8) | in_[at_ + static_cast<std::size_t>(i)];
    at_ += static_cast<std::size_t>(bytes);
    return bits;
  }
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

platform::Failure damagedPath(const std::string& why) { return {"the path archive is damaged: " + why}; }

// Reads `count` numbers, all of which must be finite.
bool readFiniteReals(PackedReader& in, std::size_t count, std::vector<double>& values)
{
  values.resize(count);
  for (double& v : values) {
    v = in.real();
    if (!std::isfinite(v))
      return false;
  }
  return true;
}

platform::Result<BezierPath> readPackedPath(std::span<const std::uint8_t> body)
{
  if (body.size() < kPackedPathFixedBytes)
    return damagedPath("it is " + std::to_string(body.size()) + " bytes, shorter than its fixed part");
  PackedReader in(body);
  const std::uint8_t winding = in.byte();
  const std::uint8_t cap = in.byte();
  const std::uint8_t join = in.byte();
  const std::uint8_t zero = in.byte();
  if (!isWindingRule(winding) || !isLineCap(cap) || !isLineJoin(join) || zero != 0)
    return damagedPath("a line attribute is out of range");
  const PackedPathLayout layout{.elements = in.count(), .points = in.count(), .dashes = in.count()};
  if (layout.bodySize() != body.size())
    return damagedPath("its counts call for " + std::to_string(layout.bodySize()) + " bytes but it holds " +
                       std::to_string(body.size()));

  // The kinds are checked before any element is made.
  const std::span<const std::uint8_t> kinds = body.last(layout.elements);
  std::size_t points = 0;
  for (std::uint8_t code : kinds) {
    if (code > static_cast<std::uint8_t>(platform::PathElement::ClosePath))
      return damagedPath("an element is of unknown kind " + std::to_string(code));
    points += static_cast<std::size_t>(BezierPath::pointCount(static_cast<platform::PathElement>(code)));
  }
  if (points != layout.points)
    return damagedPath("its elements have " + std::to_string(points) + " points, its count says " +
                       std::to_string(layout.points));

  std::vector<double> attributes;
  std::vector<double> dash;
  std::vector<double> coordinates;
  if (!readFiniteReals(in, 4, attributes) || !readFiniteReals(in, layout.dashes, dash) ||
      !readFiniteReals(in, 2 * layout.points, coordinates))
    return damagedPath("a number is not finite");

  BezierPath path;
  path.reserve(layout.elements, layout.points);
  std::size_t next = 0;
  for (std::uint8_t code : kinds) {
    BezierPath::Element element;
    element.kind = static_cast<platform::PathElement>(code);
    for (int i = 0; i < BezierPath::pointCount(element.kind); ++i, next += 2)
      element.points[static_cast<std::size_t>(i)] = {coordinates[next], coordinates[next + 1]};
    path.appendElement(element);
  }
  path.setWindingRule(static_cast<platform::WindingRule>(winding));
  path.setLineCapStyle(static_cast<platform::LineCap>(cap));
  path.setLineJoinStyle(static_cast<platform::LineJoin>(join));
  path.setLineWidth(attributes[0]);
  path.setMiterLimit(attributes[1]);
  path.setFlatness(attributes[2]);
  path.setLineDash(dash, attributes[3]);
  return path;
}

// --- Images -----------------------------------------------------------------------

struct DataKindName {
  DataImageRep::Kind kind;
  std::string_view name;
};

constexpr DataKindName kDataKinds[] = {
    {DataImageRep::Kind::PDF, "PDF"},
    {DataImageRep::Kind::PICT, "PICT"},
    {DataImageRep::Kind::EPS, "EPS"},
};
constexpr char kBitmapType[] = "Bitmap";

// 16-bit samples are stored as the bitmap holds them: little-endian, the
// only byte order the platform layer runs on.
std::optional<PlistDictionary> bitmapDictionary(const Bitmap& bitmap)
{
  platform::Result<PlistData> pixels = platform::compressData(bitmap.data());
  if (!pixels)
    return std::nullopt;
  return PlistDictionary{
      {kTypeKey, kBitmapType},
      {kPixelsWideKey, bitmap.pixelsWide()},
      {kPixelsHighKey, bitmap.pixelsHigh()},
      {kBitsPerSampleKey, bitmap.bitsPerSample()},
      {kHasAlphaKey, bitmap.hasAlpha()},
      {kBytesPerRowKey, static_cast<std::int64_t>(bitmap.bytesPerRow())},
      {kSizeKey, sizeArray(bitmap.size())},
      {kSpaceKey, platform::colorSpaceToPlist(*bitmap.colorSpace())},
      {kPixelsKey, std::move(*pixels)},
  };
}

std::optional<ImageRep> bitmapFrom(const PlistDictionary& dict, platform::ReadBudget* budget)
{
  constexpr std::int64_t kMaxInt = std::numeric_limits<int>::max();
  const auto wide = integerIn(dict, kPixelsWideKey, 1, kMaxInt);
  const auto high = integerIn(dict, kPixelsHighKey, 1, kMaxInt);
  const auto bits = integerIn(dict, kBitsPerSampleKey, 8, 16);
  const auto bytesPerRow = integerIn(dict, kBytesPerRowKey, 1, std::numeric_limits<std::uint32_t>::max());
  const auto hasAlpha = dict.boolean(kHasAlphaKey);
  const auto size = sizeFrom(dict.array(kSizeKey));
  const PlistData* compressed = dict.data(kPixelsKey);
  ColorSpacePtr space = platform::colorSpaceFromPlist(dict.dictionary(kSpaceKey));
  if (!wide || !high || !bits || !bytesPerRow || !hasAlpha || !size || !compressed || !space)
    return std::nullopt;
  if (*bytesPerRow > static_cast<std::int64_t>(platform::kDefaultMaxUncompressedLength) / *high)
    return std::nullopt;
  // Checks the stream against the length the sizes imply before any bitmap is made.
  const auto length = static_cast<std::size_t>(*bytesPerRow * *high);
  if (!platform::streamCanHold(compressed->size(), length))
    return std::nullopt;
  // The rows are decompressed, then copied into the bitmap: both are held at once.
  if (budget && !budget->chargeBytes(std::uint64_t{2} * length))
    return std::nullopt;
  platform::Result<PlistData> pixels = platform::uncompressData(*compressed, length);
  if (!pixels)
    return std::nullopt;
  std::optional<Bitmap> bitmap = Bitmap::create(static_cast<int>(*wide), static_cast<int>(*high), std::move(space),
                                                *hasAlpha, static_cast<int>(*bits),
                                                static_cast<std::size_t>(*bytesPerRow));
  if (!bitmap || bitmap->data().size() != pixels->size())
    return std::nullopt;
  std::copy(pixels->begin(), pixels->end(), bitmap->mutableData().begin());
  bitmap->setSize(*size);
  return ImageRep(std::in_place_type<Bitmap>, std::move(*bitmap));
}

PlistDictionary dataRepDictionary(const DataImageRep& rep)
{
  PlistDictionary dict{{kDataKey, rep.data}, {kSizeKey, sizeArray(rep.size)}};
  for (const DataKindName& entry : kDataKinds) {
    if (entry.kind == rep.kind)
      dict[kTypeKey] = std::string(entry.name);
  }
  return dict;
}

std::optional<ImageRep> dataRepFrom(const PlistDictionary& dict, std::string_view type)
{
  const PlistData* data = dict.data(kDataKey);
  std::optional<Size> size = sizeFrom(dict.array(kSizeKey));
  if (!data || !size)
    return std::nullopt;
  for (const DataKindName& entry : kDataKinds) {
    // Built in place: returning a moved variant trips GCC's maybe-uninitialized check.
    if (entry.name == type)
      return std::optional<ImageRep>(std::in_place, std::in_place_type<DataImageRep>,
                                     DataImageRep{entry.kind, *data, *size});
  }
  return std::nullopt;
}

// The stored representation, or nothing when it is not one.
std::optional<ImageRep> representationFrom(const PlistValue& value, platform::ReadBudget* budget)
{
  const PlistDictionary* dict = value.asDictionary();
  const std::string* type = dict ? dict->string(kTypeKey) : nullptr;
  if (!type)
    return std::nullopt;
  if (*type == kBitmapType)
    return bitmapFrom(*dict, budget);
  return dataRepFrom(*dict, *type);
}

}  // namespace

// --- Colours ----------------------------------------------------------------------

PlistData archiveColor(const Color& color)
{
  // Documents archive a colour or more per graphic: the common colours take
  // the short way.
  if (std::optional<PlistData> encoded = platform::encodeColorArchive(color, kColorKind))
    return std::move(*encoded);
  PlistDictionary archive = archiveEnvelope(kColorKind);
  archive.merge(platform::colorToPlist(color));
  return archiveData(std::move(archive), kColorLimits);
}

// Read in place: documents hold a colour archive for every plain colour of
// every graphic, and decoding each whole would cost more than the colour.
std::optional<Color> unarchiveColor(std::span<const std::uint8_t> data)
{
  const std::optional<platform::BinaryPlistView> archive = platform::viewArchive(data, kColorLimits);
  if (!archive || !platform::isArchiveOf(archive->root(), kColorKind))
    return std::nullopt;
  return platform::colorFromPlist(archive->root());
}

// --- Colour spaces ----------------------------------------------------------------

PlistData archiveColorSpace(const ColorSpacePtr& space)
{
  if (!space)
    return {};
  PlistDictionary archive = archiveEnvelope(kColorSpaceKind);
  archive[kSpaceKey] = platform::colorSpaceToPlist(*space);
  return archiveData(std::move(archive), kColorLimits);
}

ColorSpacePtr unarchiveColorSpace(std::span<const std::uint8_t> data)
{
  std::optional<PlistDictionary> archive = openArchive(data, kColorSpaceKind, kColorLimits);
  return archive ? platform::colorSpaceFromPlist(archive->dictionary(kSpaceKey)) : nullptr;
}

// --- Transforms -------------------------------------------------------------------

PlistData archiveTransform(const AffineTransform& transform)
{
  const platform::TransformStruct& m = transform.transformStruct();
  const double values[] = {m.m11, m.m12, m.m21, m.m22, m.tX, m.tY};
  PlistDictionary archive = archiveEnvelope(kTransformKind);
  archive[kMatrixKey] = realsArray(values);
  return archiveData(std::move(archive), kTransformLimits);
}

// Read in place, as colours are: every gradient fill holds one.
std::optional<AffineTransform> unarchiveTransform(std::span<const std::uint8_t> data)
{
  const std::optional<platform::BinaryPlistView> archive = platform::viewArchive(data, kTransformLimits);
  if (!archive || !platform::isArchiveOf(archive->root(), kTransformKind))
    return std::nullopt;
  const platform::PlistNode matrix = archive->root().entry(kMatrixKey);
  std::array<double, 6> v{};
  if (!matrix.isArray() || matrix.count() != v.size())
    return std::nullopt;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::optional<double> value = matrix.element(i).real();
    if (!value || !std::isfinite(*value))
      return std::nullopt;
    v[i] = *value;
  }
  return AffineTransform(platform::TransformStruct{v[0], v[1], v[2], v[3], v[4], v[5]});
}

// --- Paths ------------------------------------------------------------------------

PlistData archivePath(const BezierPath& path)
{
  // Elements are read in place: a path is saved with every graphic.
  const BezierPath::Elements& elements = path.elements();
  PackedPathLayout layout{.elements = elements.size(), .dashes = path.dashPattern().size()};
  for (std::size_t e = 0; e < elements.size(); ++e)
    layout.points += static_cast<std::size_t>(BezierPath::pointCount(elements.kind(e)));
  if (!layout.countsFit())
    return {};

  PlistData data = platform::packedArchiveHeader(kPathKind, kPackedPathVersion);
  const std::size_t bodyAt = data.size();
  data.resize(bodyAt + layout.bodySize());
  PackedWriter out(std::span<std::uint8_t>(data).subspan(bodyAt));
  out.byte(static_cast<std::uint8_t>(path.windingRule()));
  out.byte(static_cast<std::uint8_t>(path.lineCapStyle()));
  out.byte(static_cast<std::uint8_t>(path.lineJoinStyle()));
  out.byte(0);
  out.count(layout.elements);
  out.count(layout.points);
  out.count(layout.dashes);
  for (double v : {path.lineWidth(), path.miterLimit(), path.flatness(), path.dashPhase()})
    out.real(v);
  for (double v : path.dashPattern())
    out.real(v);
  for (std::size_t e = 0; e < elements.size(); ++e) {
    const platform::Point* points = elements.points(e);
    for (int i = 0; i < BezierPath::pointCount(elements.kind(e)); ++i) {
      out.real(points[i].x);
      out.real(points[i].y);
    }
  }
  for (std::size_t e = 0; e < elements.size(); ++e)
    out.byte(static_cast<std::uint8_t>(elements.kind(e)));
  return data;
}

platform::Result<BezierPath> readPathArchive(std::span<const std::uint8_t> data)
{
  if (!platform::isPackedArchive(data)) {
    std::optional<BezierPath> path = unarchiveKeyedPath(data);
    if (!path)
      return platform::Failure{"the path archive is damaged"};
    return std::move(*path);
  }
  platform::Result<std::span<const std::uint8_t>> body =
      platform::openPackedArchive(data, kPathKind, kPackedPathVersion);
  if (!body)
    return body.failure();
  return readPackedPath(*body);
}

std::optional<BezierPath> unarchivePath(std::span<const std::uint8_t> data)
{
  platform::Result<BezierPath> path = readPathArchive(data);
  if (!path)
    return std::nullopt;
  return std::move(*path);
}

// --- Images -----------------------------------------------------------------------

PlistData archiveImage(const Image& image)
{
  PlistArray reps;
  for (const ImageRep& rep : image.representations()) {
    if (const auto* bitmap = std::get_if<Bitmap>(&rep)) {
      std::optional<PlistDictionary> dict = bitmapDictionary(*bitmap);
      if (!dict)
        return {};
      reps.emplace_back(std::move(*dict));
    } else {
      reps.emplace_back(dataRepDictionary(std::get<DataImageRep>(rep)));
    }
  }
  PlistDictionary archive = archiveEnvelope(kImageKind);
  archive[kSizeKey] = sizeArray(image.size());
  archive[kRepresentationsKey] = std::move(reps);
  return archiveData(std::move(archive), kImageLimits);
}

std::optional<Image> unarchiveImage(std::span<const std::uint8_t> data, platform::ReadBudget* budget)
{
  std::optional<PlistDictionary> archive = openArchive(data, kImageKind, kImageLimits);
  if (!archive)
    return std::nullopt;
  std::optional<Size> size = sizeFrom(archive->array(kSizeKey));
  const PlistArray* reps = archive->array(kRepresentationsKey);
  if (!size || !reps)
    return std::nullopt;
  Image image(*size);
  for (const PlistValue& value : *reps) {
    std::optional<ImageRep> rep = representationFrom(value, budget);
    if (!rep)
      return std::nullopt;
    image.addRepresentation(std::move(*rep));
  }
  return image;
}
