/*
 * Holds one program-wide maker pointer, null until install() and replaced by each later call.
 */
#include "canvas/interfaces/PVCanvasCommandMaker.h"

namespace {

PVCanvasCommandMaker* installedMaker = nullptr;

}  // namespace

void PVCanvasCommandMaker::install(PVCanvasCommandMaker* maker)
{
  installedMaker = maker;
}

PVCanvasCommandMaker* PVCanvasCommandMaker::installed()
{
  return installedMaker;
}
