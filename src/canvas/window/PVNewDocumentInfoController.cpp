/*
 * Runs one shared application-modal panel and answers the colour model stored in the user
 * defaults. The first request builds the controller, whose constructor loads the interface;
 * awakeFromInterface() then wraps the loaded content in a dialog and binds the pop-up to the
 * stored key. The result travels through the defaults, not through the dialog: run() reads the key
 * after the modal loop ends.
 */
#include "canvas/window/PVNewDocumentInfoController.h"

#include "platform/gui/controls/interface/DefaultsBinding.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/runtime/DebugLog.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/UserDefaults.h"

#include <QComboBox>
#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

namespace {

PVNewDocumentInfoController* sharedNewDocumentInfo = nullptr;

}  // namespace

PVNewDocumentInfoController& PVNewDocumentInfoController::sharedPalette(platform::UserDefaults& defaults)
{
  // `defaults` counts only on the call that builds the panel; later calls get the existing one,
  // still on the first defaults.
  if (!sharedNewDocumentInfo)
    sharedNewDocumentInfo = new PVNewDocumentInfoController(defaults);  // lives as long as the process
  return *sharedNewDocumentInfo;
}

void PVNewDocumentInfoController::releaseShared()
{
  // References obtained earlier from sharedPalette() dangle after this. The pointer is cleared so
  // that the next call builds a new controller and loads the interface again.
  delete sharedNewDocumentInfo;
  sharedNewDocumentInfo = nullptr;
}

std::int64_t PVNewDocumentInfoController::runColorModelChoice(platform::UserDefaults& defaults)
{
  return sharedPalette(defaults).run();
}

PVNewDocumentInfoController::PVNewDocumentInfoController(platform::UserDefaults& defaults) : defaults_(defaults)
{
  // panel_ is set only in awakeFromInterface(), so a load that leaves an outlet empty is reported
  // here too.
  if (!platform::gui::InterfaceLoader::loadInterface("PVNewDocumentInfoController", *this) || !panel_)
    platform::debugLog("We have a newDocumentInfoPanel problem, Houston!!!\n");
}

PVNewDocumentInfoController::~PVNewDocumentInfoController()
{
  // The binding was built on the pop-up, so it goes before the dialog and its child widgets.
  binding_.reset();
  delete panel_.data();
}

const platform::gui::InterfaceOwner::OutletTable& PVNewDocumentInfoController::outletTable() const
{
  using Self = PVNewDocumentInfoController;
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"palettePanel", OutletTable::member(&Self::panelContent_)},
                                  {"colorModelPopup", OutletTable::member(&Self::colorModelPopup_)}});
  return table;
}

const platform::gui::ActionTable& PVNewDocumentInfoController::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &InterfaceOwner::actionTable(),
      {{"handleOKButton:", ActionTable::member(&PVNewDocumentInfoController::handleOKButton)}});
  return table;
}

void PVNewDocumentInfoController::awakeFromInterface()
{
  // Leaving early keeps both panel_ and binding_ null; run() relies on the two being set together
  // and tests only panel_.
  if (!panelContent_ || !colorModelPopup_)
    return;
  panel_ = new QDialog;
  panel_->setWindowTitle(panelContent_->windowTitle());
  panel_->setWindowModality(Qt::ApplicationModal);
  releaseTopLevelObject(panelContent_);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  // Adding the content makes it a child of the dialog, which deletes it from then on.
  layout->addWidget(panelContent_);
  // The file places its controls without a layout: the content gives no
  // size of its own, and a window of no size never reaches the screen.
  panel_->setFixedSize(panelContent_->size());
  binding_ = std::make_unique<platform::gui::DefaultsBinding>(
      *colorModelPopup_, defaults_, platform::gui::DefaultsBinding::Description{kColorModelKey, {}, 0, 1, {}});
}

std::int64_t PVNewDocumentInfoController::run()
{
  if (panel_) {
    platform::RunLoopHold hold;
    // The dialog is reused between runs, so the pop-up is refreshed in case the stored value
    // changed meanwhile.
    binding_->showStoredValue();
    // This has to come before exec(), which does not return until the dialog is finished.
    platform::gui::DialogAnswerer::dialogWillWait(*panel_, {panel_->windowTitle().toStdString(), ""});
    panel_->exec();
  }
  // How the dialog was closed makes no difference: exec()'s result is ignored.
  return defaults_.integerForKey(kColorModelKey);
}

void PVNewDocumentInfoController::handleOKButton(platform::gui::ActionSender*)
{
  if (panel_) {
    panel_->accept();
    panel_->hide();
  }
}
