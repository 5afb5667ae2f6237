/*
 * Fills a pop-up with the blend modes and ties its selection to the tool context.
 * awakeFromInterface gives each item a tag equal to its mode code; validate selects by that tag
 * and the handler writes the chosen tag back, so the order of the names and the codes must stay
 * matched. An attribute record, when set, can disable the pop-up, and a choice made while the
 * brush flag is on also posts a notification.
 */
#include "options/views/effects/PVBlendModeControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "model/PVToolContext.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"

#include <array>

using platform::gui::Control;

PVBlendModeControlsView::PVBlendModeControlsView() : PVToolControlsView("PVBlendModeControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVBlendModeControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"blendModePopUp", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVBlendModeControlsView&>(self).blendModePopUp_ =
                                         qobject_cast<QComboBox*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVBlendModeControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleBlendModePopUp:", ActionTable::member(&PVBlendModeControlsView::handleBlendModePopUp)}});
  return table;
}

void PVBlendModeControlsView::awakeFromInterface()
{
  // In blend-mode code order: an item's position is its tag.
  static constexpr std::array<const char*, 16> kNames{
      "Normal",     "Multiply",  "Screen",     "Overlay",    "Darken", "Lighten",    "ColorDodge", "ColorBurn",
      "SoftLight", "HardLight", "Difference", "Exclusion", "Hue",    "Saturation", "Color",      "Luminosity"};
  auto* popUp = dynamic_cast<platform::gui::ComboBoxControl*>(Control::attach(blendModePopUp_.data()));
  if (!popUp)
    return;
  // Clearing first keeps a second call from doubling the items.
  popUp->removeAllItems();
  for (std::size_t mode = 0; mode < kNames.size(); ++mode)
    popUp->addItem(platform::localized(kNames[mode]), static_cast<int>(mode));
  // A starting selection of Normal, which validate replaces once there is a context.
  popUp->selectItemWithTag(0);
}

void PVBlendModeControlsView::validate()
{
  PVToolContext* context = toolContext();
  // No record means no restriction. The pointer is borrowed and read at each validation, so the
  // record must stay alive until another one or null is set.
  const bool blocked = attributeRecord_ && !attributeRecord_->allowsBlendMode;
  if (!blendModePopUp_)
    return;
  blendModePopUp_->setEnabled(context && !blocked);
  // While blocked or without a context, the pop-up keeps its last selection.
  if (context && !blocked)
    if (Control* popUp = Control::attach(blendModePopUp_.data()))
      popUp->selectItemWithTag(context->blendMode());
}

void PVBlendModeControlsView::handleBlendModePopUp(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  const auto* popUp = dynamic_cast<const Control*>(sender);
  // The tags run from 0 to 15, so a negative one is no mode and leaves the context unchanged.
  if (!context || !popUp || popUp->selectedTag() < 0)
    return;
  context->setBlendMode(popUp->selectedTag());
  // Posted after the context has taken the new mode, so that an observer reading it back does not
  // find the old one.
  if (usedForBrushes_)
    platform::NotificationCenter::defaultCenter().post(PVBrushUISettingsChanged,
                                                       static_cast<const PVActiveCanvas*>(owningCanvas()));
}
