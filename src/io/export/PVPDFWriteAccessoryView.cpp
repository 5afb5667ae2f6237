/*
 * Loads the option view's interface and merges the record's writer arguments into a dictionary
 * that the view keeps between calls.
 */
#include "io/export/PVPDFWriteAccessoryView.h"

#include "io/export/ExportAreaFunctions.h"

PVPDFWriteAccessoryView::PVPDFWriteAccessoryView()
{
  loadView("PVPDFWriteAccessoryView");
}

PVPDFWriteAccessoryView::~PVPDFWriteAccessoryView() = default;

platform::PlistDictionary& PVPDFWriteAccessoryView::getPDFWriterArgs()
{
  if (exportContext())
    addExportWriterArguments(*exportContext(), writerArgs_);
  return writerArgs_;
}
