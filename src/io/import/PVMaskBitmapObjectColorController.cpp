/*
 * Runs the small dialog that asks for a stencil colour and reports how it ended. Loading the
 * interface fills the outlets, and awakeFromInterface then wraps the loaded view in a dialog and
 * wires its buttons. After that, beginSheet stores the completion and opens the dialog. OK, Cancel
 * and a rejected dialog all come together in endSheet, which calls the completion once. OK writes
 * the colour to the tool context before that call, so the completion can already rely on it.
 */
#include "io/import/PVMaskBitmapObjectColorController.h"

#include "model/PVToolContext.h"

#include "options/wells/PVColorWellClasses.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

PVMaskBitmapObjectColorController::PVMaskBitmapObjectColorController(std::weak_ptr<PVToolContext> toolContext)
    : toolContext_(std::move(toolContext))
{
  // Registered before the load, so that the colour well's class is known when the interface is
  // read.
  registerColorWellClasses();
  platform::gui::InterfaceLoader::loadInterface("PVMaskBitmapObjectColorController", *this);
}

PVMaskBitmapObjectColorController::~PVMaskBitmapObjectColorController()
{
  // It may be ending right now, inside its own signal.
  if (maskBitmapObjectColorPanel_) {
    // The pointer is null when a parent window has already deleted the dialog. deleteLater puts
    // the deletion off until control is back in the event loop.
    maskBitmapObjectColorPanel_->hide();
    maskBitmapObjectColorPanel_->deleteLater();
  }
}

const platform::gui::InterfaceOwner::OutletTable& PVMaskBitmapObjectColorController::outletTable() const
{
  using T = PVMaskBitmapObjectColorController;
  // Built once and chained to the base class's table. The name "maskBitmapObjectColorPanel" fills
  // contentView_, not the dialog member of that name, which awakeFromInterface makes itself.
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"maskBitmapObjectColorPanel", OutletTable::member(&T::contentView_)},
                                  {"maskBitmapObjectColorWell", OutletTable::member(&T::maskBitmapObjectColorWell_)},
                                  {"cancelButton", OutletTable::member(&T::cancelButton_)},
                                  {"okButton", OutletTable::member(&T::okButton_)}});
  return table;
}

void PVMaskBitmapObjectColorController::awakeFromInterface()
{
  // All four outlets are needed, and the view must be released by the loader before the dialog can
  // take it over as a child.
  if (!contentView_ || !maskBitmapObjectColorWell_ || !cancelButton_ || !okButton_ ||
      !releaseTopLevelObject(contentView_))
    return;
  // The sheet is a dialog of ours around the file's view.
  auto* panel = new QDialog;
  panel->setWindowTitle(contentView_->windowTitle());
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(contentView_);
  // With no margins in the layout, the view's own size fits the dialog exactly.
  panel->setFixedSize(contentView_->size());
  maskBitmapObjectColorPanel_ = panel;
  // The dialog is the connections' context object, so they end when it is deleted.
  QObject::connect(cancelButton_, &QPushButton::clicked, panel, [this] { cancelButtonAction(); });
  QObject::connect(okButton_, &QPushButton::clicked, panel, [this] { okButtonAction(); });
  // Escape and closing the window cancel.
  QObject::connect(panel, &QDialog::rejected, panel, [this] { endSheet(0); });
}

void PVMaskBitmapObjectColorController::setColor(const platform::Color& color)
{
  if (maskBitmapObjectColorWell_)
    maskBitmapObjectColorWell_->setColor(color);
}

void PVMaskBitmapObjectColorController::beginSheet(platform::gui::Window& window, Completion done)
{
  if (!maskBitmapObjectColorPanel_)
    return;
  // Stored before the dialog opens, because endSheet does nothing while no completion is set.
  done_ = std::move(done);
  // The parent and the modality are set before open, so the dialog appears as a sheet that blocks
  // only its own window.
  maskBitmapObjectColorPanel_->setParent(window.surface(), Qt::Sheet | Qt::Dialog);
  maskBitmapObjectColorPanel_->setWindowModality(Qt::WindowModal);
  maskBitmapObjectColorPanel_->open();
  platform::gui::DialogAnswerer::dialogWillWait(*maskBitmapObjectColorPanel_,
                                                {maskBitmapObjectColorPanel_->windowTitle().toStdString(), ""});
}

void PVMaskBitmapObjectColorController::cancelButtonAction()
{
  endSheet(0);
}

void PVMaskBitmapObjectColorController::okButtonAction()
{
  // The context is held weakly and may be gone by now. Then, or when the well has no colour, the
  // stencil colour stays as it was, yet the sheet still ends with 1.
  const std::shared_ptr<PVToolContext> context = toolContext_.lock();
  const std::optional<platform::Color> color = maskBitmapObjectColorWell_->color();
  if (context && color)
    context->setStencilColor(*color);
  endSheet(1);
}

void PVMaskBitmapObjectColorController::endSheet(int returnCode)
{
  if (!done_)
    return;
  // Once only: hiding the dialog rejects it as well.
  Completion done = std::move(done_);
  // A moved-from std::function may still test as set, so it is cleared outright for the check
  // above to hold.
  done_ = nullptr;
  if (maskBitmapObjectColorPanel_)
    maskBitmapObjectColorPanel_->hide();
  // Called last and through a local: the completion may hand this controller to another owner or
  // start the next step of the command.
  done(returnCode);
}
