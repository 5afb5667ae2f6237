#include "io/export/MailerFunctions.h"

#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPlainFileName(std::string_view name)
{
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

platform::Result<std::string> mailerProgramPath(std::string_view name)
{
  if (!isPlainFileName(name))
    return platform::Failure{"not the name of a mailer"};
  const std::optional<std::string> folder = platform::resourceFolder();
  if (!folder)
    return platform::Failure{"no resources folder"};
  const std::string path = *folder + "/mailers/" + std::string(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
    return platform::Failure{"no such mailer"};
  return path;
}

platform::Result<void> runMailerScript(std::string_view /*subroutine*/, const std::string& pdfPath,
                                       const std::string& attachmentName, const std::string& cancelTitle)
{
  const std::string name =
      platform::UserDefaults::standardUserDefaults().stringForKey("Mailer Program").value_or(std::string());
  const platform::Result<std::string> program = mailerProgramPath(name);
  if (!program)
    return platform::Failure{program.error()};
  const QStringList arguments{QString::fromStdString(pdfPath), QString::fromStdString(attachmentName),
                              QString::fromStdString(cancelTitle)};
  if (!QProcess::startDetached(QString::fromStdString(*program), arguments))
    return platform::Failure{"the mailer could not be started"};
  return {};
}
