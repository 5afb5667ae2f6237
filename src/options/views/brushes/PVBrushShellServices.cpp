/*
 * Keeps the application-wide brush box and sample palette pointers; both start as null, and
 * installing another replaces the pointer without deleting anything.
 */
#include "options/views/brushes/PVBrushShellServices.h"

namespace {

PVBrushBox* installedBrushBox = nullptr;
PVBrushSample* installedBrushSample = nullptr;

}  // namespace

PVBrushBox* PVBrushBox::installed()
{
  return installedBrushBox;
}

void PVBrushBox::install(PVBrushBox* box)
{
  installedBrushBox = box;
}

PVBrushSample* PVBrushSample::installed()
{
  return installedBrushSample;
}

void PVBrushSample::install(PVBrushSample* sample)
{
  installedBrushSample = sample;
}
