#pragma once
// The PDF export's options, and the writer arguments they make.

#include "io/export/PVVectorWriteAccessoryView.h"

#include "platform/plist/PlistValue.h"

class PVPDFWriteAccessoryView : public PVVectorWriteAccessoryView {
public:
  PVPDFWriteAccessoryView();
  ~PVPDFWriteAccessoryView() override;

  // The writer arguments of the record, added into the view's own
  // dictionary, which the caller may add to.
  platform::PlistDictionary& getPDFWriterArgs();

private:
  platform::PlistDictionary writerArgs_;
};
