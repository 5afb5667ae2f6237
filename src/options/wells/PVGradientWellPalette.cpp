/*
 * Keeps one pointer to the palette for the whole process, null until install() sets it; install()
 * replaces it without deleting the previous palette.
 */
#include "options/wells/PVGradientWellPalette.h"

namespace {

PVGradientWellPalette* installedGradientWellPalette = nullptr;

}  // namespace

PVGradientWellPalette::~PVGradientWellPalette() = default;

void PVGradientWellPalette::install(PVGradientWellPalette* palette)
{
  installedGradientWellPalette = palette;
}

PVGradientWellPalette* PVGradientWellPalette::installed()
{
  return installedGradientWellPalette;
}
