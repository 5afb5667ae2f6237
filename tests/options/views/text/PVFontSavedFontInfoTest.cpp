/*
 * Tests the per-font cache entry, a binary property list holding family name, encoding class,
 * version and a PNG sample. Everything turns on loadOrDraw(): it returns a sound entry from the
 * folder, or else draws the sample, tries to save it and reports the drawing through its flag. The
 * tests plant missing, damaged or unwritable files in a scratch folder, then look at the flag, the
 * returned data and the bytes on disk. Helpers build the damaged files, among them PNGs whose
 * header claims a false size under a correct checksum.
 */
#include "options/views/text/PVFontSavedFontInfo.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/text/FontEncodingClass.h"
#include "platform/text/FontSample.h"
#include "support/TestFonts.h"
#include "support/gui/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of the case's own, removed afterwards.
class FontCacheScratchFolder {
public:
  FontCacheScratchFolder()
  {
    std::string pattern = (fs::temp_directory_path() / "pellmark-fontcache-XXXXXX").string();
    // mkdtemp fills in the pattern and returns null on failure, in which case the path stays
    // empty.
    path_ = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
  }
  ~FontCacheScratchFolder()
  {
    std::error_code error;
    // One case takes write permission away from the folder, and its contents could not be deleted
    // then. Errors go to the variable, as a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, error);
    fs::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

std::vector<std::uint8_t> fontCacheFileBytes(const std::string& path)
{
  // A file that cannot be opened gives an empty vector, not an error, so callers compare or check
  // the size.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFontCacheFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
  // Truncation keeps the tail of a longer earlier file from remaining behind the new bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::uint32_t pngChunkCrc(const std::uint8_t* data, std::size_t length)
{
  // The CRC-32 that PNG uses for its chunks: it starts with all bits set and is inverted at the
  // end.
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // Subtracting the lowest bit from zero gives a mask of all ones or all zeros, so the
    // polynomial is applied only when that bit was set.
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A real small sample whose header then claims `width` × `height` pixels,
// its checksum made right so only the size is wrong.
std::vector<std::uint8_t> sampleClaimingSize(std::uint32_t width, std::uint32_t height)
{
  std::vector<std::uint8_t> png = platform::encodeFontSamplePNG(QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
  // Skips the 8-byte PNG signature and the 4-byte chunk length. From here the type takes bytes 0
  // to 3, the width 4 to 7 and the height 8 to 11.
  std::uint8_t* ihdr = png.data() + 12;  // the chunk type, then its data
  // PNG numbers are big-endian: 10000 is 0x2710 and is written as 00 00 27 10.
  for (int i = 0; i < 4; ++i) {
    ihdr[4 + i] = std::uint8_t(width >> (24 - 8 * i));
    ihdr[8 + i] = std::uint8_t(height >> (24 - 8 * i));
  }
  // The checksum covers the 4 type bytes and the 13 data bytes but not the length, and it is
  // stored right after them, at offset 17. With the old checksum a decoder could refuse the file
  // before looking at its size.
  const std::uint32_t crc = pngChunkCrc(ihdr, 4 + 13);
  for (int i = 0; i < 4; ++i)
    ihdr[17 + i] = std::uint8_t(crc >> (24 - 8 * i));
  return png;
}

int inkedSamplePixels(const QImage& sample)
{
  // Reduced to alpha alone, so the count depends on coverage and not on the colour of the text.
  // Pixels at half coverage or less are left out.
  const QImage alpha = sample.convertToFormat(QImage::Format_Alpha8);
  int inked = 0;
  for (int y = 0; y < alpha.height(); ++y)
    for (int x = 0; x < alpha.width(); ++x)
      inked += alpha.constScanLine(y)[x] > 128;
  return inked;
}

std::vector<std::uint8_t> binaryEntry(const platform::PlistValue& value)
{
  // value() throws if the list cannot be serialised, so a bad test entry does not pass as an empty
  // file.
  return platform::toBinary(value).value();
}

class PVFontSavedFontInfoTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Qt needs its application object before fonts can be used, so this comes first.
    pellmark::testing::guiTestApplication();
    testfonts::registerTestFonts();
  }
};

TEST_F(PVFontSavedFontInfoTest, FileNamesComeFromPostScriptNamesMadeSafe)
{
  // Slashes and control characters become underscores, while an empty name and the two dot names
  // give no file. The prefix has 7 characters, so 193 more make 200, the longest name accepted,
  // and 194 are refused. The explicit length 9 keeps the zero byte inside the string.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"DejaVuSans-Bold", "PellFA_DejaVuSans-Bold"},
      {"a/b", "PellFA_a_b"},
      {std::string("nul\0tab\tx", 9), "PellFA_nul_tab_x"},
      {"..", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
      {std::string(193, 'x'), "PellFA_" + std::string(193, 'x')},
      {std::string(194, 'x'), std::nullopt},
  };
  for (const auto& [postScriptName, expected] : cases)
    EXPECT_EQ(PVFontSavedFontInfo::cacheFileName(postScriptName), expected) << postScriptName;
}

TEST_F(PVFontSavedFontInfoTest, DrawnEntryIsWrittenAndReadBackWithoutDrawing)
{
  FontCacheScratchFolder folder;
  bool drew = false;
  // The folder is still empty, so this call has to draw and save.
  const PVFontSavedFontInfo first = PVFontSavedFontInfo::loadOrDraw(folder.path(), "DejaVuSans-Bold", &drew);
  EXPECT_TRUE(drew);
  EXPECT_EQ(first.savedFamilyName(), "DejaVu Sans");
  EXPECT_EQ(first.savedEncodingClass(), platform::kLatinLetterFonts);
  std::optional<QImage> sample = platform::decodeFontSamplePNG(first.savedSampleImage());
  ASSERT_TRUE(sample);
  // "DejaVu Sans Bold" at 18 points is far wider than high, and drawn.
  EXPECT_GT(sample->width(), 4 * sample->height());
  EXPECT_GT(inkedSamplePixels(*sample), 100);
  EXPECT_TRUE(fs::exists(folder.path() + "PellFA_DejaVuSans-Bold"));

  // The flag is still true from the first call, so loadOrDraw() has to clear it itself when it
  // reads the file.
  const PVFontSavedFontInfo second = PVFontSavedFontInfo::loadOrDraw(folder.path(), "DejaVuSans-Bold", &drew);
  EXPECT_FALSE(drew);
  EXPECT_EQ(second.savedFamilyName(), first.savedFamilyName());
  EXPECT_EQ(second.savedSampleImage(), first.savedSampleImage());
}

TEST_F(PVFontSavedFontInfoTest, UnsoundEntriesAreDrawnAgainAndReplaced)
{
  FontCacheScratchFolder folder;
  const std::string path = folder.path() + "PellFA_DejaVuSans";
  (void)PVFontSavedFontInfo::loadOrDraw(folder.path(), "DejaVuSans");
  // The entry as the code writes it serves both as raw material for the damage and as the expected
  // result of each repair.
  const std::vector<std::uint8_t> sound = fontCacheFileBytes(path);
  ASSERT_GT(sound.size(), 100u);
  // The dictionary is copied out before the temporary that owns it is destroyed at the end of the
  // statement.
  const platform::PlistDictionary good = *platform::fromBinary(sound)->asDictionary();
  // Starts from the sound entry each time and changes one key, so a redraw can be put down to that
  // key alone.
  auto changed = [&good](const char* key, platform::PlistValue value) {
    platform::PlistDictionary entry = good;
    entry[key] = std::move(value);
    return binaryEntry(entry);
  };
  // A fixed seed gives the same bytes on every run with the same C library.
  std::srand(66);
  std::vector<std::uint8_t> random(600);
  for (std::uint8_t& byte : random)
    byte = std::uint8_t(std::rand());

  // The first three break the file as a whole, the others one field each: wrong kind, empty
  // family, class 8 or -1, version 2 instead of 1, or a sample that fails to decode or claims too
  // large a size.
  const std::pair<const char*, std::vector<std::uint8_t>> damage[] = {
      {"truncated", std::vector<std::uint8_t>(sound.begin(), sound.begin() + std::ptrdiff_t(sound.size() / 2))},
      {"random bytes", random},
      {"not a dictionary", binaryEntry(platform::PlistArray{"DejaVu Sans", 0})},
      {"family of the wrong kind", changed("PVFontFamilyName", std::int64_t(3))},
      {"sample of the wrong kind", changed("PVFontSampleImage", "png")},
      {"empty family", changed("PVFontFamilyName", "")},
      {"class outside 0 to 7", changed("PVFontEncodingClass", std::int64_t(8))},
      {"negative class", changed("PVFontEncodingClass", std::int64_t(-1))},
      {"another version", changed("PVFontCacheVersion", std::int64_t(2))},
      {"sample that does not decode", changed("PVFontSampleImage", platform::PlistData(40, 7))},
      {"sample claiming 10000 x 10000", changed("PVFontSampleImage", sampleClaimingSize(10000, 10000))},
      {"sample wider than the largest", changed("PVFontSampleImage", sampleClaimingSize(2049, 20))},
  };
  for (const auto& [what, bytes] : damage) {
    writeFontCacheFile(path, bytes);
    bool drew = false;
    const PVFontSavedFontInfo info = PVFontSavedFontInfo::loadOrDraw(folder.path(), "DejaVuSans", &drew);
    EXPECT_TRUE(drew) << what;
    EXPECT_EQ(info.savedFamilyName(), "DejaVu Sans") << what;
    // Comparing whole files works because drawing the same font again yields identical bytes.
    EXPECT_EQ(fontCacheFileBytes(path), sound) << what << ": the file was not replaced by a sound entry";
  }
  // Another program can read what replaced it.
  const std::string check = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                            "sys.exit(0 if d['PVFontFamilyName']=='DejaVu Sans' and d['PVFontCacheVersion']==1 "
                            "else 1)\" '" + path + "'";
  // The exit status is 0 only if python3 starts, parses the file and finds the expected family and
  // version, so the machine running this needs python3.
  EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(PVFontSavedFontInfoTest, NamesThatGiveNoFileAndUnwritableFoldersStillGiveSamples)
{
  FontCacheScratchFolder folder;
  bool drew = false;
  // This name yields no file name, so the sample is drawn and returned but nothing may be written,
  // as the empty folder shows.
  const PVFontSavedFontInfo dots = PVFontSavedFontInfo::loadOrDraw(folder.path(), "..", &drew);
  EXPECT_TRUE(drew);
  EXPECT_TRUE(platform::decodeFontSamplePNG(dots.savedSampleImage()));
  EXPECT_TRUE(fs::is_empty(folder.path()));

  // Without write permission the folder can still be searched and read, but no file can be created
  // in it. The sample has to come back all the same.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const PVFontSavedFontInfo unwritten = PVFontSavedFontInfo::loadOrDraw(folder.path(), "DejaVuSerif", &drew);
  EXPECT_TRUE(drew);
  EXPECT_EQ(unwritten.savedFamilyName(), "DejaVu Serif");
  EXPECT_TRUE(platform::decodeFontSamplePNG(unwritten.savedSampleImage()));
}

TEST_F(PVFontSavedFontInfoTest, SampleOfAMissingFaceIsDrawnInTheSystemFont)
{
  // No face has this name, yet the result must be an image with real ink, not null or blank, since
  // the menu still needs something to show.
  const QImage sample = platform::drawFontSample("NoSuchFont-Regular", "NoSuchFont", "NoSuchFont", 18);
  ASSERT_FALSE(sample.isNull());
  EXPECT_DOUBLE_EQ(sample.devicePixelRatio(), platform::kFontSamplePixelsPerPoint);
  EXPECT_GT(inkedSamplePixels(sample), 50);
}

}  // namespace
