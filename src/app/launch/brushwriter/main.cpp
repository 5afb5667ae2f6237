// Writes the system brush libraries into the folder given (the resources'
// "Pell Brushes"), offscreen and in test mode, so that the user's own
// settings are neither read nor changed.
#include "app/launch/PVApplicationDelegate.h"
#include "app/launch/PVSystemBrushLibraryWriter.h"
#include "graphics/brushes/PVStrokeImageGenerator.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/gui/windows/Application.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"
#include "tools/BrushTools.h"
#include "tools/PVPlaybackStrokeImageGenerator.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <resources folder> <output folder>\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("PELLMARK_TEST_MODE", "1", 1);
  platform::gui::Application::configureQtBeforeStart();
  int qtArgc = 1;
  QApplication qtApplication(qtArgc, argv);
  platform::gui::Application application(qtApplication);
  platform::setResourceFolderOverride(argv[1]);
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  PVSettingsHub::registerDefaults(defaults);
  PVApplicationDelegate delegate(defaults, 1);
  registerBrushTools();
  PVPlaybackStrokeImageGenerator generator;
  PVStrokeImageGenerator::install(&generator);

  const platform::Result<void> written = writeSystemBrushLibraries(argv[2]);
  PVStrokeImageGenerator::install(nullptr);
  if (!written) {
    std::fprintf(stderr, "%s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
