/*
 * Fills the brush type menu, mirrors the tool context's current brush in it, and turns a choice
 * into a new current type and tool. Tag, type and index run in step: tag 2711 is type 1 at index
 * 0. validate() carries state from the context to the menu with signals blocked;
 * handleBrushTypePopUp() carries it back and announces it at the end. The prompt item enters
 * through validate() and leaves through the handler.
 */
#include "options/views/brushes/PVBrushTypeControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "graphics/brushes/PVBrush.h"
#include "model/PVToolContext.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/runtime/Localization.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

platform::gui::ComboBoxControl* brushTypeMenu(QComboBox* box)
{
  return box ? dynamic_cast<platform::gui::ComboBoxControl*>(platform::gui::Control::attach(box)) : nullptr;
}

}  // namespace

PVBrushTypeControlsView::PVBrushTypeControlsView()
    : PVBrushControlsView("PVBrushTypeControlsView"),
      selectABrushMenuItemTitle_(platform::localized("Pick a brush to apply to the paths."))
{
}

const platform::gui::InterfaceOwner::OutletTable& PVBrushTypeControlsView::outletTable() const
{
  // The table is built once and shared, so each setter receives the owner as an argument instead
  // of capturing one.
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"brushTypePopUp", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVBrushTypeControlsView&>(self).brushTypePopUp_ =
                                         qobject_cast<QComboBox*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVBrushTypeControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleBrushTypePopUp:", ActionTable::member(&PVBrushTypeControlsView::handleBrushTypePopUp)}});
  return table;
}

void PVBrushTypeControlsView::awakeFromInterface()
{
  platform::gui::ComboBoxControl* menu = brushTypeMenu(brushTypePopUp_);
  // Items that are already there stay, so a second call does not double the menu.
  if (!menu || menu->numberOfItems() > 0)
    return;
  const char* names[] = {"Smooth Brush", "Object Brush", "Multi-Hair Brush", "Shaded Brush"};
  for (int i = 0; i < 4; ++i)
    menu->addItem(platform::localized(names[i]), kSmoothBrushTag + i);
}

int PVBrushTypeControlsView::pickABrushItemIndex() const
{
  return brushTypePopUp_ ? brushTypePopUp_->findText(QString::fromStdString(selectABrushMenuItemTitle_)) : -1;
}

void PVBrushTypeControlsView::validate()
{
  platform::gui::ComboBoxControl* menu = brushTypeMenu(brushTypePopUp_);
  if (!menu)
    return;
  PVToolContext* context = toolContext();
  brushTypePopUp_->setEnabled(context != nullptr);
  if (!context)
    return;
  // Selecting an item from code must not look like a choice by the user and run the handler.
  const QSignalBlocker quiet(brushTypePopUp_);
  if (context->brushInspectorHasOnlyPaths()) {
    // The prompt is looked up by its title, so repeated validation adds it just once.
    if (pickABrushItemIndex() < 0)
      menu->addItem(selectABrushMenuItemTitle_, kPickABrushTag);
    menu->selectItemAtIndex(pickABrushItemIndex());
    return;
  }
  // Without a brush the type is 0, and an out-of-range type leaves the selection alone. Type 3
  // selects index 2.
  const std::int64_t type = context->currentBrush() ? context->currentBrush()->brushType() : 0;
  if (type >= PVBrush::kSmooth && type <= PVBrush::kShaded)
    menu->selectItemAtIndex(static_cast<int>(type - 1));
}

void PVBrushTypeControlsView::handleBrushTypePopUp(platform::gui::ActionSender*)
{
  platform::gui::ComboBoxControl* menu = brushTypeMenu(brushTypePopUp_);
  PVToolContext* context = toolContext();
  if (!menu || !context)
    return;
  const int tag = menu->selectedTag();
  if (tag == kPickABrushTag)
    return;
  context->setBrushInspectorHasOnlyPaths(false);
  // The context stays quiet while type and tool change together; its former setting is put back,
  // which may itself have been off.
  const bool posted = context->postsChangeNotifications();
  context->setPostsChangeNotifications(false);
  if (tag >= kSmoothBrushTag && tag <= kShadedBrushTag) {
    // Tag 2713 gives 2713 - 2711 + 1 = type 3.
    const std::int64_t type = tag - kSmoothBrushTag + 1;
    context->setCurrentBrushType(static_cast<std::uint64_t>(type));
    if (PVActiveCanvas* canvas = owningCanvas())
      if (PVActiveToolEngine* engine = canvas->activeToolEngine())
        engine->setTool(PVActiveToolEngine::toolForBrushType(type));
  }
  context->setPostsChangeNotifications(posted);
  // A real type has been chosen, so the prompt goes, silently, to keep its removal from
  // re-entering this handler.
  if (const int pick = pickABrushItemIndex(); pick >= 0) {
    const QSignalBlocker quiet(brushTypePopUp_);
    brushTypePopUp_->removeItem(pick);
  }
  postBrushSettingsChanged();
}
