#include "platform/gui/panels/DialogAnswerer.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace platform::gui {

namespace {

DialogAnswerer::Handler& installedHandler()
{
  static DialogAnswerer::Handler handler;
  return handler;
}

}  // namespace

void DialogAnswerer::setHandler(Handler handler)
{
  installedHandler() = std::move(handler);
}

bool DialogAnswerer::hasHandler()
{
  return static_cast<bool>(installedHandler());
}

void DialogAnswerer::dialogWillWait(QDialog& dialog, std::vector<std::string> texts)
{
  if (!installedHandler())
    return;
  // Queued, so that a modal dialog is answered from inside its own loop and
  // a sheet once its caller has returned, as a person would answer them.
  QPointer<QDialog> guarded(&dialog);
  QTimer::singleShot(0, &dialog, [guarded, texts = std::move(texts)] {
    if (guarded && installedHandler())
      installedHandler()(*guarded, texts);
  });
}

}  // namespace platform::gui
