/*
 * Checks that colours, colour spaces, paths, transforms and images come back from their archives
 * unchanged, and that damaged or foreign data is refused. Round trips compare doubles by their
 * bits where a plain comparison would hide a difference. For the refusals, property-list archives
 * are decoded, changed in one place and encoded again, while packed path records are edited at
 * byte offsets. One sample of each kind is also offered to the decoders of the other kinds. Two
 * readings are held against each other as well: old and packed path archives, and colours read in
 * place or through a dictionary.
 */
#include "geometry/KeyedArchiving.h"

#include "platform/color/ColorArchive.h"
#include "platform/color/ColorProfile.h"
#include "platform/plist/KeyedArchive.h"
#include "platform/plist/PlistSerialization.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Small profiles: archives stay under 64 KiB.
ColorSpacePtr iccRGB() { return ColorSpace::fromICCProfileData(ColorProfile::builtInSRGBData()); }
ColorSpacePtr iccGray() { return ColorSpace::fromICCProfileData(ColorProfile::builtInGrayData()); }

// Same kind, same profile: what "the same colour space" means to the table.
void expectSameSpace(const ColorSpacePtr& a, const ColorSpacePtr& b)
{
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->kind(), b->kind());
  EXPECT_TRUE(sameColorSpace(a, b));
  EXPECT_EQ(a->iccProfileData(), b->iccProfileData());
}

// Bit patterns are compared because == takes -0.0 and 0.0 as equal and would never match a NaN
// with itself.
void expectBitwiseEqual(std::span<const double> a, std::span<const double> b)
{
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i])) << "component " << i;
}

// Reads an archive back as a property list, lets `edit` change it and
// writes it again: an archive of the right kind with one fault.
PlistData tampered(const PlistData& archive, const std::function<void(PlistDictionary&)>& edit)
{
  PlistReadResult read = fromBinary(archive);
  EXPECT_TRUE(read.ok());
  // The dictionary is edited inside the value that was read, so the change is what gets written
  // below.
  edit(*read.value().asDictionary());
  // A value that can't be written becomes empty data, which the decoders refuse too. An edit must
  // therefore leave something the writer can encode, or its case no longer tests the fault it
  // names.
  return toBinary(read.value()).valueOr({});
}

// Replaces a data value by an edited copy.
void editData(PlistValue& value, const std::function<void(PlistData&)>& edit)
{
  PlistData data = *value.asData();
  edit(data);
  value = std::move(data);
}

BezierPath pathWithEveryAttribute()
{
  // The numbers are ones that rounding or a detour through text could lose: a negative zero, a
  // third, a huge value and the smallest positive double. The test of damaged packed paths relies
  // on this exact shape, with six elements, three dash lengths and 1 + 1 + 3 + 0 + 1 + 1 = 7
  // points, and on its last element being a line.
  BezierPath path;
  path.moveTo({0.1, -0.0});
  path.lineTo({1e300, 2.5});
  path.curveTo({3, 4}, {1.0 / 3, 5e-324}, {-7, 8});
  path.closePath();
  path.moveTo({10, 10});
  path.lineTo({20, 10});
  path.setLineWidth(2.75);
  path.setLineCapStyle(LineCap::Square);
  path.setLineJoinStyle(LineJoin::Bevel);
  path.setMiterLimit(4.5);
  path.setFlatness(0.25);
  path.setWindingRule(WindingRule::EvenOdd);
  path.setLineDash({2, 12, 0.5}, 3.25);
  return path;
}

// A path archived as it was before paths were packed: a property-list
// archive with the kinds and the coordinates as two data values and each
// line attribute under its own key. Files saved then hold this form.
PlistData keyedPathArchive(const BezierPath& path)
{
  PlistData kinds;
  std::vector<double> coordinates;
  for (const BezierPath::Element& element : path.elements()) {
    kinds.push_back(static_cast<std::uint8_t>(element.kind));
    // Only the points that the kind uses are written: three for a curve, none for a close. The
    // reader has to work out from the kinds where each element's points begin.
    for (int i = 0; i < BezierPath::pointCount(element.kind); ++i) {
      coordinates.push_back(element.points[static_cast<std::size_t>(i)].x);
      coordinates.push_back(element.points[static_cast<std::size_t>(i)].y);
    }
  }
  auto littleEndian = [](const std::vector<double>& values) {
    PlistData data;
    for (double v : values) {
      const auto bits = std::bit_cast<std::uint64_t>(v);
      // Shifting gives the low byte first whatever the byte order of the machine. For 1.0, whose
      // bits are 0x3FF0000000000000, that is six zero bytes, then 0xF0 and 0x3F.
      for (int shift = 0; shift < 64; shift += 8)
        data.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return data;
  };
  // The keys, and the enum values stored as plain integers, are those of files already saved. They
  // must stay as they are even if the current writer changes, or the test stops standing for those
  // files.
  PlistDictionary archive{
      {"$archive", "BezierPath"},
      {"$version", 1},
      {"elements", kinds},
      {"points", littleEndian(coordinates)},
      {"lineWidth", path.lineWidth()},
      {"lineCap", static_cast<std::int64_t>(path.lineCapStyle())},
      {"lineJoin", static_cast<std::int64_t>(path.lineJoinStyle())},
      {"miterLimit", path.miterLimit()},
      {"flatness", path.flatness()},
      {"windingRule", static_cast<std::int64_t>(path.windingRule())},
      {"dash", littleEndian(path.dashPattern())},
      {"dashPhase", path.dashPhase()},
  };
  return toBinary(PlistValue(std::move(archive))).valueOr({});
}

// Paths that differ in every element kind and every line attribute's value.
std::vector<BezierPath> pathsOfEveryKindAndAttribute()
{
  BezierPath withDefaults;
  withDefaults.appendOvalInRect({1, 2, 3, 4});
  BezierPath startingWithLine;  // as element edits can leave a path
  startingWithLine.appendElement({PathElement::LineTo, {Point{1, 1}}});
  startingWithLine.appendElement({PathElement::ClosePath, {}});
  // These four come on top of the 3 * 3 * 2 = 18 combinations made below, 22 paths in all. The
  // empty path is among them, so a record without elements or points has to be readable too.
  std::vector<BezierPath> paths = {pathWithEveryAttribute(), withDefaults, startingWithLine, BezierPath()};
  for (LineCap cap : {LineCap::Butt, LineCap::Round, LineCap::Square}) {
    for (LineJoin join : {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel}) {
      for (WindingRule rule : {WindingRule::NonZero, WindingRule::EvenOdd}) {
        BezierPath path = BezierPath::withRect({-1, -2, 3, 4});
        path.setLineCapStyle(cap);
        path.setLineJoinStyle(join);
        path.setWindingRule(rule);
        paths.push_back(path);
      }
    }
  }
  return paths;
}

Bitmap patterned(int wide, int high, const ColorSpacePtr& space, bool alpha, int bits, std::size_t bytesPerRow)
{
  std::optional<Bitmap> bitmap = Bitmap::create(wide, high, space, alpha, bits, bytesPerRow);
  EXPECT_TRUE(bitmap);
  std::span<std::uint8_t> data = bitmap->mutableData();
  // The fill covers the whole buffer, padding included. As 37 is odd, the values 11, 48, 85 and so
  // on repeat only after 256 bytes, so a shifted or swapped row shows up in the comparison.
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return *bitmap;
}

Image imageWithEveryRepresentation()
{
  Image image(Size{40.5, 30});
  Bitmap rgba = patterned(7, 5, ColorSpace::genericRGB(), true, 8, 0);
  // The size differs from the 7 by 5 pixels, so a reader that derived it from the pixel counts
  // would be caught.
  rgba.setSize({14, 10});
  image.addRepresentation(rgba);
  // The zero and the 255 make sure that the bytes are kept as data and not handled as text.
  image.addRepresentation(DataImageRep{DataImageRep::Kind::PDF, {'%', 'P', 'D', 'F', 0, 255}, {40.5, 30}});
  // Three grey samples of 16 bits take 6 bytes, which leaves 10 bytes of padding in each row of
  // 16. The image test looks this one up by its index, 2, so the order here matters.
  image.addRepresentation(patterned(3, 4, iccGray(), false, 16, 16));  // padded rows
  image.addRepresentation(patterned(2, 2, ColorSpace::deviceCMYK(), true, 8, 0));
  image.addRepresentation(DataImageRep{DataImageRep::Kind::EPS, {'%', '!'}, {1, 2}});
  // A representation without data and with no size must survive as well.
  image.addRepresentation(DataImageRep{DataImageRep::Kind::PICT, {}, {0, 0}});
  return image;
}

void expectSameBitmap(const Bitmap& a, const Bitmap& b)
{
  EXPECT_EQ(a.pixelsWide(), b.pixelsWide());
  EXPECT_EQ(a.pixelsHigh(), b.pixelsHigh());
  EXPECT_EQ(a.bitsPerSample(), b.bitsPerSample());
  EXPECT_EQ(a.hasAlpha(), b.hasAlpha());
  EXPECT_EQ(a.bytesPerRow(), b.bytesPerRow());
  EXPECT_EQ(a.size(), b.size());
  expectSameSpace(a.colorSpace(), b.colorSpace());
  // The row lengths were compared above, so this covers the same layout on both sides, padding
  // bytes included.
  EXPECT_TRUE(std::ranges::equal(a.data(), b.data()));
}

// One archive of each kind, for the "wrong kind" checks.
struct Sample {
  // This name is matched against the strings in acceptedAs, so the two have to be spelt alike.
  std::string kind;
  PlistData archive;
};

std::vector<Sample> oneArchiveOfEachKind()
{
  return {
      {"color", archiveColor(Color::deviceRGB(0.1, 0.2, 0.3))},
      {"path", archivePath(pathWithEveryAttribute())},
      {"image", archiveImage(imageWithEveryRepresentation())},
      {"transform", archiveTransform(AffineTransform::rotationByDegrees(30))},
      {"space", archiveColorSpace(ColorSpace::genericCMYK())},
  };
}

// Whether each decoder accepts the data.
struct Decoded {
  // decodeAll fills these by position. The fields are all bool, so a changed order would compile
  // and quietly mix up the kinds.
  bool color, path, image, transform, space;
};

Decoded decodeAll(std::span<const std::uint8_t> data)
{
  // The colour space decoder answers with a pointer, null for a refusal, where the others give an
  // optional.
  return {unarchiveColor(data).has_value(), unarchivePath(data).has_value(), unarchiveImage(data).has_value(),
          unarchiveTransform(data).has_value(), unarchiveColorSpace(data) != nullptr};
}

bool acceptedAs(const Decoded& d, const std::string& kind)
{
  // Any name that is not one of the first four is answered with the colour space's result, so a
  // misspelt kind would not be noticed here.
  return kind == "color" ? d.color : kind == "path" ? d.path : kind == "image" ? d.image
                                     : kind == "transform" ? d.transform : d.space;
}

}  // namespace

TEST(KeyedArchiving, ColorsRoundTripBitForBitInEverySpace)
{
  struct Case {
    const char* name;
    ColorSpacePtr space;
    std::vector<double> components;
  };
  // The last component is the alpha, so grey spaces take two values, RGB four and CMYK five.
  // Alphas of 0, 1 and values between them occur, along with a negative zero and the smallest
  // positive double.
  const std::vector<Case> cases = {
      {"device RGB", ColorSpace::deviceRGB(), {0.1, 1.0 / 3, -0.0, 0.5}},
      {"calibrated RGB", ColorSpace::calibratedRGB(), {1, 0, 5e-324, 1}},
      {"device grey", ColorSpace::deviceGray(), {0.7, 0.25}},
      {"calibrated white", ColorSpace::calibratedWhite(), {0.5, 1}},
      {"device CMYK", ColorSpace::deviceCMYK(), {0.1, 0.2, 0.3, 0.4, 0.9}},
      {"generic RGB", ColorSpace::genericRGB(), {2.0 / 3, 0.2, 0.8, 1}},
      {"generic grey", ColorSpace::genericGray(), {0.123456789012345, 1}},
      {"generic CMYK", ColorSpace::genericCMYK(), {0, 0, 0, 1, 0}},
      {"ICC RGB", iccRGB(), {0.01, 0.02, 0.03, 1}},
      {"ICC grey", iccGray(), {0.3, 0.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Color> color = Color::fromComponents(c.space, c.components);
    ASSERT_TRUE(color);
    std::optional<Color> back = unarchiveColor(archiveColor(*color));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *color);
    expectSameSpace(back->colorSpace(), color->colorSpace());
    // Equal colours could still differ in the sign of a zero, as in the device RGB case, so the
    // bits are compared too.
    expectBitwiseEqual(back->components(), color->components());
  }
}

TEST(KeyedArchiving, ColorSpacesRoundTripWithKindAndProfile)
{
  const std::vector<ColorSpacePtr> spaces = {
      ColorSpace::deviceRGB(),  ColorSpace::calibratedRGB(), ColorSpace::deviceGray(),
      ColorSpace::calibratedWhite(), ColorSpace::deviceCMYK(), ColorSpace::genericRGB(),
      ColorSpace::genericGray(), ColorSpace::genericCMYK(),   iccRGB(), iccGray(),
  };
  for (const ColorSpacePtr& space : spaces) {
    SCOPED_TRACE(space->localizedName());
    expectSameSpace(unarchiveColorSpace(archiveColorSpace(space)), space);
  }
  // Without a space there is nothing to archive, and the answer is empty data.
  EXPECT_TRUE(archiveColorSpace(nullptr).empty());
}

TEST(KeyedArchiving, PathsKeepEveryElementAndLineAttribute)
{
  for (const BezierPath& path : pathsOfEveryKindAndAttribute()) {
    const PlistData archive = archivePath(path);
    // This makes sure that the round trip goes through the packed form and not through the older
    // property list.
    EXPECT_TRUE(isPackedArchive(archive));
    std::optional<BezierPath> back = unarchivePath(archive);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, path);
  }
  // The sign of a zero survives too.
  Point start;
  unarchivePath(archivePath(pathWithEveryAttribute()))->elementAtIndex(0, &start);
  // The comparison above can't show this, because -0.0 == 0.0 holds; the path starts at y = -0.0.
  EXPECT_TRUE(std::signbit(start.y));
}

// Documents, brushes and arrowheads saved before paths were packed hold
// property-list archives; they read back to the same paths, and the packed
// form written now is the smaller.
TEST(KeyedArchiving, PathsArchivedBeforeTheyWerePackedStillRead)
{
  for (const BezierPath& path : pathsOfEveryKindAndAttribute()) {
    const PlistData keyed = keyedPathArchive(path);
    ASSERT_FALSE(keyed.empty());
    // readPathArchive gives the reason for a refusal, so a failure here says what was wrong with
    // the old form.
    platform::Result<BezierPath> back = readPathArchive(keyed);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, path);
    // This is checked path by path and holds for the empty path too.
    EXPECT_LT(archivePath(path).size(), keyed.size());
  }
}

// The packed record's counts fix its length: a record that was cut, padded,
// or whose counts or numbers were altered is refused, and the reason given.
TEST(KeyedArchiving, DamagedPackedPathsAreRefusedWithTheReason)
{
  // Six elements (move, line, curve, close, move, line), seven points,
  // three dash lengths.
  const PlistData archive = archivePath(pathWithEveryAttribute());
  // Byte 4 is the format, byte 5 the length of the tag and the tag starts at byte 6, so the body
  // follows at 6 plus that length: at 16 for a tag of ten letters.
  const std::size_t body = 6 + archive[5];
  // The fixed part takes 48 bytes. The edits below use the winding rule at 0, the line cap at 1, a
  // padding byte at 3, the element count at 4, the point count at 8 and the line width at 16,
  // counted from the body.
  const std::size_t dashAt = body + 48;
  // Three dash lengths of 8 bytes come before the coordinates. The seven points then take 7 * 16 =
  // 112 bytes, and the six element kinds, a byte each, end the record.
  const std::size_t coordinatesAt = dashAt + 3 * 8;
  // Writes the double low byte first, as the record holds it, without changing the record's
  // length, so that only the check of the value itself can refuse it.
  auto setReal = [](PlistData& d, std::size_t at, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (std::size_t i = 0; i < 8; ++i)
      d[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  };
  struct Case {
    const char* fault;
    std::function<void(PlistData&)> edit;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"nothing", [](PlistData& d) { d.clear(); }, "damaged"},
      {"cut in the header", [](PlistData& d) { d.resize(10); }, "no archive of a BezierPath"},
      {"cut in the fixed part", [&](PlistData& d) { d.resize(body + 20); }, "shorter than its fixed part"},
      {"last kind missing", [](PlistData& d) { d.pop_back(); }, "counts call for"},
      {"half a coordinate missing",
       [&](PlistData& d) {
         const auto at = d.begin() + static_cast<std::ptrdiff_t>(coordinatesAt);
         // The bytes after the gap move up by four and would still read as numbers; the total
         // length is what gives the damage away.
         d.erase(at, at + 4);
       },
       "counts call for"},
      {"a byte too many", [](PlistData& d) { d.push_back(0); }, "counts call for"},
      {"element count of four billion",
       [&](PlistData& d) { std::fill_n(d.begin() + static_cast<std::ptrdiff_t>(body + 4), 4, 0xff); },
       "counts call for"},
      {"an element more, its points missing",
       [&](PlistData& d) {
         // The count and the added kind byte agree, so the length is right. The kinds now need 8
         // points while the record still counts 7, which only adding up the kinds can show.
         ++d[body + 4];
         d.push_back(static_cast<std::uint8_t>(PathElement::LineTo));
       },
       "its elements have 8 points, its count says 7"},
      {"a point more than the elements have",
       [&](PlistData& d) {
         ++d[body + 8];
         // The six kind bytes stay last, so the 16 bytes of the extra point go in just before
         // them. The length then matches the raised count, and the fault is again left to the
         // comparison with the kinds.
         d.insert(d.end() - 6, 16, 0);
       },
       "its elements have 7 points, its count says 8"},
      {"unknown element kind", [](PlistData& d) { d.back() = 4; }, "unknown kind 4"},
      {"NaN coordinate",
       [&](PlistData& d) { setReal(d, coordinatesAt + 8, std::numeric_limits<double>::quiet_NaN()); },
       "not finite"},
      {"infinite line width",
       [&](PlistData& d) { setReal(d, body + 16, std::numeric_limits<double>::infinity()); }, "not finite"},
      {"NaN dash length",
       [&](PlistData& d) { setReal(d, dashAt, std::numeric_limits<double>::quiet_NaN()); }, "not finite"},
      {"line cap out of range", [&](PlistData& d) { d[body + 1] = 3; }, "out of range"},
      {"winding rule out of range", [&](PlistData& d) { d[body] = 2; }, "out of range"},
      {"padding not zero", [&](PlistData& d) { d[body + 3] = 1; }, "out of range"},
      {"later format", [](PlistData& d) { d[4] = 2; }, "format 2"},
      {"another kind's tag", [](PlistData& d) { d[6] = 'X'; }, "no archive of a BezierPath"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // Each case starts from a fresh copy, so faults do not add up.
    PlistData damaged = archive;
    c.edit(damaged);
    platform::Result<BezierPath> read = readPathArchive(damaged);
    ASSERT_FALSE(read);
    // The reason is looked for as a part of the message, so its wording may grow around it.
    // Requiring it shows that the intended check refused the record, and not some other one.
    EXPECT_NE(read.error().find(c.reason), std::string::npos) << read.error();
    EXPECT_FALSE(unarchivePath(damaged));
  }
}

TEST(KeyedArchiving, TransformsKeepTheirSixValues)
{
  const std::vector<TransformStruct> cases = {
      {},
      {0.5, -0.0, 1.0 / 3, 2, -100.25, 1e-300},
      {-1, 0.1, 0.2, -1, 1e308, -1e308},
  };
  for (const TransformStruct& m : cases) {
    std::optional<AffineTransform> back = unarchiveTransform(archiveTransform(AffineTransform(m)));
    ASSERT_TRUE(back);
    const TransformStruct& r = back->transformStruct();
    // The fields are listed by name in the same order on both sides. The temporary vectors live
    // until the call returns, so the spans made from them stay valid.
    expectBitwiseEqual(std::vector{r.m11, r.m12, r.m21, r.m22, r.tX, r.tY},
                       std::vector{m.m11, m.m12, m.m21, m.m22, m.tX, m.tY});
  }
}

TEST(KeyedArchiving, ImagesKeepEveryRepresentationWithProfileAndSize)
{
  const Image image = imageWithEveryRepresentation();
  std::optional<Image> back = unarchiveImage(archiveImage(image));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), image.size());
  // The loop below indexes both lists, so a missing representation has to end the test here.
  ASSERT_EQ(back->representations().size(), image.representations().size());
  for (std::size_t i = 0; i < image.representations().size(); ++i) {
    SCOPED_TRACE(i);
    const ImageRep& want = image.representations()[i];
    const ImageRep& got = back->representations()[i];
    // std::get throws when the variant holds another kind, so the kinds have to match before the
    // contents are compared.
    ASSERT_EQ(imageRepKind(got), imageRepKind(want));
    if (const auto* bitmap = std::get_if<Bitmap>(&want)) {
      expectSameBitmap(std::get<Bitmap>(got), *bitmap);
    } else {
      const auto& w = std::get<DataImageRep>(want);
      const auto& g = std::get<DataImageRep>(got);
      EXPECT_EQ(g.data, w.data);
      EXPECT_EQ(g.size, w.size);
    }
  }
  EXPECT_FALSE(std::get<Bitmap>(back->representations()[2]).profileData().empty());

  // An image without representations is still an image: it must be read back with its size, not
  // refused.
  const std::optional<Image> empty = unarchiveImage(archiveImage(Image(Size{3, 4})));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), (Size{3, 4}));
  EXPECT_TRUE(empty->representations().empty());
}

TEST(KeyedArchiving, EachDecoderAcceptsOnlyItsOwnKind)
{
  for (const Sample& sample : oneArchiveOfEachKind()) {
    SCOPED_TRACE(sample.kind);
    ASSERT_FALSE(sample.archive.empty());
    const Decoded d = decodeAll(sample.archive);
    for (const char* kind : {"color", "path", "image", "transform", "space"})
      EXPECT_EQ(acceptedAs(d, kind), sample.kind == kind) << "decoded as " << kind;
  }
}

TEST(KeyedArchiving, RandomTruncatedOrForeignBytesDecodeAsNothing)
{
  // The first input is empty; the second is the opening mark of a binary property list with
  // nothing behind it.
  std::vector<PlistData> inputs = {{}, {'b', 'p', 'l', 'i', 's', 't', '0', '0'}};
  // With a fixed seed the generator gives the same bytes on each run and platform, so a failing
  // input can be made again.
  std::mt19937 random(7);
  for (int n : {1, 16, 300, 5000}) {
    PlistData bytes(static_cast<std::size_t>(n));
    for (auto& b : bytes)
      b = static_cast<std::uint8_t>(random());
    inputs.push_back(bytes);
  }
  // A property list that is no archive at all, and one in XML.
  inputs.push_back(toBinary(PlistValue(PlistDictionary{{"components", PlistArray{0.5, 1.0}}})).valueOr({}));
  inputs.push_back(toXml(PlistValue(PlistDictionary{})).valueOr({}));
  for (const Sample& sample : oneArchiveOfEachKind()) {
    // The cuts leave one byte, half of the archive and all but its last byte, so even the smallest
    // loss at the end has to be noticed.
    for (std::size_t cut : {std::size_t{1}, sample.archive.size() / 2, sample.archive.size() - 1})
      inputs.emplace_back(sample.archive.begin(), sample.archive.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Decoded d = decodeAll(inputs[i]);
    // The index leads back to the input: 0 and 1 are the fixed ones, 2 to 5 random, 6 and 7
    // property lists, and from 8 on come three cuts for each kind. Input 10, for example, is the
    // colour archive without its last byte.
    EXPECT_FALSE(d.color || d.path || d.image || d.transform || d.space) << "input " << i;
  }
}

TEST(KeyedArchiving, ArchivesOfTheRightKindWithOneFaultDecodeAsNothing)
{
  const PlistData color = archiveColor(Color::deviceCMYK(0.1, 0.2, 0.3, 0.4));
  const PlistData space = archiveColorSpace(iccRGB());
  // Paths saved before they were packed; packed ones have their own test.
  const PlistData path = keyedPathArchive(pathWithEveryAttribute());
  const PlistData transform = archiveTransform(AffineTransform::scaling(2, 3));
  Image oneBitmap;
  oneBitmap.addRepresentation(patterned(4, 3, ColorSpace::genericRGB(), true, 8, 0));
  const PlistData image = archiveImage(oneBitmap);

  auto bitmapRep = [](PlistDictionary& d) -> PlistDictionary& {
    return *(*d["representations"].asArray())[0].asDictionary();
  };
  // An archived colour space keeps its dictionary under the same key as a colour does, so this
  // serves both.
  auto spaceOfColor = [](PlistDictionary& d) -> PlistDictionary& { return *d["space"].asDictionary(); };

  struct Case {
    const char* fault;
    // The case refers to an archive declared above and does not copy it, so those archives must
    // outlive the list.
    const PlistData& archive;
    std::function<void(PlistDictionary&)> edit;
  };
  // Each edit breaks one rule and leaves the rest believable. The matrix given as data, for
  // instance, has 48 bytes, just what six doubles take, so only its type is wrong.
  const std::vector<Case> cases = {
      {"later format version", color, [](PlistDictionary& d) { d["$version"] = 2; }},
      {"kind tag missing", transform, [](PlistDictionary& d) { d.erase("$archive"); }},
      {"one component short", color, [](PlistDictionary& d) { d["components"].asArray()->pop_back(); }},
      {"component not a real", color, [](PlistDictionary& d) { (*d["components"].asArray())[0] = "0.5"; }},
      {"infinite component", color,
       [](PlistDictionary& d) { (*d["components"].asArray())[0] = std::numeric_limits<double>::infinity(); }},
      {"unknown space kind", color, [&](PlistDictionary& d) { spaceOfColor(d)["kind"] = "Lab"; }},
      {"model disagrees with the space", color, [&](PlistDictionary& d) { spaceOfColor(d)["model"] = 1; }},
      {"ICC bytes that are no profile", space,
       [&](PlistDictionary& d) { spaceOfColor(d)["icc"] = PlistData{1, 2, 3}; }},
      {"transform of five values", transform, [](PlistDictionary& d) { d["matrix"].asArray()->pop_back(); }},
      {"transform of seven values", transform, [](PlistDictionary& d) { d["matrix"].asArray()->push_back(1.0); }},
      {"transform value as an integer", transform, [](PlistDictionary& d) { (*d["matrix"].asArray())[0] = 2; }},
      {"transform matrix as data", transform, [](PlistDictionary& d) { d["matrix"] = PlistData(48, 0); }},
      {"NaN in a transform", transform,
       [](PlistDictionary& d) { (*d["matrix"].asArray())[4] = std::numeric_limits<double>::quiet_NaN(); }},
      {"unknown element kind", path,
       [](PlistDictionary& d) { editData(d["elements"], [](PlistData& e) { e.front() = 4; }); }},
      {"an element more than there are points", path,
       [](PlistDictionary& d) { editData(d["elements"], [](PlistData& e) { e.push_back(1); }); }},
      {"points not whole doubles", path,
       [](PlistDictionary& d) { editData(d["points"], [](PlistData& p) { p.pop_back(); }); }},
      {"NaN point", path,
       [](PlistDictionary& d) {
         // Eight bytes of 0xff are a NaN whatever the byte order. They replace the x of the first
         // point and leave the length as it was.
         editData(d["points"], [](PlistData& p) { std::fill(p.begin(), p.begin() + 8, 0xff); });
       }},
      {"line cap out of range", path, [](PlistDictionary& d) { d["lineCap"] = 3; }},
      {"winding rule missing", path, [](PlistDictionary& d) { d.erase("windingRule"); }},
      {"pixels shorter than the bitmap", image,
       [&](PlistDictionary& d) { bitmapRep(d)["pixelsHigh"] = 4; }},
      {"absurd bitmap size", image,
       [&](PlistDictionary& d) {
         bitmapRep(d)["pixelsWide"] = 1 << 30;
         // The row length fits the width exactly, 2^30 pixels of 4 bytes being 2^32, so the rows
         // themselves look right. Three of them would need 12 GiB, far more than the pixels in the
         // archive.
         bitmapRep(d)["bytesPerRow"] = std::int64_t{1} << 32;
       }},
      {"rows shorter than their pixels", image,
       [&](PlistDictionary& d) {
         bitmapRep(d)["pixelsHigh"] = 4;  // the same 48 bytes in four rows of 12
         // Four RGBA pixels need 16 bytes, so 12 is too short although the total of 4 * 12 = 48
         // still matches the data. A check of the total alone would let this through.
         bitmapRep(d)["bytesPerRow"] = 12;
       }},
      {"damaged pixel stream", image,
       [&](PlistDictionary& d) { editData(bitmapRep(d)["pixels"], [](PlistData& p) { p.at(2) ^= 0xff; }); }},
      {"12-bit samples", image, [&](PlistDictionary& d) { bitmapRep(d)["bitsPerSample"] = 12; }},
      {"unknown representation type", image, [&](PlistDictionary& d) { bitmapRep(d)["type"] = "TIFF"; }},
  };
  // Decoding and encoding again without a change must leave an archive that is accepted. Without
  // this, the refusals below could come from the rewriting and prove nothing about the faults.
  for (const PlistData* untouched : {&color, &space, &path, &transform, &image}) {
    const Decoded d = decodeAll(tampered(*untouched, [](PlistDictionary&) {}));
    EXPECT_TRUE(d.color || d.path || d.image || d.transform || d.space);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const Decoded d = decodeAll(tampered(c.archive, c.edit));
    // No decoder may take the damaged archive, not just the one for its own kind.
    EXPECT_FALSE(d.color || d.path || d.image || d.transform || d.space);
  }
}

// Colours are read in place, without decoding their archive into a
// dictionary first; every variation of a colour archive must be accepted or
// refused exactly as reading the decoded dictionary does.
TEST(KeyedArchiving, ColorArchivesReadInPlaceAsTheirDecodedDictionary)
{
  const PlistData rgb = archiveColor(Color::deviceRGB(0.25, 0.5, 0.75, 0.5));
  const PlistData icc = archiveColor(*Color::fromComponents(iccRGB(), {0.1, 0.2, 0.3, 1}));
  // This is the yardstick: it decodes the whole archive into a dictionary first and then builds
  // the colour from that.
  const auto decodedReading = [](const PlistData& data) -> std::optional<Color> {
    // At most 256 elements are allowed, so the case with 300 components goes past this limit and
    // not only past the number of components a colour can have.
    const PlistLimits colorLimits{.maxBytes = std::size_t(64) << 20, .maxDepth = 8, .maxElements = 256};
    std::optional<PlistDictionary> archive = openArchive(data, "Color", colorLimits);
    return archive ? colorFromPlist(*archive) : std::nullopt;
  };
  auto space = [](PlistDictionary& d) -> PlistDictionary& { return *d["space"].asDictionary(); };
  auto components = [](PlistDictionary& d) -> PlistArray& { return *d["components"].asArray(); };

  struct Case {
    const char* variation;
    const PlistData& archive;
    std::function<void(PlistDictionary&)> edit;
    // The expected answer is stated for each case, since two readings that were wrong in the same
    // way would still agree with each other.
    bool accepted;
  };
  // Types count as much as values: a version of 1.0 or true is refused although either converts to
  // 1, and so is an integer among the components. A key that the reader does not know is accepted,
  // so later writers can add some.
  const std::vector<Case> cases = {
      {"as written", rgb, [](PlistDictionary&) {}, true},
      {"with an ICC profile", icc, [](PlistDictionary&) {}, true},
      {"with a key of a later writer", rgb, [](PlistDictionary& d) { d["name"] = "sky"; }, true},
      {"tagged as another kind", rgb, [](PlistDictionary& d) { d["$archive"] = "BezierPath"; }, false},
      {"tag as data", rgb, [](PlistDictionary& d) { d["$archive"] = PlistData{'C', 'o', 'l', 'o', 'r'}; }, false},
      {"version as a real", rgb, [](PlistDictionary& d) { d["$version"] = 1.0; }, false},
      {"version as a boolean", rgb, [](PlistDictionary& d) { d["$version"] = true; }, false},
      {"version missing", rgb, [](PlistDictionary& d) { d.erase("$version"); }, false},
      {"space as an array", rgb, [](PlistDictionary& d) { d["space"] = PlistArray{"DeviceRGB"}; }, false},
      {"space missing", rgb, [](PlistDictionary& d) { d.erase("space"); }, false},
      {"space kind as an integer", rgb, [&](PlistDictionary& d) { space(d)["kind"] = 0; }, false},
      {"space model as a real", rgb, [&](PlistDictionary& d) { space(d)["model"] = 1.0; }, false},
      {"space model missing", rgb, [&](PlistDictionary& d) { space(d).erase("model"); }, false},
      {"ICC profile missing", icc, [&](PlistDictionary& d) { space(d).erase("icc"); }, false},
      {"ICC profile as a string", icc, [&](PlistDictionary& d) { space(d)["icc"] = "sRGB"; }, false},
      {"ICC profile cut short", icc,
       [&](PlistDictionary& d) { editData(space(d)["icc"], [](PlistData& p) { p.resize(p.size() / 2); }); }, false},
      {"components as a dictionary", rgb, [](PlistDictionary& d) { d["components"] = PlistDictionary{}; }, false},
      {"no components", rgb, [&](PlistDictionary& d) { components(d).clear(); }, false},
      {"a component as an integer", rgb, [&](PlistDictionary& d) { components(d)[3] = 1; }, false},
      {"a NaN component", rgb,
       [&](PlistDictionary& d) { components(d)[1] = std::numeric_limits<double>::quiet_NaN(); }, false},
      {"a component too many", rgb, [&](PlistDictionary& d) { components(d).push_back(1.0); }, false},
      {"more components than any space has", rgb,
       [&](PlistDictionary& d) { components(d).resize(Color::kMaxComponents + 1, PlistValue(0.5)); }, false},
      {"more values than an archive may hold", rgb,
       [&](PlistDictionary& d) { components(d).resize(300, PlistValue(0.5)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variation);
    const PlistData data = tampered(c.archive, c.edit);
    const std::optional<Color> decoded = decodedReading(data);
    const std::optional<Color> inPlace = unarchiveColor(data);
    // Both answers have to be right before either is dereferenced below.
    ASSERT_EQ(decoded.has_value(), c.accepted);
    ASSERT_EQ(inPlace.has_value(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(*inPlace, *decoded);
      expectSameSpace(inPlace->colorSpace(), decoded->colorSpace());
      expectBitwiseEqual(inPlace->components(), decoded->components());
    }
  }
  // Not a dictionary at the top, or not in the binary format: both refuse.
  const PlistData wrapped = toBinary(PlistValue(PlistArray{*fromBinary(rgb).value().asDictionary()})).valueOr({});
  // This holds the same content as the accepted archive and differs in the format alone.
  const PlistData xml = toXml(fromBinary(rgb).value()).valueOr({});
  for (const PlistData* data : {&wrapped, &xml}) {
    EXPECT_FALSE(decodedReading(*data));
    EXPECT_FALSE(unarchiveColor(*data));
  }
}
