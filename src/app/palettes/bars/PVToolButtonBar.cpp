/*
 * Keeps one process-wide bar whose buttons and the active canvas's tool engine follow each other.
 * A click goes by its tag through handleToolButtonMatrix to the engine; the tool change
 * notification comes back through validate, which sets the buttons from the engine's state. Both
 * look up the owning canvas and its engine afresh on each call.
 */
#include "app/palettes/bars/PVToolButtonBar.h"

#include "canvas/interfaces/PVActiveToolEngine.h"
#include "graphics/brushes/PVBrush.h"
#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/Matrix.h"

#include <QAbstractButton>

namespace {

PVToolButtonBar* sharedBar = nullptr;

}  // namespace

PVToolButtonBar& PVToolButtonBar::sharedPalette()
{
  if (!sharedBar)
    sharedBar = new PVToolButtonBar;  // lives as long as the process
  return *sharedBar;
}

bool PVToolButtonBar::exists()
{
  return sharedBar != nullptr;
}

PVToolButtonBar::PVToolButtonBar()
{
  // Called from this constructor because virtual calls made while the base is being built would
  // not reach this class's outlet and action tables. It comes before validate, which needs the
  // matrices.
  loadBar("PVToolButtonBar");
  toolChanged_ =
      notificationCenter().addObserver(kPVToolEngineToolDidChange, nullptr, [this](const auto&) { validate(); });
  validate();
}

const platform::gui::InterfaceOwner::OutletTable& PVToolButtonBar::outletTable() const
{
  static const OutletTable table(&PVPaletteBarController::outletTable(),
                                 {{"toolButtonMatrix", OutletTable::member(&PVToolButtonBar::toolButtonMatrix_)},
                                  {"toolButtonMatrix2", OutletTable::member(&PVToolButtonBar::toolButtonMatrix2_)}});
  return table;
}

const platform::gui::ActionTable& PVToolButtonBar::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVPaletteBarController::actionTable(),
      {{"handleToolButtonMatrix:", ActionTable::member(&PVToolButtonBar::handleToolButtonMatrix)}});
  return table;
}

void PVToolButtonBar::handleToolButtonMatrix(platform::gui::ActionSender* sender)
{
  PVActiveCanvas* canvas = owningView();
  PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
  if (!engine || !sender)
    return;
  const int tag = static_cast<platform::gui::Control*>(sender)->selectedTag();
  PVToolContext* context = canvas->toolContext();
  if (tag == kPathFamilyTag) {
    if (context)
      engine->setTool(static_cast<std::int64_t>(context->lastPathToolType()));
    return;
  }
  if (tag == kBrushFamilyTag) {
    // The conditional yields a temporary shared_ptr whose life this reference extends, so the
    // brush stays alive through the calls below even if the context takes another one meanwhile.
    const std::shared_ptr<PVBrush>& brush = context ? context->currentBrush() : nullptr;
    if (!brush)
      return;
    const std::int64_t tool = PVActiveToolEngine::toolForBrushType(brush->brushType());
    // A brush type without a tool (or a damaged one) leaves the tool as it is.
    if (tool == 0)
      return;
    brush->setBrushColor(context->fillColor());
    engine->setTool(tool);
    return;
  }
  // Any other positive tag is itself the tool type: tag 5 asks for tool 5. Zero and negative tags
  // are ignored.
  if (tag > 0)
    engine->setTool(tag);
}

void PVToolButtonBar::validate()
{
  PVPaletteBarController::validate();
  platform::gui::Matrix* matrix = toolButtonMatrix();
  // Only the matrix of the layout in use is updated, so validate has to run again after undocked()
  // changes.
  if (!matrix)
    return;
  PVActiveCanvas* canvas = owningView();
  PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
  matrix->setEnabled(canvas != nullptr);
  // The enabled state is already set here; without an engine the buttons keep the on and off
  // states they last had.
  if (!canvas || !engine)
    return;
  const std::int64_t current = engine->currentToolType();
  for (QAbstractButton* cell : matrix->findChildren<QAbstractButton*>()) {
    const int tag = matrix->tagOfCell(cell);
    bool on = tag == current;
    // For the family tags the engine's answer replaces the comparison, so a family button can be
    // on together with the button whose tag equals the current type.
    if (tag == kBrushFamilyTag)
      on = engine->currentToolIsBrushTool();
    else if (tag == kPathFamilyTag)
      on = engine->currentToolIsPathTool();
    showToolButton(cell, on);
  }
}
