/*
 * Stores a file's icon as a PNG in the thumbnail cache, under a name made from the MD5 of the
 * file's URI. setIconForFile checks the pixels and the file first, then makes the folders, tags
 * the picture with the file's URI, time and size, and writes it out. Failures return false, with a
 * reason when the caller passed somewhere to put it.
 */
#include "platform/Workspace.h"

#include "platform/TestMode.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace platform::Workspace {

namespace {

// Returns false so that a caller can report and leave in one statement.
bool fail(std::string* error, std::string reason)
{
  if (error)
    *error = std::move(reason);
  return false;
}

std::optional<std::string> cacheHome()
{
  if (isTestMode())
    return testModeStorageFolder();
  // Relative values are invalid by the base-directory rules and are ignored.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/')
    return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/')
    return std::string(home) + "/.cache";
  return std::nullopt;
}

// Makes each missing folder of "thumbnails/normal" with mode 0700: the
// cache shows what the user's files hold.
bool makePrivateFolders(const std::string& cache, std::string* error)
{
  std::string path = cache;
  for (const char* part : {"thumbnails", "normal"}) {
    path += "/";
    path += part;
    // An existing folder is fine and keeps its mode. mkdir makes one level only, so the cache
    // folder itself must already exist.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      return fail(error, "cannot make the folder \"" + path + "\"");
  }
  return true;
}

}  // namespace

std::optional<std::string> iconFolder()
{
  const std::optional<std::string> cache = cacheHome();
  if (!cache)
    return std::nullopt;
  return *cache + "/thumbnails/normal";
}

std::optional<std::string> iconPathForFile(const std::string& path)
{
  const std::optional<std::string> folder = iconFolder();
  if (!folder)
    return std::nullopt;
  // The encoded URI is hashed, not the path, so a space counts as %20. The path is not made
  // absolute here: a relative one gives a different name from the absolute one setIconForFile
  // passes.
  const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
  const QByteArray digest = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex();
  return *folder + "/" + digest.toStdString() + ".png";
}

bool setIconForFile(std::span<const std::uint8_t> rgbaRows, int width, int height, const std::string& path,
                    std::string* error)
{
  // The limits on width and height are tested before the product is formed, which keeps it small.
  // Rows must be packed without padding: 16 by 16 pixels take exactly 1024 bytes.
  if (width <= 0 || height <= 0 || width > kIconSize || height > kIconSize ||
      rgbaRows.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return fail(error, "the icon has no usable size");
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(path, ec);
  // stat follows symbolic links, so the time and size are those of the target, while the URI keeps
  // the path of the link.
  struct stat info {};
  if (ec || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return fail(error, "there is no file at \"" + path + "\"");
  const std::optional<std::string> cache = cacheHome();
  if (!cache)
    return fail(error, "there is no cache folder");
  if (!makePrivateFolders(*cache, error))
    return false;

  // This image only borrows the caller's bytes; the copy below owns its pixels.
  const QImage picture(rgbaRows.data(), width, height, width * 4, QImage::Format_RGBA8888);
  QImage icon = picture.copy();
  // The keys the cache checks an icon against its file with.
  const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded();
  icon.setText("Thumb::URI", QString::fromLatin1(uri));
  icon.setText("Thumb::MTime", QString::number(static_cast<qlonglong>(info.st_mtime)));
  icon.setText("Thumb::Size", QString::number(static_cast<qlonglong>(info.st_size)));
  icon.setText("Software", QStringLiteral("Pellmark"));

  const std::optional<std::string> target = iconPathForFile(file.string());
  QSaveFile out(QString::fromStdString(*target));
  // Without the fallback, open fails when no temporary file can be made, instead of writing
  // straight into the target. An older icon therefore stays whole until commit replaces it.
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly) || !icon.save(&out, "PNG") || !out.commit())
    return fail(error, "cannot write the icon \"" + *target + "\"");
  ::chmod(target->c_str(), 0600);
  return true;
}

}  // namespace platform::Workspace
