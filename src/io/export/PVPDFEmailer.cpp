/*
 * Draws a canvas area to PDF bytes in memory, writes them to a new file in a new folder and starts
 * the mailer script on that file. Failures up to the finished file are returned to the caller;
 * trouble with the mailer after that is shown in an alert and the path is still returned. The
 * drawing is steered by PVDrawingContext's static switches, which are set just before it and reset
 * just after.
 */
#include "io/export/PVPDFEmailer.h"

#include "io/export/ExportAreaFunctions.h"
#include "io/export/MailerFunctions.h"
#include "io/pdf/PVPDFWriter.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"
#include "platform/system/UserDefaults.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace {

double emailNumber(const platform::PlistDictionary& args, const char* key)
{
  // A missing number counts as 0, so arguments without a width or height ask for an empty area.
  return args.number(key).value_or(0);
}

// The PDF of the area under the switches the arguments ask for; the
// switches are put back before it answers.
platform::Result<std::vector<std::uint8_t>> pdfOfArea(PVGraphicView& canvas, const platform::PlistDictionary& args)
{
  // The argument says include and the switch says suppress, hence the negation. Without the key
  // the background is drawn, and without the selection key below everything is.
  PVDrawingContext::setSuppressBackground(!args.boolean(kPVExportIncludeBackgroundKey).value_or(true));
  PVDrawingContext::setSelectedOnly(args.boolean(kPVExportSelectionOnlyKey).value_or(false));
  PVDrawingContext::setSuppressHilite(true);
  PVDrawingContext::setSuppressPageBounds(true);
  PVDrawingContext::setShadowScaleForPoints();
  const platform::Rect area(emailNumber(args, kPVExportOriginXKey), emailNumber(args, kPVExportOriginYKey),
                            emailNumber(args, kPVExportWidthKey), emailNumber(args, kPVExportHeightKey));
  // The result is held, not returned at once, so that the switches are reset after a failed
  // drawing too.
  platform::Result<std::vector<std::uint8_t>> pdf = PVPDFWriter::pdfWriter().dataWithPDFInRect(area, canvas);
  PVDrawingContext::resetContext();
  return pdf;
}

// A new folder (mode 0700) inside the process's temporary folder.
platform::Result<std::string> makeAttachmentFolder()
{
  const std::optional<std::string> temporary = PVSettingsHub::tmpFileDirectory();
  if (!temporary)
    return platform::Failure{"no private temporary folder"};
  // mkdtemp needs the six X's at the end and replaces them in place, so the string itself becomes
  // the name of the folder made.
  std::string folder = *temporary + "/mail.XXXXXX";
  if (!::mkdtemp(folder.data()))
    return platform::Failure{std::strerror(errno)};
  return folder;
}

// Creates the file anew (never through a link, never over another file)
// and writes all of it.
platform::Result<void> writeNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return platform::Failure{std::strerror(errno)};
  std::size_t done = 0;
  while (done < bytes.size()) {
    // One write may take only part of the data: if 65,536 of 100,000 bytes go out, the next round
    // starts at byte 65,536 with 34,464 left. An interrupted call is simply repeated.
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      break;
    done += static_cast<std::size_t>(written);
  }
  // Taken before close, which can change errno.
  const int writeError = done == bytes.size() ? 0 : errno;
  // A close that fails counts as a failed write, because some file systems report a write error
  // only then.
  const bool closed = ::close(fd) == 0;
  if (writeError != 0 || !closed) {
    ::unlink(path.c_str());
    return platform::Failure{std::strerror(writeError != 0 ? writeError : errno)};
  }
  return {};
}

void showMailerNotStarted()
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Critical);
  alert.setMessageText(platform::localized("The mail program could not be started."));
  alert.setInformativeText(
      platform::UserDefaults::standardUserDefaults().stringForKey("Mailer Program").value_or(std::string()));
  alert.runModal();
}

// The mailer ran but nothing took the message (no mail program is set up):
// the user learns it, and where the attachment is meanwhile.
void showNoMailProgram(const std::string& pdfPath)
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Warning);
  alert.setMessageText(platform::localized("No mail program could take the message."));
  alert.setInformativeText(platform::gui::withName(
      platform::localized("The PDF was written to %@. It is deleted when the program quits."), pdfPath));
  alert.runModal();
}

}  // namespace

std::string PVPDFEmailer::safeAttachmentName(std::string_view name)
{
  // The name becomes one component of a path, so "Plan" is kept but "a/b", which would point into
  // another folder, becomes "Untitled".
  const bool unsafe = name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
                      name.find('\0') != std::string_view::npos;
  return unsafe ? std::string("Untitled") : std::string(name);
}

platform::Result<std::string> PVPDFEmailer::emailPDFAreaFromView(PVGraphicView& canvas,
                                                                 const std::string& attachmentName,
                                                                 const platform::PlistDictionary& args) const
{
  // The drawing comes before the folder is made, so a PDF that cannot be made leaves nothing on
  // disk.
  const platform::Result<std::vector<std::uint8_t>> pdf = pdfOfArea(canvas, args);
  if (!pdf)
    return platform::Failure{pdf.error()};
  const platform::Result<std::string> folder = makeAttachmentFolder();
  if (!folder)
    return platform::Failure{folder.error()};
  const std::string path = *folder + "/" + safeAttachmentName(attachmentName) + ".pdf";
  // rmdir removes only an empty folder; it works here because writeNewFile has already unlinked a
  // file it could not finish.
  if (const platform::Result<void> written = writeNewFile(path, *pdf); !written) {
    ::rmdir(folder->c_str());
    return platform::Failure{written.error()};
  }
  // Holds its own copy of the path, so it does not depend on this function's locals if it is
  // called after the return.
  const auto ended = [path](bool tookMessage) {
    if (!tookMessage)
      showNoMailProgram(path);
  };
  // The script gets the attachment name as it was given; only the file's name goes through
  // safeAttachmentName. A mailer that does not start is no failure of this method, since the PDF
  // exists and its path is answered.
  if (!runMailerScript("mail_pdf", path, attachmentName, platform::localized("Cancel"), ended))
    showMailerNotStarted();
  return path;
}
