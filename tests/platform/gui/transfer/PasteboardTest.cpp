// The general pasteboard over the offscreen clipboard: our types, the MIME
// types other programs see, the change count, and data that must not be
// trusted.

#include "platform/gui/transfer/Pasteboard.h"
#include "support/gui/GuiTestApplication.h"

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pellmark::testing {
namespace {

using platform::PlistArray;
using platform::PlistData;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::gui::Pasteboard;

// The private type most tests here write or fake. Through the Pasteboard it goes by this name,
// while on the Qt clipboard the same data sits under a MIME type made of a prefix and this name.
// The tests write on one side and read on the other to check both views.
const std::string kObjectsType = "PVGraphicObjectsPboardType";

// The clipboard is one object for the whole process, so what one test leaves there is still
// present when the next begins. Tests therefore write first or compare with a starting value.
class PasteboardTest : public ::testing::Test {
protected:
  // Qt's clipboard belongs to the application object, which has to exist before clipboard() is
  // called.
  void SetUp() override { guiTestApplication(); }

  static QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

  // Gives an empty result when the file cannot be opened, so callers have to check for that
  // themselves.
  static PlistData readFile(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return PlistData(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(PasteboardTest, PrivatePropertyListRoundTripsAsBinaryUnderItsOwnMimeType)
{
  Pasteboard& pb = Pasteboard::general();
  // Mixes an array, a nested dictionary, strings and a fraction, so the comparison after reading
  // covers more than a flat value.
  const PlistValue objects(
      PlistDictionary{{"PVPboardGraphicObjectsArrayKey", PlistArray{PlistDictionary{{"k012", "PVPathGraphic"}}}},
                      {"PVPboardXPositionKey", 12.5}});
  // Both types are declared but only the second is written. That separates being listed in types()
  // from having data.
  pb.declareTypes({platform::gui::kPDFPboardType, kObjectsType});
  ASSERT_TRUE(pb.setPropertyList(objects, kObjectsType));

  EXPECT_EQ(pb.types(), (std::vector<std::string>{platform::gui::kPDFPboardType, kObjectsType}));
  EXPECT_EQ(pb.propertyListForType(kObjectsType), objects);
  // What other programs see: our name behind the private prefix, a binary property list.
  const QByteArray raw = clipboard().mimeData()->data("application/x-pellmark-PVGraphicObjectsPboardType");
  EXPECT_TRUE(raw.startsWith("bplist00"));
  // Declared but not written: present in the types, no data.
  EXPECT_FALSE(pb.dataForType(platform::gui::kPDFPboardType));
  // Not declared: refused.
  EXPECT_FALSE(pb.setString("text", platform::gui::kStringPboardType));
}

TEST_F(PasteboardTest, ChangeCountGrowsOnOurWritesAndOnAnyoneElses)
{
  Pasteboard& pb = Pasteboard::general();
  // Earlier tests may already have changed the clipboard, so the counts below are compared with
  // this value and not with fixed numbers.
  const int start = pb.changeCount();
  const int declared = pb.declareTypes({kObjectsType});
  EXPECT_EQ(declared, start + 1);
  EXPECT_EQ(pb.changeCount(), declared);
  pb.setPropertyList(PlistValue(PlistDictionary{}), kObjectsType);
  EXPECT_EQ(pb.changeCount(), declared) << "writing a declared type is part of the same change";

  auto* foreign = new QMimeData;
  foreign->setText("from elsewhere");
  // The clipboard takes ownership of the data object, which is why it is created with new and not
  // deleted here. The same holds for the other objects handed over in these tests.
  clipboard().setMimeData(foreign);
  EXPECT_EQ(pb.changeCount(), declared + 1);
  // The types were cached at the change: another program's, ours are gone.
  EXPECT_EQ(pb.types(), std::vector<std::string>{platform::gui::kStringPboardType});
  EXPECT_EQ(pb.stringForType(platform::gui::kStringPboardType), "from elsewhere");
  // The clipboard is no longer ours to write into.
  EXPECT_FALSE(pb.setPropertyList(PlistValue(PlistDictionary{}), kObjectsType));
}

// Another program's data that counts how often it is asked what it holds:
// a clipboard owner elsewhere may answer slowly or never.
class CountingData : public QMimeData {
public:
  // Mutable because formats() is const and still has to count.
  mutable int asked = 0;
  QStringList formats() const override
  {
    ++asked;
    return QMimeData::formats();
  }
};

TEST_F(PasteboardTest, TypesAreAskedOncePerChange)
{
  Pasteboard& pb = Pasteboard::general();
  auto* foreign = new CountingData;
  foreign->setData("application/pdf", "%PDF-1.4");
  clipboard().setMimeData(foreign);
  // Read after the change, because the pasteboard may already ask for the types when it is told of
  // new data. Only questions after this point are measured.
  const int askedAtChange = foreign->asked;
  // Three rounds of two queries make six in all, yet at most one more look at the formats is
  // allowed. Asking again for each query would exceed that.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pb.hasType(platform::gui::kPDFPboardType));
    EXPECT_TRUE(pb.canReadImage());
  }
  EXPECT_LE(foreign->asked, askedAtChange + 1);
}

TEST_F(PasteboardTest, MalformedPrivateDataReadsAsAbsent)
{
  Pasteboard& pb = Pasteboard::general();
  const std::vector<QByteArray> hostile = {
      "not a property list",
      QByteArray("bplist00\xff\xff\xff", 10),
      // An XML property list is not what the type holds.
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>",
  };
  for (const QByteArray& bytes : hostile) {
    auto* data = new QMimeData;
    data->setData("application/x-pellmark-PVGraphicObjectsPboardType", bytes);
    clipboard().setMimeData(data);
    // The type is listed because its MIME type is there, whatever the bytes are. Asserting this
    // first shows that the missing property list comes from the content and not from a missing
    // type.
    ASSERT_TRUE(pb.hasType(kObjectsType));
    EXPECT_FALSE(pb.propertyListForType(kObjectsType)) << bytes.toStdString();
  }
  // Nesting beyond the reader's limits is refused too.
  PlistValue deep = PlistArray{};
  // Wraps the empty array 100 times, which makes 101 arrays one inside the other.
  for (int i = 0; i < 100; ++i)
    deep = PlistArray{deep};
  const platform::PlistWriteResult bytes = platform::toBinary(deep);
  // The writer has no objection to this depth, so the refusal below comes from reading. A failed
  // write would leave no bytes to test with.
  ASSERT_TRUE(bytes.ok());
  auto* data = new QMimeData;
  data->setData("application/x-pellmark-PVGraphicObjectsPboardType",
                QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
  clipboard().setMimeData(data);
  EXPECT_FALSE(pb.propertyListForType(kObjectsType));
}

TEST_F(PasteboardTest, ImagesTextAndFilesTravelUnderTheirUsualMimeTypes)
{
  Pasteboard& pb = Pasteboard::general();
  const char* source = std::getenv("PELLMARK_SOURCE_DIR");
  // Has to stop the test here, since building a std::string from a null pointer is undefined.
  ASSERT_NE(source, nullptr);
  const PlistData tiff = readFile(std::string(source) + "/resources/brushSmooth.tif");
  ASSERT_FALSE(tiff.empty());

  pb.declareTypes(
      {platform::gui::kTIFFPboardType, platform::gui::kStringPboardType, platform::gui::kFilenamesPboardType});
  ASSERT_TRUE(pb.setData(tiff, platform::gui::kTIFFPboardType));
  ASSERT_TRUE(pb.setString("Grüße", platform::gui::kStringPboardType));
  // One absolute path with a space and one relative path. Only the absolute one is expected among
  // the URLs further down, as a relative name has no place in a file URL.
  ASSERT_TRUE(
      pb.setPropertyList(PlistValue(PlistArray{"/tmp/a b.png", "relative.png"}), platform::gui::kFilenamesPboardType));
  const QMimeData* written = clipboard().mimeData();
  EXPECT_TRUE(written->hasFormat("image/tiff"));
  EXPECT_FALSE(QImage::fromData(written->data("image/png"), "PNG").isNull()) << "a PNG goes along for other programs";
  EXPECT_EQ(written->text(), QString::fromUtf8("Grüße"));
  EXPECT_EQ(written->urls(), QList<QUrl>{QUrl::fromLocalFile("/tmp/a b.png")});
  EXPECT_TRUE(pb.canReadImage());

  // Another program's PNG reads as the image type; only local files count as files.
  QImage picture(4, 3, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  auto* foreign = new QMimeData;
  foreign->setData("image/png", png);
  foreign->setUrls({QUrl("https://example.com/x.png"), QUrl::fromLocalFile("/home/u/y.pdf")});
  clipboard().setMimeData(foreign);
  // The PNG is listed under the TIFF type, our one name for images here, and the file type is
  // listed because one of the two URLs is local.
  EXPECT_EQ(pb.types(),
            (std::vector<std::string>{platform::gui::kTIFFPboardType, platform::gui::kFilenamesPboardType}));
  const std::optional<PlistData> image = pb.dataForType(platform::gui::kTIFFPboardType);
  ASSERT_TRUE(image);
  // The size is compared with that of the PNG, not of a TIFF: the image type's name does not
  // promise TIFF bytes, so a reader has to look at the data itself.
  EXPECT_EQ(image->size(), std::size_t(png.size()));
  EXPECT_EQ(pb.propertyListForType(platform::gui::kFilenamesPboardType), PlistValue(PlistArray{"/home/u/y.pdf"}));

  // Web addresses alone are no files.
  auto* links = new QMimeData;
  links->setUrls({QUrl("https://example.com/x.png")});
  clipboard().setMimeData(links);
  EXPECT_FALSE(pb.hasType(platform::gui::kFilenamesPboardType));
  EXPECT_FALSE(pb.canReadImage());
}

TEST_F(PasteboardTest, ColoursKeepTheirSpaceForUsAndReachOthersAsQtColours)
{
  Pasteboard& pb = Pasteboard::general();
  const platform::Color cmyk = platform::Color::deviceCMYK(0.1, 0.2, 0.3, 0.4, 0.5);
  pb.declareTypes({platform::gui::kColorPboardType});
  ASSERT_TRUE(pb.setColor(cmyk));
  // Equal to the CMYK colour that was written, so the components were not turned into RGB on the
  // way. Other programs get a Qt colour from the same write.
  EXPECT_EQ(pb.color(), cmyk);
  EXPECT_TRUE(clipboard().mimeData()->hasColor());

  auto* foreign = new QMimeData;
  // Only Qt's own colour format is present this time, so the pasteboard has to convert: a red of
  // 255 becomes 1.0 and a green of 0 becomes 0.0.
  foreign->setColorData(QColor(255, 0, 0));
  clipboard().setMimeData(foreign);
  const std::optional<platform::Color> red = pb.color();
  ASSERT_TRUE(red);
  EXPECT_DOUBLE_EQ(red->toRGBA().red, 1.0);
  EXPECT_DOUBLE_EQ(red->toRGBA().green, 0.0);
}

}  // namespace
}  // namespace pellmark::testing
