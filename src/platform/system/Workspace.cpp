/*
 * Finds where the thumbnail cache keeps a file's icon and writes a PNG there. The base folder
 * comes from the test mode or the environment, the name from a hash of the file's URI. Storing an
 * icon goes in a fixed order: check the pixels, stat the file, make the folders, encode in memory,
 * then write. A failure before the write therefore leaves an older icon as it was.
 */
#include "platform/system/Workspace.h"

#include "platform/system/FileBytes.h"
#include "platform/system/TestMode.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace platform::Workspace {

namespace {

Failure fail(std::string reason)
{
  return Failure{std::move(reason)};
}

std::optional<std::string> cacheHome()
{
  // Test mode is asked first, so the environment cannot lead a test into the user's own cache.
  if (isTestMode())
    return testModeStorageFolder();
  // Relative values are invalid by the base-directory rules and are ignored.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // Testing the first character also rejects an empty value; "cache" or "" falls through to HOME.
  if (xdg && xdg[0] == '/')
    return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/')
    return std::string(home) + "/.cache";
  return std::nullopt;
}

// Makes each missing folder of "thumbnails/normal" with mode 0700: the
// cache shows what the user's files hold.
Result<void> makePrivateFolders(const std::string& cache)
{
  std::string path = cache;
  // The order matters because mkdir makes one level at a time: "thumbnails" has to exist before
  // "thumbnails/normal". A folder that is already there counts as success.
  for (const char* part : {"thumbnails", "normal"}) {
    path += "/";
    path += part;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      return fail("cannot make the folder \"" + path + "\"");
  }
  return {};
}

// The file's URI as the cache records it and names icons by.
QByteArray fileURI(const std::string& path)
{
  return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
}

}  // namespace

std::optional<std::string> iconFolder()
{
  const std::optional<std::string> cache = cacheHome();
  if (!cache)
    return std::nullopt;
  return *cache + "/thumbnails/normal";
}

// Hashes the path as given, without making it absolute, so callers must pass the absolute path to
// get the name setIconForFile uses. The name is 32 hex digits and ".png".
std::optional<std::string> iconPathForFile(const std::string& path)
{
  const std::optional<std::string> folder = iconFolder();
  if (!folder)
    return std::nullopt;
  const QByteArray digest = QCryptographicHash::hash(fileURI(path), QCryptographicHash::Md5).toHex();
  return *folder + "/" + digest.toStdString() + ".png";
}

Result<void> setIconForFile(std::span<const std::uint8_t> rgbaRows, int width, int height, const std::string& path)
{
  // The byte count must match exactly because QImage below reads width * height * 4 bytes from the
  // span; 128 by 128 needs 65536.
  if (width <= 0 || height <= 0 || width > kIconSize || height > kIconSize ||
      rgbaRows.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return fail("the icon has no usable size");
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(path, ec);
  struct stat info {};
  if (ec || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return fail("there is no file at \"" + path + "\"");
  const std::optional<std::string> cache = cacheHome();
  if (!cache)
    return fail("there is no cache folder");
  if (Result<void> folders = makePrivateFolders(*cache); !folders)
    return folders;

  // This QImage only borrows the caller's rows; copy() gives the icon pixels of its own before the
  // text keys are added.
  const QImage picture(rgbaRows.data(), width, height, width * 4, QImage::Format_RGBA8888);
  QImage icon = picture.copy();
  // The keys the cache checks an icon against its file with.
  icon.setText("Thumb::URI", QString::fromLatin1(fileURI(file.string())));
  icon.setText("Thumb::MTime", QString::number(static_cast<qlonglong>(info.st_mtime)));
  icon.setText("Thumb::Size", QString::number(static_cast<qlonglong>(info.st_size)));
  icon.setText("Software", QStringLiteral("Pellmark"));

  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !icon.save(&buffer, "PNG"))
    return fail("cannot encode the icon");
  // The optional holds a value here, since cacheHome() has already succeeded above. The path is
  // the absolute one recorded in Thumb::URI.
  const std::string target = *iconPathForFile(file.string());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.constData());
  if (Result<void> written = writeFileAtomically(target, {bytes, static_cast<std::size_t>(png.size())}); !written)
    return written;
  ::chmod(target.c_str(), 0600);
  return {};
}

}  // namespace platform::Workspace
