/*
 * Loads the option view's interface and merges the record's writer arguments into a dictionary
 * that the view keeps between calls.
 */
#include "io/export/PVPSWriteAccessoryView.h"

#include "io/export/ExportAreaFunctions.h"

PVPSWriteAccessoryView::PVPSWriteAccessoryView()
{
  loadView("PVPSWriteAccessoryView");
}

PVPSWriteAccessoryView::~PVPSWriteAccessoryView() = default;

platform::PlistDictionary& PVPSWriteAccessoryView::getPSWriterArgs()
{
  if (exportContext())
    addExportWriterArguments(*exportContext(), writerArgs_);
  return writerArgs_;
}
