// Process entry: registers the preference transformers and the defaults,
// makes the application and its delegate, and launches. Arguments other
// than Qt's own are documents to open.
#include "app/launch/PVApplication.h"
#include "app/launch/LaunchStages.h"
#include "app/launch/PVApplicationDelegate.h"
#include "app/launch/PVCreationLayerTextFieldTransformer.h"
#include "app/launch/PVPreferenceTransformers.h"
#include "app/launch/PVTestScript.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/system/UserDefaults.h"

#include <QApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
  // Whole scale factors, so that whole points are whole device pixels.
  platform::gui::Application::configureQtBeforeStart();
  QApplication qtApplication(argc, argv);
  QApplication::setApplicationName("Pellmark");
  QApplication::setOrganizationDomain("pellmark.org");

  platform::UserDefaults& userDefaults = platform::UserDefaults::standardUserDefaults();
  registerPreferenceTransformers(userDefaults);
  platform::ValueTransformerRegistry::setValueTransformer(kCreationLayerTextFieldTransformer,
                                                          std::make_shared<PVCreationLayerTextFieldTransformer>());
  PVSettingsHub::registerDefaults(userDefaults);

  PVApplication application(qtApplication);
  reportLaunchStage("application made");
  PVApplicationDelegate delegate(userDefaults, platform::gui::DisplayScreen::mainScreenBackingScaleFactor());

  // QApplication took its own options out of argv.
  const std::vector<std::string> documents(argv + 1, argv + argc);
  // Launched from inside the event loop, as a quit asked for while a
  // document's alert is up (SIGTERM) must end that loop too.
  // A test script (test mode only) starts once the launch is done; it goes
  // before the application does.
  std::unique_ptr<PVTestScript> testScript;
  QTimer::singleShot(0, &qtApplication, [&] {
    application.launch(delegate, documents);
    testScript = PVTestScript::startIfAsked(application);
  });
  const int status = QApplication::exec();
  testScript.reset();
  return status;
}
