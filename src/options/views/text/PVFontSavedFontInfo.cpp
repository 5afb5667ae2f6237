/*
 * Saves the drawn sample of a font, with its family and encoding class, in a property list file
 * per font, so that it need not be drawn anew each time. loadOrDraw() leads through the rest: it
 * makes the file name, reads and checks the entry, compares its family with the font catalog and,
 * when one of these steps fails, draws a new entry and tries to save it. encoded() and decoded()
 * share the keys and the version number and have to change together.
 */
#include "options/views/text/PVFontSavedFontInfo.h"

#include "platform/plist/PlistSerialization.h"
#include "platform/text/FontCatalog.h"
#include "platform/text/FontEncodingClass.h"
#include "platform/text/FontSample.h"

namespace {

constexpr char kFamilyKey[] = "PVFontFamilyName";
constexpr char kEncodingClassKey[] = "PVFontEncodingClass";
constexpr char kSampleImageKey[] = "PVFontSampleImage";
constexpr char kCacheVersionKey[] = "PVFontCacheVersion";
constexpr char kCacheFilePrefix[] = "PellFA_";

}  // namespace

platform::PlistValue PVFontSavedFontInfo::encoded() const
{
  return platform::PlistDictionary{{kFamilyKey, savedFamilyName_},
                                   {kEncodingClassKey, std::int64_t(savedEncodingClass_)},
                                   {kSampleImageKey, savedSampleImage_},
                                   {kCacheVersionKey, kCacheVersion}};
}

std::optional<PVFontSavedFontInfo> PVFontSavedFontInfo::decoded(const platform::PlistValue& value)
{
  const platform::PlistDictionary* entry = value.asDictionary();
  // A missing version compares unequal too, so raising kCacheVersion makes every earlier file
  // count as absent.
  if (!entry || entry->integer(kCacheVersionKey) != kCacheVersion)
    return std::nullopt;
  const std::string* family = entry->string(kFamilyKey);
  const std::optional<std::int64_t> encodingClass = entry->integer(kEncodingClassKey);
  const platform::PlistData* sample = entry->data(kSampleImageKey);
  // The range is tested on the 64-bit number, before it is narrowed to int: 4294967297 is refused
  // here, where casting first would make it 1. The sample is decoded only as a test; the PNG bytes
  // are what is kept.
  if (!family || family->empty() || !encodingClass || *encodingClass < 0 ||
      *encodingClass > platform::kMaxFontEncodingClass || !sample || !platform::decodeFontSamplePNG(*sample))
    return std::nullopt;
  PVFontSavedFontInfo info;
  info.savedFamilyName_ = *family;
  info.savedEncodingClass_ = int(*encodingClass);
  info.savedSampleImage_ = *sample;
  return info;
}

std::optional<PVFontSavedFontInfo> PVFontSavedFontInfo::readFromFile(const std::string& path)
{
  platform::PlistLimits limits;
  limits.maxBytes = kMaxFileBytes;
  limits.maxDepth = 4;
  limits.maxElements = 64;
  platform::PlistReadResult read = platform::readPlistFile(path, limits);
  if (!read)
    return std::nullopt;
  return decoded(*read);
}

bool PVFontSavedFontInfo::writeToFile(const std::string& path) const
{
  return bool(platform::writeBinaryFile(path, encoded()));
}

std::optional<std::string> PVFontSavedFontInfo::cacheFileName(std::string_view postScriptName)
{
  std::string name(postScriptName);
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, hence
  // below 0x20, and turn into "_".
  for (char& c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      c = '_';
  if (name.empty() || name == "." || name == "..")
    return std::nullopt;
  std::string fileName = kCacheFilePrefix + name;
  // The seven bytes of the prefix count, so a name of 193 bytes passes and one of 194 does not.
  if (fileName.size() > kMaxFileNameBytes)
    return std::nullopt;
  return fileName;
}

PVFontSavedFontInfo PVFontSavedFontInfo::drawnForFont(std::string_view postScriptName)
{
  constexpr double kSampleSize = 18;
  PVFontSavedFontInfo info;
  std::string displayName(postScriptName);
  // A font the catalog does not know keeps an empty family and class 0; loadOrDraw() goes by the
  // empty family.
  if (platform::FontRecordPtr face = platform::FontCatalog::shared().withPostScriptName(postScriptName)) {
    displayName = face->displayName();
    info.savedFamilyName_ = face->family;
    info.savedEncodingClass_ = platform::encodingClassOfFont(*face);
  }
  // Without a colon find() gives npos and substr() keeps the whole name; "Foo: Bar" becomes "Foo".
  const std::string shown = displayName.substr(0, displayName.find(':'));
  info.savedSampleImage_ =
      platform::encodeFontSamplePNG(platform::drawFontSample(postScriptName, shown, displayName, kSampleSize));
  return info;
}

// A sample kept for a face now listed in another family (as the faces of a
// family several foundries make once were, under each foundry's name) shows
// a name the list no longer gives: it is drawn anew.
bool PVFontSavedFontInfo::describesInstalledFace(const PVFontSavedFontInfo& saved, std::string_view postScriptName)
{
  const platform::FontRecordPtr face = platform::FontCatalog::shared().withPostScriptName(postScriptName);
  return !face || face->family == saved.savedFamilyName_;
}

PVFontSavedFontInfo PVFontSavedFontInfo::loadOrDraw(const std::optional<std::string>& folder,
                                                    std::string_view postScriptName, bool* drew)
{
  const std::optional<std::string> fileName = cacheFileName(postScriptName);
  const std::optional<std::string> path =
      folder && fileName ? std::optional<std::string>(*folder + *fileName) : std::nullopt;
  if (path)
    if (std::optional<PVFontSavedFontInfo> saved = readFromFile(*path);
        saved && describesInstalledFace(*saved, postScriptName)) {
      if (drew)
        *drew = false;
      return std::move(*saved);
    }
  PVFontSavedFontInfo info = drawnForFont(postScriptName);
  // decoded() refuses an entry with an empty family, so a file written for an unknown font could
  // not be read back.
  if (path && !info.savedFamilyName_.empty())
    (void)info.writeToFile(*path);
  if (drew)
    *drew = true;
  return info;
}
