/*
 * Checks addresses and paths, then hands them to an installed service or, where none is installed,
 * to Qt. Opening a file turns its path into a file address and goes through openURL, so both share
 * one check and one service. Trashing has its own path checks, which run before either kind of
 * service is called.
 */
#include "platform/system/WorkspaceServices.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace platform::Workspace {
namespace {

DesktopServices& installed()
{
  // Made on first use with both functions empty, which selects the desktop's own services.
  static DesktopServices services;
  return services;
}

bool desktopOpens(const std::string& url)
{
  // The desktop's services need the windowing application.
  if (!QGuiApplication::instance())
    return false;
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

bool desktopTrashes(const std::string& path, std::string* error)
{
  if (QFile::moveToTrash(QString::fromStdString(path)))
    return true;
  if (error)
    *error = "\"" + path + "\" could not be moved to the trash";
  return false;
}

bool isOpenable(const QUrl& url)
{
  if (!url.isValid())
    return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
    return !url.host().isEmpty();
  // A file on this machine: another host's share is no local file.
  const bool thisHost = url.host().isEmpty() || url.host() == QLatin1String("localhost");
  return scheme == QLatin1String("file") && thisHost && url.isLocalFile() && !url.path().isEmpty();
}

}  // namespace

bool openURL(const std::string& url)
{
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!isOpenable(parsed))
    return false;
  // The service gets the address rewritten from the parsed form that was checked, not the caller's
  // text.
  const std::string normalized = parsed.toString(QUrl::FullyEncoded).toStdString();
  return installed().openURL ? installed().openURL(normalized) : desktopOpens(normalized);
}

bool openFile(const std::string& path)
{
  if (path.empty() || path.front() != '/' || !QFileInfo::exists(QString::fromStdString(path)))
    return false;
  return openURL(QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString());
}

bool moveToTrash(const std::string& path, std::string* error)
{
  if (path.empty() || path.front() != '/') {
    if (error)
      *error = "\"" + path + "\" is not an absolute path";
    return false;
  }
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    if (error)
      *error = "there is no file at \"" + path + "\"";
    return false;
  }
  return installed().moveToTrash ? installed().moveToTrash(path, error) : desktopTrashes(path, error);
}

void setDesktopServices(DesktopServices services)
{
  // Replaces both functions together, so a service left empty in the argument goes back to the
  // desktop's own.
  installed() = std::move(services);
}

}  // namespace platform::Workspace
