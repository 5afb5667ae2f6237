#pragma once
// E-mails an area of a canvas as a one-page PDF: the PDF is written at real
// size into a folder of its own inside the process's private temporary
// folder, as "<attachment name>.pdf", and handed to the mailer (see
// MailerFunctions.h). Each e-mail has its own folder, so a composer still
// holding an earlier attachment of the same name keeps the drawing it was
// given. The files stay until the program quits: the composer may read
// them late.

#include "platform/plist/PlistValue.h"
#include "platform/runtime/Result.h"

#include <string>
#include <string_view>

class PVGraphicView;

class PVPDFEmailer {
public:
  // The writer arguments' area ("OriginX", "OriginY", "Width", "Height"),
  // background ("IncludeBackground") and "SelectionOnly" decide what is
  // drawn. A mailer that is refused or cannot be started, or that ends
  // without taking the message, is reported to the user with where the
  // file was written (it stays). A failure, with the reason, when the PDF
  // cannot be made or written; no file is left then. The drawing switches
  // are put back either way. Answers the file's path.
  platform::Result<std::string> emailPDFAreaFromView(PVGraphicView& canvas, const std::string& attachmentName,
                                                     const platform::PlistDictionary& args) const;

  // The file name's stem for an attachment name: the name itself, or
  // "Untitled" for one that is empty, "." or "..", or holds "/" or NUL.
  static std::string safeAttachmentName(std::string_view name);
};
