/*
 * Keeps one process-wide maker function and calls it for every reader asked for, answering null
 * while none is installed.
 */
#include "commands/PVPDFObjectsReader.h"

namespace {

PVPDFObjectsReader::Maker& installedMaker()
{
  // Constructed on first use, so installing works even during static initialisation.
  static PVPDFObjectsReader::Maker maker;
  return maker;
}

}  // namespace

void PVPDFObjectsReader::install(Maker maker)
{
  installedMaker() = std::move(maker);
}

bool PVPDFObjectsReader::isInstalled()
{
  return static_cast<bool>(installedMaker());
}

std::unique_ptr<PVPDFObjectsReader> PVPDFObjectsReader::readerForDocument(const PVGraphicsDocument* document)
{
  return installedMaker() ? installedMaker()(document) : nullptr;
}
