// Documents made to exhaust their reader: pictures that expand a few
// kilobytes into gigabytes through nested zlib streams, EPS pictures whose
// conversion never ends, and damage repeated a hundred thousand times. Each
// is opened, or its pictures refused, with a report, inside a memory cap
// (a child process runs the read under it; the same read runs here too, for
// the leak check at exit that a child never reaches, of fewer copies where
// the damage is repeated: the child checks the report at full length). The
// documents are generated here; the small ones are also kept in the
// damaged-document corpus, which the document reader's fuzz target replays
// (set PELLMARK_HOSTILE_OUT to a folder to write them again); the documents
// of claimed sizes beyond their bytes go into the hostile folder beside it,
// with the hostile pictures.

#include "model/PVGraphicsDocument.h"

#include "graphics/fixtures/BitmapGraphicFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/kinds/GraphicKeys.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/paint/PVColorwayManager.h"

#include "geometry/KeyedArchiving.h"

#include "platform/drawing/ImageContext.h"
#include "platform/plist/KeyedArchive.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/system/Compression.h"
#include "platform/system/FileBytes.h"
#include "platform/system/LimitedChildProcess.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "support/PDFFixtures.h"
#include "support/PixelTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>

namespace {

using platform::DataImageRep;
using platform::Image;
using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::ReadBudget;

// Far more than reading any of these takes, far less than they ask for. The
// time only ends a read that would never end: a sanitized read of the
// longest document takes some 12 s of processor time, which a loaded
// machine stretches to well over a minute.
constexpr platform::ChildLimits kCap{240, std::uint64_t{768} << 20};

const std::string kEndlessEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 30\n{} loop\n";

class BudgetGuard {
public:
  explicit BudgetGuard(ReadBudget::Limits limits) : saved_(ReadBudget::defaultLimits())
  {
    ReadBudget::setDefaultLimits(limits);
  }
  ~BudgetGuard() { ReadBudget::setDefaultLimits(saved_); }

private:
  ReadBudget::Limits saved_;
};

// Runs `work` in a child under kCap: true when it ran to its end there.
::testing::AssertionResult withinCap(const std::function<bool()>& work)
{
  const platform::ChildOutcome outcome = platform::runInLimitedChild([&](int) { return work() ? 0 : 1; }, kCap);
  if (outcome.succeeded())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (outcome.timedOut ? "ran out of time" : "did not finish under the cap")
                                       << ": " << outcome.messages;
}

// Compresses `input` into `out` with `flush`.
void deflateInto(z_stream& stream, std::span<const std::uint8_t> input, int flush, Bytes& out)
{
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  do {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    const int code = deflate(&stream, flush);
    ASSERT_TRUE(code == Z_OK || code == Z_STREAM_END || code == Z_BUF_ERROR);
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
  } while (stream.avail_out == 0);
}

// A zlib stream of `length` zero bytes, made without holding them or
// compressing each of them: a stretch of zeros compressed and flushed in
// full stands on its own, so its bytes are repeated, and the checksum of
// zeros is worked out (Adler-32: the byte sum stays 1 and the second sum
// counts the bytes). The moderate pictures below, read whole, show that
// such a stream reads back.
Bytes compressedZeros(std::uint64_t length)
{
  constexpr std::size_t kStretch = std::size_t{1} << 20;
  const std::vector<std::uint8_t> zeros(kStretch, 0);
  z_stream stream{};
  EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
  Bytes out;
  Bytes stretch;
  const std::uint64_t stretches = length / kStretch;
  if (stretches > 0) {
    deflateInto(stream, zeros, Z_FULL_FLUSH, out);  // with the stream's header
    deflateInto(stream, zeros, Z_FULL_FLUSH, stretch);
    for (std::uint64_t i = 1; i < stretches; ++i)
      out.insert(out.end(), stretch.begin(), stretch.end());
  }
  deflateInto(stream, std::span(zeros).first(static_cast<std::size_t>(length % kStretch)), Z_FINISH, out);
  deflateEnd(&stream);
  const std::uint32_t adler = static_cast<std::uint32_t>(length % 65521) << 16 | 1;
  for (int i = 0; i < 4; ++i)
    out[out.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(adler >> (24 - 8 * i));
  return out;
}

// Every dictionary below `value` that holds a placed picture ("k049").
void forEachPicture(PlistValue& value, const std::function<void(PlistDictionary&)>& edit)
{
  if (PlistDictionary* dict = value.asDictionary()) {
    if (dict->data("k049"))
      edit(*dict);
    for (auto& [key, inner] : *dict)
      forEachPicture(inner, edit);
  } else if (PlistArray* array = value.asArray()) {
    for (PlistValue& inner : *array)
      forEachPicture(inner, edit);
  }
}

// Every dictionary below `value` that holds `key`.
void forEachDictionaryWith(PlistValue& value, const char* key, const std::function<void(PlistDictionary&)>& edit)
{
  if (PlistDictionary* dict = value.asDictionary()) {
    if (dict->value(key))
      edit(*dict);
    for (auto& [name, inner] : *dict)
      forEachDictionaryWith(inner, key, edit);
  } else if (PlistArray* array = value.asArray()) {
    for (PlistValue& inner : *array)
      forEachDictionaryWith(inner, key, edit);
  }
}

// The list of graphics below `value` holding a placed picture.
PlistDictionary* listOfPictures(PlistValue& value)
{
  if (PlistDictionary* dict = value.asDictionary()) {
    if (const PlistArray* entries = dict->array(kGraphicsEntriesKey)) {
      for (const PlistValue& entry : *entries) {
        if (const PlistDictionary* graphic = entry.asDictionary(); graphic && graphic->data("k049"))
          return dict;
      }
    }
    for (auto& [key, inner] : *dict) {
      if (PlistDictionary* found = listOfPictures(inner))
        return found;
    }
  } else if (PlistArray* array = value.asArray()) {
    for (PlistValue& inner : *array) {
      if (PlistDictionary* found = listOfPictures(inner))
        return found;
    }
  }
  return nullptr;
}

std::optional<Image> storedImage(const PlistDictionary& dict)
{
  const platform::Result<Bytes> archive =
      platform::uncompressData(*dict.data("k049"), static_cast<std::size_t>(*dict.integer("k059")));
  return archive ? unarchiveImage(*archive) : std::nullopt;
}

class HostileDocument : public ::testing::Test {
protected:
  // A document of `count` copies of `image` placed on its first layer.
  static PlistValue documentPlacing(const Image& image, int count)
  {
    return documentPlacing(std::vector<Image>(static_cast<std::size_t>(count), image));
  }

  // A document of `images` placed on its first layer, in order.
  static PlistValue documentPlacing(const std::vector<Image>& images)
  {
    PVGraphicsDocument doc;
    ScopedColorwayManager colorTable(doc.design().colorwayManager());
    for (const Image& image : images)
      doc.design().graphicsLayer(0)->addGraphic(PVFullColorBitmapGraphic::withImage(image));
    return *doc.propertyListRepresentationOfType(kPellmarkFileType);
  }

  // A document of `images` placed on its first layer, each of the first
  // one's size, stored without being made into graphics here first: making one
  // would try a PDF's page, and a reader of the same data would find the
  // answer kept instead of trying it.
  static Bytes documentStoring(const std::vector<Image>& images)
  {
    const Image stand(
        Image::withDataRep(DataImageRep{DataImageRep::Kind::PICT, Bytes(600, 0x11), images.front().size()}));
    PlistValue document = documentPlacing(stand, static_cast<int>(images.size()));
    std::size_t next = 0;
    forEachPicture(document, [&](PlistDictionary& picture) {
      const Bytes archive = archiveImage(images[next++]);
      picture["k049"] = *platform::compressData(archive);
      picture["k059"] = static_cast<std::int64_t>(archive.size());
    });
    return bytesOf(document);
  }

  static Bytes bytesOf(const PlistValue& document) { return platform::toBinary(document).valueOr({}); }

  // A document placing a bitmap of `side` × `side` RGBA pixels `count` times:
  // the rows are one zlib stream inside the picture's archive, which is a
  // second zlib stream. Nothing of that size is ever made here.
  static Bytes nestedZlibDocument(int side, int count)
  {
    PlistValue document = documentPlacing(imageOfSamples(1, 1, platform::ColorSpace::genericRGB(), true,
                                                         {255, 0, 0, 255}),
                                          count);
    const Bytes pixels = compressedZeros(std::uint64_t{4} * static_cast<std::uint64_t>(side) * side);
    const PlistArray sizes{static_cast<double>(side), static_cast<double>(side)};
    std::optional<Bytes> stored;
    std::int64_t storedLength = 0;
    forEachPicture(document, [&](PlistDictionary& picture) {
      if (!stored) {
        const Bytes archive = *platform::uncompressData(*picture.data("k049"), *picture.integer("k059"));
        std::optional<PlistDictionary> image = platform::openArchive(archive, "Image", {});
        PlistDictionary& bitmap = *(*image)["representations"].asArray()->front().asDictionary();
        bitmap["pixelsWide"] = side;
        bitmap["pixelsHigh"] = side;
        bitmap["bytesPerRow"] = std::int64_t{4} * side;
        bitmap["size"] = sizes;
        bitmap["pixels"] = pixels;
        (*image)["size"] = sizes;
        const Bytes hostile = platform::archiveData(*image, {});
        storedLength = static_cast<std::int64_t>(hostile.size());
        stored = *platform::compressData(hostile);
      }
      picture["k049"] = *stored;
      picture["k059"] = storedLength;
      picture["k051"] = side;
      picture["k050"] = side;
    });
    return bytesOf(document);
  }

  // Three endless EPS pictures, each of its own data: placements of the
  // same data would share one conversion.
  static Bytes endlessEPSDocument()
  {
    std::vector<Image> pictures;
    for (int i = 1; i <= 3; ++i) {
      const std::string text = kEndlessEPS + "% picture " + std::to_string(i) + "\n";
      pictures.push_back(
          Image::withDataRep(DataImageRep{DataImageRep::Kind::EPS, Bytes(text.begin(), text.end()), {40, 30}}));
    }
    return bytesOf(documentPlacing(pictures));
  }

  // `count` placed pictures, each without its stored size.
  static Bytes repeatedDamageDocument(int count)
  {
    PlistValue document =
        documentPlacing(imageOfSamples(1, 1, platform::ColorSpace::genericRGB(), false, {0, 0, 255}), 1);
    PlistDictionary& list = *listOfPictures(document);
    PlistValue damaged = (*list[kGraphicsEntriesKey].asArray())[0];
    damaged.asDictionary()->erase("k059");
    list[kGraphicsEntriesKey] = PlistArray(static_cast<std::size_t>(count), damaged);
    list[kGraphicsCountKey] = count;
    return bytesOf(document);
  }

  static std::unique_ptr<PVGraphicsDocument> read(const Bytes& bytes)
  {
    auto doc = std::make_unique<PVGraphicsDocument>();
    EXPECT_TRUE(doc->readFromData(bytes, kPellmarkFileType, "hostile").ok());
    EXPECT_FALSE(doc->doa());
    return doc;
  }

  static std::size_t reportsContaining(const PVGraphicsDocument& doc, const std::string& words)
  {
    std::size_t count = 0;
    for (const platform::Problem& problem : doc.readProblems())
      count += problem.what.find(words) != std::string::npos ? 1 + problem.moreLikeThis : 0;
    return count;
  }

  // Every picture of `doc` is shown as a placeholder, and saved, each
  // keeps its data byte for byte: `kinds` counts the pictures of each kind.
  void expectPlaceholdersSavedUnchanged(PVGraphicsDocument& doc,
                                        const std::map<DataImageRep::Kind, std::size_t>& kinds)
  {
    std::map<DataImageRep::Kind, std::vector<Bytes>> before;
    for (const auto& graphic : doc.design().graphicsLayer(0)->graphics()) {
      auto picture = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphic);
      ASSERT_TRUE(picture);
      std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create({40, 30}, 1);
      picture->drawMe(*image, PVDrawOptions{}, platform::Rect(0, 0, 40, 30));
      EXPECT_EQ(pixeltest::Pixels::of(*image).at(20, 10)[3], 255) << "a placeholder is shown";
      const auto kind = static_cast<DataImageRep::Kind>(picture->nsImageRepType());
      ASSERT_TRUE(picture->image().firstDataRep(kind));
      before[kind].push_back(picture->image().firstDataRep(kind)->data);
    }
    PlistValue saved = *doc.propertyListRepresentationOfType(kPellmarkFileType);
    std::map<DataImageRep::Kind, std::vector<Bytes>> after;
    forEachPicture(saved, [&](PlistDictionary& dict) {
      const std::optional<Image> image = storedImage(dict);
      ASSERT_TRUE(image && image->representations().size() == 1);
      const auto* rep = std::get_if<DataImageRep>(&image->representations().front());
      ASSERT_TRUE(rep);
      after[rep->kind].push_back(rep->data);
    });
    EXPECT_EQ(after, before);
    for (const auto& [kind, count] : kinds)
      EXPECT_EQ(after[kind].size(), count);
  }

  // Writes the stored corpus when asked to, into `subfolder` of the
  // fixtures when one is named.
  static void keep(const char* name, const Bytes& bytes, const char* subfolder = nullptr)
  {
    ASSERT_LT(bytes.size(), 200u * 1024) << name;
    if (const char* folder = std::getenv("PELLMARK_HOSTILE_OUT")) {
      const std::filesystem::path into =
          subfolder ? std::filesystem::path(folder) / ".." / subfolder : std::filesystem::path(folder);
      std::ofstream out(into / name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }

  PathHub hub_;
};

TEST_F(HostileDocument, NestedStreamsAreChargedAcrossAllPicturesAndRefusedBeforeAllocating)
{
  // 16384 × 16384 RGBA is a gigabyte through two nested streams, placed a
  // dozen times in a few kilobytes; 1024 × 1024 pictures are 4 MB each.
  const Bytes gigabyte = nestedZlibDocument(16384, 12);
  keep("hostile-nested-zlib-gigabyte-pictures.pm", gigabyte);
  const Bytes moderate = nestedZlibDocument(1024, 12);
  const BudgetGuard budget({.bytes = std::uint64_t{40} << 20, .conversionSeconds = 60});
  struct Case {
    const char* name;
    const Bytes& bytes;
    double side;
    std::size_t read;
  };
  // Each 4 MB picture charges its rows twice (decompressed, then copied
  // into the bitmap): four fit in 40 MB. The pictures past the budget are
  // kept unread, shown as placeholders, and saved back as they came.
  for (const Case& c : {Case{"gigabyte pictures", gigabyte, 16384, 0}, Case{"moderate pictures", moderate, 1024, 4}}) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(withinCap([&] { return read(c.bytes)->design().graphicsLayer(0)->graphics().size() == 12; }));
    const auto doc = read(c.bytes);
    const auto& graphics = doc->design().graphicsLayer(0)->graphics();
    ASSERT_EQ(graphics.size(), 12u);
    EXPECT_EQ(reportsContaining(*doc, "more memory than a document may use (40 MB in all)"), 12 - c.read);
    std::size_t read = 0;
    for (const auto& graphic : graphics) {
      auto picture = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphic);
      ASSERT_TRUE(picture);
      if (!picture->image().representations().empty()) {
        ++read;
        continue;
      }
      EXPECT_EQ(picture->image().size(), (platform::Size{c.side, c.side})) << "placed at its stored size";
      // Its box is its whole rectangle, found without drawing the picture
      // (a document of many unread pictures drew them all while read).
      EXPECT_EQ(picture->bbox(), platform::Rect(0, 0, c.side, c.side));
      std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create({40, 30}, 1);
      picture->drawMe(*image, PVDrawOptions{}, platform::Rect(0, 0, 40, 30));
      EXPECT_EQ(pixeltest::Pixels::of(*image).at(20, 10)[3], 255) << "a placeholder is shown";
      // Picked anywhere in its box without drawing a placeholder of its
      // claimed size into a mask: one painted pixel stands for all of it.
      EXPECT_EQ(picture->idImageMask().width * picture->idImageMask().height, 1);
      PVContextInfo context;
      const std::shared_ptr<PVGraphic> copy = picture->copyMe();
      ASSERT_TRUE(copy);
      EXPECT_EQ(*copy->propertyListRepresentation(context).data("k049"),
                *picture->propertyListRepresentation(context).data("k049"))
          << "a copy keeps the unread picture";
    }
    EXPECT_EQ(read, c.read);

    PlistValue original = *platform::fromBinary(c.bytes);
    std::vector<Bytes> stored;
    forEachPicture(original, [&](PlistDictionary& dict) { stored.push_back(*dict.data("k049")); });
    PlistValue saved = *doc->propertyListRepresentationOfType(kPellmarkFileType);
    std::size_t unchanged = 0;
    forEachPicture(saved, [&](PlistDictionary& dict) {
      unchanged += std::find(stored.begin(), stored.end(), *dict.data("k049")) != stored.end() ? 1 : 0;
    });
    EXPECT_GE(unchanged, 12 - c.read) << "each unread picture is saved as it came";
  }
}

// A stored stream of 150 KB may give at most some 150 MB, and claims that
// much, but is damaged from its first byte. Each kind of graphic that
// stores a compressed stream is read, and refused with a report, inside a
// cap below what one of them claims: no memory is taken for a claim before
// the stream gives the bytes.
TEST_F(HostileDocument, ClaimedSizesBeyondTheStoredBytesTakeNoMemory)
{
  Bytes damaged(150'000);
  for (std::size_t i = 0; i < damaged.size(); ++i)
    damaged[i] = static_cast<std::uint8_t>(i * 131 + 7);
  damaged[0] = 0;  // no zlib header
  constexpr std::int64_t kClaimedSide = 12000;  // 144 MB of mask
  constexpr std::int64_t kClaimedArchive = 150'000'000;

  PlistValue stencil;
  {
    PVGraphicsDocument doc;
    ScopedColorwayManager colorTable(doc.design().colorwayManager());
    doc.design().graphicsLayer(0)->addGraphic(
        PVOneColorBitmapGraphic::withMaskBytes(Bytes(4, 0), 2, 2, 2, platform::Color::black(), true));
    stencil = *doc.propertyListRepresentationOfType(kPellmarkFileType);
  }
  std::size_t stencils = 0;
  forEachDictionaryWith(stencil, "k044", [&](PlistDictionary& mask) {
    mask["k044"] = damaged;
    mask["k045"] = kClaimedSide;
    mask["k046"] = kClaimedSide;
    mask["k047"] = kClaimedSide;
    ++stencils;
  });
  ASSERT_EQ(stencils, 1u);

  PlistValue picture = documentPlacing(imageOfSamples(1, 1, platform::ColorSpace::genericRGB(), false, {1, 2, 3}), 1);
  forEachPicture(picture, [&](PlistDictionary& stored) {
    stored["k049"] = damaged;
    stored["k059"] = kClaimedArchive;
  });

  struct Case {
    const char* name;
    Bytes bytes;
    const char* report;
  };
  const Case cases[] = {
      {"hostile-stencil-claiming-144-MB.pl2", bytesOf(stencil), "The mask of a stencil is damaged"},
      {"hostile-picture-claiming-150-MB.pl2", bytesOf(picture), "The picture of a placed image is damaged"},
  };
  constexpr platform::ChildLimits kSmallCap{60, std::uint64_t{100} << 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keep(c.name, c.bytes, "hostile");
    const platform::ChildOutcome outcome =
        platform::runInLimitedChild([&](int) { return reportsContaining(*read(c.bytes), c.report) == 1 ? 0 : 1; },
                                    kSmallCap);
    EXPECT_TRUE(outcome.succeeded()) << outcome.messages;
    EXPECT_EQ(reportsContaining(*read(c.bytes), c.report), 1u);
  }
}

// A stored stream that claims more than it could ever give is damage,
// refused before the document's budget is charged: the honest picture
// after it is read, not kept unread for want of memory the damage took.
TEST_F(HostileDocument, ClaimsAStreamCannotHoldTakeNothingFromTheBudget)
{
  PlistValue document = documentPlacing(imageOfSamples(1, 1, platform::ColorSpace::genericRGB(), false, {1, 2, 3}), 2);
  bool first = true;
  forEachPicture(document, [&](PlistDictionary& picture) {
    if (std::exchange(first, false))
      picture["k059"] = std::int64_t{1} << 30;
  });
  const BudgetGuard budget({.bytes = (std::uint64_t{1} << 30) + 16, .conversionSeconds = 60});
  const auto doc = read(bytesOf(document));
  EXPECT_EQ(reportsContaining(*doc, "The picture of a placed image is damaged"), 1u);
  EXPECT_EQ(reportsContaining(*doc, "more memory than a document may use"), 0u);
  const auto& graphics = doc->design().graphicsLayer(0)->graphics();
  ASSERT_EQ(graphics.size(), 1u);
  auto picture = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphics.front());
  ASSERT_TRUE(picture);
  EXPECT_NE(picture->image().firstBitmap(), nullptr) << "read";
}

// Shapes that claim far more than they hold, in both generations of the
// file: each is refused, with a report, in the time its few bytes take.
TEST_F(HostileDocument, ShapesClaimingMoreThanTheyHoldAreRefusedByWhatTheyHold)
{
  const auto documentOf = [](const std::shared_ptr<PVGraphic>& graphic) {
    PVGraphicsDocument doc;
    ScopedColorwayManager colorTable(doc.design().colorwayManager());
    doc.design().graphicsLayer(0)->addGraphic(graphic);
    return *doc.propertyListRepresentationOfType(kPellmarkFileType);
  };
  // A packed rectangle's record ends in its 5 kinds, after its 4 points and
  // 44 bytes of fixed fields, the element count 4 bytes into those.
  PlistValue packedPath = documentOf(PVPathGraphic::make(filledRect({0, 0, 40, 30}, platform::Color::black())));
  forEachDictionaryWith(packedPath, kPathsKey, [](PlistDictionary& graphic) {
    PlistValue& stored = (*graphic[kPathsKey].asArray())[0];
    platform::PlistData record = *stored.asData();
    const std::size_t counts = record.size() - (44 + 4 * 16 + 5) + 4;
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(counts), 4, std::uint8_t{0xFF});
    stored = std::move(record);
  });
  PlistValue olderPackedPath = packedPath;
  (*olderPackedPath.asDictionary())["FileGeneration"] = 1.0;

  const platform::BezierPath outline = platform::BezierPath::withRect({0, 0, 40, 30});
  PlistValue brushStroke = documentOf(PVMultiPathBrushGraphic::make(
      {outline}, outline, std::nullopt, platform::Color::black(), 0, 1, PVShadingRule::kConstant, nullptr, true));
  forEachDictionaryWith(brushStroke, kPathsKey,
                        [](PlistDictionary& graphic) { graphic[kPathCountKey] = std::int64_t{1} << 31; });

  struct Case {
    const char* name;
    Bytes bytes;
    const char* report;
  };
  const char* unreadPath = "A path of a path graphic could not be read";
  const Case cases[] = {
      {"hostile-packed-path-claiming-4-billion-elements.pl2", bytesOf(packedPath), unreadPath},
      {"hostile-older-generation-packed-path.pm", bytesOf(olderPackedPath), unreadPath},
      {"hostile-brush-stroke-claiming-2-billion-outlines.pl2", bytesOf(brushStroke), "count does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keep(c.name, c.bytes, "hostile");
    EXPECT_TRUE(withinCap([&] { return reportsContaining(*read(c.bytes), c.report) == 1; }));
    const auto doc = read(c.bytes);
    EXPECT_EQ(reportsContaining(*doc, c.report), 1u);
  }
}

// A colour table of four colorways claiming a hundred thousand: each colour
// would be filled out to every one of them. The table is refused whole.
TEST_F(HostileDocument, AColourTableClaimingColorwaysItDoesNotHoldIsRefused)
{
  PlistValue document = documentPlacing(imageOfSamples(1, 1, platform::ColorSpace::genericRGB(), false, {1, 2, 3}), 1);
  std::size_t tables = 0;
  forEachDictionaryWith(document, "k006", [&](PlistDictionary& table) {
    if (table.integer("k004")) {
      table["k004"] = 100000;
      ++tables;
    }
  });
  ASSERT_EQ(tables, 1u);
  const Bytes stored = bytesOf(document);
  keep("hostile-colour-table-claiming-100000-colorways.pl2", stored, "hostile");
  EXPECT_EQ(reportsContaining(*read(stored), "The colour table could not be read"), 1u);
}

TEST_F(HostileDocument, EndlessEPSPicturesAreConvertedSideBySideInOneTimeAndKeptAsPlaceholders)
{
  const Bytes stored = endlessEPSDocument();
  keep("hostile-three-endless-eps.pm", stored);
  // Each picture alone could take the whole time; converted side by side,
  // they all take it together, once.
  const BudgetGuard budget({.bytes = ReadBudget::defaultLimits().bytes, .conversionSeconds = 2});
  EXPECT_TRUE(withinCap([&] { return read(stored)->design().graphicsLayer(0)->graphics().size() == 3; }));
  const auto doc = read(stored);
  EXPECT_EQ(reportsContaining(*doc, "took too long"), 3u);
  EXPECT_EQ(reportsContaining(*doc, "has run out"), 0u);
  expectPlaceholdersSavedUnchanged(*doc, {{DataImageRep::Kind::EPS, 3}});
}

// One small EPS placed a thousand times is turned into PDF once, as the
// placements of one PDF are read once: every placement draws from the same
// opened PDF, with nothing to report, and is saved back as the EPS it was.
TEST_F(HostileDocument, AnEPSPlacedAThousandTimesIsConvertedOnce)
{
  const std::string small = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 30\n0 0 1 setrgbcolor 0 0 40 30 "
                            "rectfill\nshowpage\n";
  const Bytes eps(small.begin(), small.end());
  const Bytes stored =
      bytesOf(documentPlacing(Image::withDataRep(DataImageRep{DataImageRep::Kind::EPS, eps, {40, 30}}), 1000));
  const auto doc = read(stored);
  EXPECT_TRUE(doc->readProblems().empty()) << doc->readProblems().front().what;
  const auto& graphics = doc->design().graphicsLayer(0)->graphics();
  ASSERT_EQ(graphics.size(), 1000u);
  const auto first = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphics.front());
  ASSERT_TRUE(first && first->pdfDocument());
  std::size_t sharing = 0;
  for (const auto& graphic : graphics) {
    const auto picture = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphic);
    ASSERT_TRUE(picture);
    sharing += picture->pdfDocument() == first->pdfDocument() ? 1 : 0;
  }
  EXPECT_EQ(sharing, 1000u);
  std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create({40, 30}, 1);
  graphics.back()->drawMe(*image, PVDrawOptions{}, platform::Rect(0, 0, 40, 30));
  const auto pixel = pixeltest::Pixels::of(*image).at(20, 10);
  EXPECT_LT(pixel[0], 20);
  EXPECT_GT(pixel[2], 235) << "the last placement draws the EPS's blue";

  std::size_t savedAsEPS = 0;
  PlistValue saved = *doc->propertyListRepresentationOfType(kPellmarkFileType);
  forEachPicture(saved, [&](PlistDictionary& dict) {
    const std::optional<Image> picture = storedImage(dict);
    const auto* rep = picture ? picture->firstDataRep(DataImageRep::Kind::EPS) : nullptr;
    savedAsEPS += rep && rep->data == eps ? 1 : 0;
  });
  EXPECT_EQ(savedAsEPS, 1000u);
}

TEST_F(HostileDocument, PicturesMadeToStallShareTheDocumentTime)
{
  // The pages of two placed PDFs draw for ever; three EPS pictures loop.
  // The pages are tried as they are read, the EPS pictures converted once
  // their list is read, all in the document's two seconds: the first trial
  // takes them all, and the rest find none left. Opening takes the
  // document's time and little more, instead of a trial or conversion's
  // full time for each picture.
  struct TrialLimits {
    platform::ChildLimits saved = platform::PDFDocument::drawingLimits();
    // Limits of their own: no trial of another test stands in for these.
    TrialLimits() { platform::PDFDocument::setDrawingLimits({2, std::uint64_t{500} << 20}); }
    ~TrialLimits() { platform::PDFDocument::setDrawingLimits(saved); }
  } trials;
  const BudgetGuard budget({.bytes = ReadBudget::defaultLimits().bytes, .conversionSeconds = 2});
  std::vector<Image> pictures;
  for (const char* name : {"pdf-nested-forms.pdf", "pdf-self-painting-pattern.pdf"}) {
    const Bytes pdf = platform::readFileBytes((fixturesFolder() / "hostile" / name).string(), 1 << 20).valueOr({});
    ASSERT_FALSE(pdf.empty()) << name;
    pictures.push_back(Image::withDataRep(DataImageRep{DataImageRep::Kind::PDF, pdf, {40, 30}}));
  }
  const Bytes eps(kEndlessEPS.begin(), kEndlessEPS.end());
  pictures.insert(pictures.end(), 3, Image::withDataRep(DataImageRep{DataImageRep::Kind::EPS, eps, {40, 30}}));
  const Bytes stored = documentStoring(pictures);
  keep("hostile-stalling-pdfs-and-eps.pm", stored);

  EXPECT_TRUE(withinCap([&] { return read(stored)->design().graphicsLayer(0)->graphics().size() == 5; }));
  const auto doc = read(stored);
  EXPECT_EQ(reportsContaining(*doc, "took too long"), 1u);
  EXPECT_EQ(reportsContaining(*doc, "time for trying pictures (2 s) has run out"), 1u);
  EXPECT_EQ(reportsContaining(*doc, "time for converting pictures (2 s) has run out"), 3u);
  // Converted after the whole list was read, each is reported where it was found.
  std::vector<std::string> placesOfEPS;
  for (const platform::Problem& problem : doc->readProblems()) {
    if (problem.what.find("An EPS picture") != std::string::npos)
      placesOfEPS.push_back(problem.whereText());
  }
  EXPECT_EQ(placesOfEPS, (std::vector<std::string>{"layer 1 \u203a graphic 3", "layer 1 \u203a graphic 4",
                                                    "layer 1 \u203a graphic 5"}));
  expectPlaceholdersSavedUnchanged(*doc, {{DataImageRep::Kind::PDF, 2}, {DataImageRep::Kind::EPS, 3}});
}

// A page that passed its trial, drawn at most 1,024 pixels a side, can
// still draw for minutes at the size of its picking mask (16 megapixels):
// drawing it there is stopped when the document's time runs out, and the
// page is kept, reported and shown as a placeholder. The page fills its
// whole box 4,000 times: at 16 megapixels that takes many times the
// document's second on the fastest machine, while its trial, at a
// sixteenth of the pixels, is given all the time a loaded machine needs.
TEST_F(HostileDocument, APlacedPageThatDrawsPastTheDocumentTimeIsStoppedAndKeptAsAPlaceholder)
{
  struct TrialLimits {
    platform::ChildLimits saved = platform::PDFDocument::drawingLimits();
    TrialLimits() { platform::PDFDocument::setDrawingLimits({120, saved.memoryBytes}); }
    ~TrialLimits() { platform::PDFDocument::setDrawingLimits(saved); }
  } trials;
  std::string content;
  for (int i = 0; i < 4000; ++i)
    content += "0." + std::to_string(i % 10) + " 0.5 0.5 rg 0 0 m 4096 " + std::to_string(i * 13 % 4096) + " l " +
               std::to_string(i * 7 % 4096) + " 4096 l h f\n";
  const Bytes pdf = pdffixtures::pdfOfObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 4096 4096] /Resources << >> /Contents 4 0 R >>",
       "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"},
      "1.7");
  // Its trial passes, and is kept: the read finds the answer and spends
  // none of its time on it.
  {
    platform::Result<platform::PDFDocumentRef> tried = platform::PDFDocument::fromData(pdf);
    ASSERT_TRUE(tried);
    ASSERT_EQ((*tried)->drawingProblem(0), "");
  }
  const Bytes stored = documentStoring({Image::withDataRep(DataImageRep{DataImageRep::Kind::PDF, pdf, {4096, 4096}})});
  keep("hostile-slow-placed-page.pm", stored);

  const BudgetGuard budget({.bytes = ReadBudget::defaultLimits().bytes, .conversionSeconds = 1});
  const auto doc = read(stored);
  EXPECT_EQ(reportsContaining(*doc, "ran out while the page was drawn"), 1u);
  const auto picture =
      std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(doc->design().graphicsLayer(0)->graphics().front());
  ASSERT_TRUE(picture && picture->pdfDocument());
  EXPECT_NE(picture->pdfDocument()->drawingProblem(0), "") << "drawn no more";
  expectPlaceholdersSavedUnchanged(*doc, {{DataImageRep::Kind::PDF, 1}});
}

// Every read lays the text of a document out again. Text far beyond what
// a design holds is laid out within the read's budget: a text whose
// lay-out would take more memory than is left is not laid out, and one
// that takes longer than the time left shows its first glyphs only. Each
// is reported, and saved again as it came. The read is given a millisecond:
// laying out 200,000 lines or characters takes far longer on any machine.
TEST_F(HostileDocument, TextIsLaidOutWithinTheReadBudget)
{
  struct Case {
    const char* name;
    std::string text;
    const char* report;
  };
  const Case cases[] = {
      {"200,000 line ends", std::string(200000, '\n'), "could not be laid out in the time"},
      {"a line of 200,000 characters", std::string(200000, 'x'), "could not be laid out in the time"},
      {"a million characters", std::string(1000000, 'x'), "would take more memory than a document may use"},
  };
  const BudgetGuard budget({.bytes = std::uint64_t{256} << 20, .conversionSeconds = 0.001});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlistValue stored;
    {
      PVGraphicsDocument doc;
      ScopedColorwayManager colorTable(doc.design().colorwayManager());
      platform::TextAttributes attributes;
      attributes.font = platform::Font::named("DejaVuSans", 12);
      doc.design().graphicsLayer(0)->addGraphic(
          PVTextGroupGraphic::make(platform::AttributedString(c.text, attributes), {}, {20, 150}, {20, 150}, 0, {}));
      stored = *doc.propertyListRepresentationOfType(kPellmarkFileType);
    }
    const Bytes bytes = bytesOf(stored);
    EXPECT_TRUE(withinCap([&] { return reportsContaining(*read(bytes), c.report) == 1; }));
    const auto doc = read(bytes);
    ASSERT_EQ(doc->design().graphicsLayer(0)->graphics().size(), 1u);
    const auto text = std::dynamic_pointer_cast<PVTextGroupGraphic>(doc->design().graphicsLayer(0)->graphics()[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string().string(), c.text) << "kept as it came";
  }
}

// What is wrong with the report on a document of `count` pictures that
// each lack their size: nothing when it is short and counts them all.
std::string repeatedDamageReportFaults(const PVGraphicsDocument& doc, int count)
{
  std::string faults;
  // Each damaged picture is reported twice: what is wrong, and that it was skipped.
  const std::size_t reported = 2 * static_cast<std::size_t>(count);
  if (!doc.design().graphicsLayer(0)->graphics().empty())
    faults += "damaged pictures were placed; ";
  if (doc.readProblems().totalCount() != reported)
    faults += "counted " + std::to_string(doc.readProblems().totalCount()) + " problems; ";
  const std::vector<std::string> alert = doc.readProblems().sentences();
  if (alert.size() != 2 * platform::ProblemReport::kEntriesPerKind)
    return faults + "the alert has " + std::to_string(alert.size()) + " sentences";
  std::string more = std::to_string(count - 5);
  if (more.size() > 3)
    more.insert(more.size() - 3, ",");
  const std::string first = "A placed image lacks its size or picture data. (layer 1 \u203a graphic 1)";
  const std::string fifth = "A placed image lacks its size or picture data. (layer 1 \u203a graphic 5) \u2014 and " + more +
                            " more like this";
  if (alert.front() != first)
    faults += "first sentence: " + alert.front() + "; ";
  if (alert[8] != fifth)
    faults += "ninth sentence: " + alert[8];
  return faults;
}

TEST_F(HostileDocument, RepeatedDamageMakesAShortReport)
{
  // A hundred thousand are read under the cap, and the report checked
  // there; the read here, for the leak check at exit, takes the same path
  // through fewer of them.
  const Bytes stored = repeatedDamageDocument(100000);
  EXPECT_TRUE(withinCap([&] {
    const std::string faults = repeatedDamageReportFaults(*read(stored), 100000);
    std::fputs(faults.c_str(), stderr);
    return faults.empty();
  }));
  const Bytes fewer = repeatedDamageDocument(2000);
  EXPECT_EQ(repeatedDamageReportFaults(*read(fewer), 2000), "");
  keep("hostile-repeated-damage.pm", fewer);
}

}  // namespace
