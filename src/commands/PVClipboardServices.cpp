/*
 * Keeps the installed services in one function-local static pointer, so installed() returns null
 * until install() sets one.
 */
#include "commands/PVClipboardServices.h"

namespace {

PVClipboardServices*& installedServices()
{
  static PVClipboardServices* services = nullptr;
  return services;
}

}  // namespace

void PVClipboardServices::install(PVClipboardServices* services)
{
  installedServices() = services;
}

PVClipboardServices* PVClipboardServices::installed()
{
  return installedServices();
}
