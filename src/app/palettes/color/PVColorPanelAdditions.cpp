/*
 * Hands the palette calls on to the one shared colour panel and holds no state itself, so whether
 * it exists or shows is the panel's answer.
 */
#include "app/palettes/color/PVColorPanelAdditions.h"

#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/windows/Window.h"

PVColorPanelAdditions& PVColorPanelAdditions::sharedPalette()
{
  static PVColorPanelAdditions palette;
  platform::gui::ColorPanel::shared();
  return palette;
}

bool PVColorPanelAdditions::exists()
{
  return platform::gui::ColorPanel::exists();
}

void PVColorPanelAdditions::orderFront()
{
  platform::gui::ColorPanel::shared().orderFront();
}

void PVColorPanelAdditions::orderOut()
{
  platform::gui::ColorPanel::shared().orderOut();
}

bool PVColorPanelAdditions::isVisible() const
{
  // Asks exists() first, because shared() would make the panel just to report it hidden.
  return platform::gui::ColorPanel::exists() && platform::gui::ColorPanel::shared().isVisible();
}

platform::gui::Window* PVColorPanelAdditions::paletteWindow() const
{
  return platform::gui::ColorPanel::exists() ? &platform::gui::ColorPanel::shared().window() : nullptr;
}
