#pragma once
// Hands an e-mailed file to the mail program the user chose ("Mailer
// Program"): an executable of that name directly inside the resources
// folder "mailers", started with an argument list, never through a shell,
// so that neither the setting nor a document's name can change which
// program runs or what it is told.

#include "platform/runtime/Result.h"

#include <functional>
#include <string>
#include <string_view>

// The mailer's path when `name` is a plain file name (no "/", no "..",
// no NUL, not hidden) of a regular executable file in "mailers"; a failure
// with the reason otherwise.
platform::Result<std::string> mailerProgramPath(std::string_view name);

// Learns, once the mailer has ended, whether it took the message (it
// ended with status 0).
using MailerEnded = std::function<void(bool tookMessage)>;

// Starts the mailer named by "Mailer Program" with the PDF's path, the
// attachment's name and the title of a Cancel button. It runs on its own:
// nothing waits for it, but the main run loop looks in on it until it ends,
// reaps it and tells `ended`. `subroutine` names the mailer's entry
// ("mail_pdf"), which the programs take as their whole purpose. A failure
// when the mailer is refused or cannot be started.
platform::Result<void> runMailerScript(std::string_view subroutine, const std::string& pdfPath,
                                       const std::string& attachmentName, const std::string& cancelTitle,
                                       MailerEnded ended = {});
