#include "canvas/window/PVNewDocumentInfoController.h"

#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"
#include "platform/system/UserDefaults.h"

std::int64_t PVNewDocumentInfoController::runColorModelChoice(platform::UserDefaults& defaults)
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Informational);
  alert.setMessageText(platform::localized("New Document"));
  alert.setInformativeText(platform::localized("Choose the color model of the new document."));
  alert.addButtonWithTitle(platform::localized("RGB"));
  alert.addButtonWithTitle(platform::localized("CMYK"));
  const std::int64_t model = alert.runModal() == platform::gui::kAlertFirstButtonReturn + 1 ? 1 : 0;
  defaults.setInteger(kColorModelKey, model);
  return model;
}
