#include "platform/text/GuiApplication.h"

#include <QGuiApplication>

#include <cstdlib>

namespace platform {

namespace {

bool hasDisplay()
{
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Qt keeps references to argc and argv for the application's life.
int gArgc = 1;
char gName[] = "pellmark";
char* gArgv[] = {gName, nullptr};
// Held here so that it stays reachable: it lives until the process ends.
QGuiApplication* gApplication = nullptr;

}  // namespace

bool ensureGuiApplication()
{
  if (QCoreApplication* existing = QCoreApplication::instance())
    return qobject_cast<QGuiApplication*>(existing) != nullptr;
  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  if ((!platformName || !*platformName) && !hasDisplay())
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gApplication = new QGuiApplication(gArgc, gArgv);
  return true;
}

}  // namespace platform

// GCC says it builds with AddressSanitizer through a macro, clang through
// a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define PELLMARK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLMARK_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(PELLMARK_ADDRESS_SANITIZER)
// Qt's fontconfig font database drops the fontconfig patterns of fonts
// registered from files without freeing them; that is not ours to fix, and
// it must not fail every sanitized program that lays out text.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}
#endif
