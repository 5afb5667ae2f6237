/*
 * Keeps the installed finder in a function-local static, which exists from its first use, and runs
 * it again for each request.
 */
#include "canvas/interfaces/PVDragMagnifier.h"

namespace {

PVDragMagnifier::Finder& installedFinder()
{
  static PVDragMagnifier::Finder finder;
  return finder;
}

}  // namespace

void PVDragMagnifier::installFinder(Finder finder)
{
  installedFinder() = std::move(finder);
}

PVDragMagnifier* PVDragMagnifier::magnifierToGrab()
{
  const Finder& finder = installedFinder();
  return finder ? finder() : nullptr;
}
