/*
 * Builds the tool control palette on the first sharedPalette() call and hands back that same
 * object afterwards, while exists() answers without creating it.
 */
#include "app/palettes/PVToolControlPalette.h"

namespace {

PVToolControlPalette* sharedToolControlPalette = nullptr;

}  // namespace

PVToolControlPalette& PVToolControlPalette::sharedPalette()
{
  if (!sharedToolControlPalette)
    sharedToolControlPalette = new PVToolControlPalette;  // lives as long as the process
  return *sharedToolControlPalette;
}

bool PVToolControlPalette::exists()
{
  return sharedToolControlPalette != nullptr;
}

PVToolControlPalette::PVToolControlPalette()
{
  loadPalette("PVToolControlPalette");
  // The frame name is set only if loading produced a panel.
  if (palettePanel())
    palettePanel()->setFrameAutosaveName("PVToolControlPalette");
}
