/*
 * Builds the sheet from its interface file and passes each control's change on to the tool
 * context. runSheet makes a controller, whose constructor loads the interface; awakeFromInterface
 * then wraps the loaded view in a panel and shows the context's current settings. The context is
 * held weakly, so each handler locks it first and leaves it alone once it has gone. OK and Cancel
 * both finish in end, which takes the sheet down, reports 1 or 0 and lets go of the controller.
 */
#include "app/panels/PVRasterizeSelectionController.h"

#include "app/panels/UtilityPanelAroundContent.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "options/wells/PVColorWellClasses.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/common/NumberFormat.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/DebugLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include <cmath>

namespace {

// Far beyond any printer, short of bitmaps no memory holds anyway.
constexpr double kResolutionLimit = 10'000;

}  // namespace

std::shared_ptr<PVRasterizeSelectionController> PVRasterizeSelectionController::make(
    const std::shared_ptr<PVToolContext>& context)
{
  if (!context)
    return nullptr;
  std::shared_ptr<PVRasterizeSelectionController> controller(new PVRasterizeSelectionController(context));
  // panel_ is set only in awakeFromInterface, after its checks, so a null here covers both an
  // interface that did not load and one that lacks a needed outlet.
  if (!controller->panel_) {
    platform::debugLog("Unable to load PVRasterizeSelectionController.nib\n");
    return nullptr;
  }
  return controller;
}

bool PVRasterizeSelectionController::runSheet(const std::shared_ptr<PVToolContext>& context,
                                              platform::gui::Window& window, PVRasterizeOptionsSheet::Completion done)
{
  std::shared_ptr<PVRasterizeSelectionController> controller = make(context);
  if (!controller)
    return false;
  // The completion, the parent window and self_ are all set before the sheet begins, because end
  // reads them and a button may call it from then on.
  controller->completion_ = std::move(done);
  controller->sheetParent_ = &window;
  // A deliberate cycle: the local pointer goes when this function returns, and self_ then keeps
  // the controller alive until end moves it out.
  controller->self_ = controller;
  window.beginSheet(*controller->panel_);
  return true;
}

PVRasterizeSelectionController::PVRasterizeSelectionController(const std::shared_ptr<PVToolContext>& context)
    : toolContext_(context)
{
  registerColorWellClasses();
  // Loading happens in the constructor's body, after the members have had their initial values, so
  // the outlets it fills are not reset to null afterwards.
  platform::gui::InterfaceLoader::loadInterface("PVRasterizeSelectionController", *this);
}

PVRasterizeSelectionController::~PVRasterizeSelectionController() = default;

const platform::gui::InterfaceOwner::OutletTable& PVRasterizeSelectionController::outletTable() const
{
  using Self = PVRasterizeSelectionController;
  // Built on the first call and shared by all controllers: it holds member pointers, not addresses
  // within one object. The names are the keys the interface connects by, so they have to match it.
  static const OutletTable table(
      &InterfaceOwner::outletTable(),
      {{"rasterizeSelectionPanel", OutletTable::member(&Self::panelContent_)},
       {"stencilBitmapColorWell", OutletTable::member(&Self::colorWell_)},
       {"colorWellLabelTextField", OutletTable::member(&Self::colorWellLabel_)},
       {"resolutionComboBox", OutletTable::member(&Self::resolutionComboBox_)},
       {"bitmapTypeMatrix", OutletTable::member(&Self::bitmapTypeMatrix_)},
       {"includeShadowsCheckbox", OutletTable::member(&Self::includeShadowsCheckbox_)},
       {"okButton", OutletTable::member(&Self::okButton_)},
       {"cancelButton", OutletTable::member(&Self::cancelButton_)}});
  return table;
}

const platform::gui::ActionTable& PVRasterizeSelectionController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVRasterizeSelectionController;
  static const ActionTable table(
      &InterfaceOwner::actionTable(),
      {{"handleBitmapTypeMatrix:", ActionTable::member(&Self::handleBitmapTypeMatrix)},
       {"handleStencilColorWell:", ActionTable::member(&Self::handleStencilColorWell)},
       {"handleResolutionComboBox:", ActionTable::member(&Self::handleResolutionComboBox)},
       {"handleIncludeShadowsCheckbox:", ActionTable::member(&Self::handleIncludeShadowsCheckbox)},
       {"okButtonAction:", ActionTable::member(&Self::okButtonAction)},
       {"cancelButtonAction:", ActionTable::member(&Self::cancelButtonAction)}});
  return table;
}

void PVRasterizeSelectionController::awakeFromInterface()
{
  const std::shared_ptr<PVToolContext> context = toolContext_.lock();
  if (!context || !panelContent_ || !colorWell_ || !colorWellLabel_ || !resolutionComboBox_ || !bitmapTypeMatrix_ ||
      !includeShadowsCheckbox_)
    return;
  // The panel takes the content over from this owner; panelContent_ is from here on a plain
  // pointer into what the panel holds.
  panel_ = utilityPanelAroundContent(*this, *panelContent_);
  panel_->setTitle(panelContent_->windowTitle().toStdString());
  if (okButton_)
    okButton_->setDefault(true);
  // Escape cancels, as in every dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), panelContent_);
  // The content is both the shortcut's parent and the connection's context, so the captured
  // pointer to this controller is dropped when the content is destroyed. The handlers ignore their
  // sender, hence the null.
  QObject::connect(escape, &QShortcut::activated, panelContent_, [this] { cancelButtonAction(nullptr); });
  onComboBoxTyped(resolutionComboBox_, [this] { handleResolutionComboBox(nullptr); });

  colorWell_->setColor(context->stencilColor());
  showResolution();
  includeShadowsCheckbox_->setChecked(context->rasterizeObjectsIncludeShadows());
  const bool stencil = context->rasterizeObjectsIsStencil();
  bitmapTypeMatrix_->selectCellWithTag(stencil ? kStencilTag : kFullColorTag);
  // The positions are saved before showWell can move anything. Saved after a start in full colour,
  // they would be (1000, 1000), and choosing stencil would not bring the well back.
  savedColorWellFrameOrigin_ = colorWell_->pos();
  savedLabelFrameOrigin_ = colorWellLabel_->pos();
  if (!stencil)
    showWell(false);
}

// Shows the context's value, not the typed one, so text that was refused is replaced by the
// resolution still in force.
void PVRasterizeSelectionController::showResolution()
{
  if (const std::shared_ptr<PVToolContext> context = toolContext_.lock())
    resolutionComboBox_->setEditText(
        QString::fromStdString(platform::gui::NumberFormat(0, 2, "").format(context->rasterizeObjectsDPI())));
}

// Moves the well and its label together between their saved places and the away point, and
// disables the well while it is hidden. The stencil colour itself is not touched.
void PVRasterizeSelectionController::showWell(bool shown)
{
  colorWell_->setEnabled(shown);
  const QPoint away(kAwayCoordinate, kAwayCoordinate);
  colorWell_->move(shown ? savedColorWellFrameOrigin_ : away);
  colorWellLabel_->move(shown ? savedLabelFrameOrigin_ : away);
  // The well, a view, is placed again by its frame as the sheet lays out;
  // hidden, it stays out of sight wherever that puts it.
  colorWell_->setVisible(shown);
  colorWellLabel_->setVisible(shown);
  if (QWidget* superview = colorWell_->parentWidget())
    superview->update();
}

void PVRasterizeSelectionController::handleBitmapTypeMatrix(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVToolContext> context = toolContext_.lock();
  if (!context)
    return;
  // Any tag other than kStencilTag counts as full colour.
  const bool stencil = bitmapTypeMatrix_->selectedTag() == kStencilTag;
  showWell(stencil);
  context->setRasterizeObjectsIsStencil(stencil);
}

void PVRasterizeSelectionController::handleStencilColorWell(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVToolContext> context = toolContext_.lock();
  // A well without a colour leaves the context's stencil colour as it was.
  if (context && colorWell_->color())
    context->setStencilColor(*colorWell_->color());
}

void PVRasterizeSelectionController::handleResolutionComboBox(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVToolContext> context = toolContext_.lock();
  if (!context)
    return;
  // Text that is no number gives an empty result. So 300 and 10000 are stored, while 0, -5, 20000
  // and plain words change nothing, and the field goes back to the stored value either way.
  const std::optional<double> dpi = parseTypedNumber(resolutionComboBox_->currentText());
  // A bitmap of no resolution has no pixels to make.
  if (dpi && *dpi > 0 && *dpi <= kResolutionLimit)
    context->setRasterizeObjectsDPI(*dpi);
  showResolution();
}

void PVRasterizeSelectionController::handleIncludeShadowsCheckbox(platform::gui::ActionSender*)
{
  if (const std::shared_ptr<PVToolContext> context = toolContext_.lock())
    context->setRasterizeObjectsIncludeShadows(includeShadowsCheckbox_->isChecked());
}

void PVRasterizeSelectionController::okButtonAction(platform::gui::ActionSender*)
{
  // A resolution still being typed counts.
  if (resolutionComboBox_->lineEdit() && resolutionComboBox_->lineEdit()->isModified()) {
    // Cleared first, so the same edit is not taken up a second time.
    resolutionComboBox_->lineEdit()->setModified(false);
    handleResolutionComboBox(nullptr);
  }
  // The well's colour is stored whichever bitmap type is chosen, so it is there when stencil is
  // picked later.
  if (const std::shared_ptr<PVToolContext> context = toolContext_.lock(); context && colorWell_->color())
    context->setStencilColor(*colorWell_->color());
  // Has to stay the last step: the controller may be destroyed by the time end returns.
  end(1);
}

void PVRasterizeSelectionController::cancelButtonAction(platform::gui::ActionSender*)
{
  end(0);
}

// Hides the panel and ends the sheet before the caller hears, so the completion can open another
// sheet on the same window. A controller from make alone has no parent window and just hides its
// panel.
void PVRasterizeSelectionController::end(int returnCode)
{
  panel_->orderOut();
  if (sheetParent_)
    sheetParent_->endSheet(*panel_);
  sheetParent_ = nullptr;
  // The controller may go with the last reference, once the caller heard.
  const std::shared_ptr<PVRasterizeSelectionController> keep = std::move(self_);
  if (PVRasterizeOptionsSheet::Completion done = std::move(completion_))
    done(returnCode);
}
