/*
 * Holds the process-wide generator pointer; install overwrites it without deleting the previous
 * generator, and the getter returns it.
 */
#include "graphics/brushes/PVStrokeImageGenerator.h"

namespace {

PVStrokeImageGenerator* installedGenerator = nullptr;

}  // namespace

PVStrokeImageGenerator* PVStrokeImageGenerator::sharedStrokeImageGenerator()
{
  return installedGenerator;
}

void PVStrokeImageGenerator::install(PVStrokeImageGenerator* generator)
{
  installedGenerator = generator;
}
