#pragma once
// The PostScript export's options, and the writer arguments they make.

#include "io/export/PVVectorWriteAccessoryView.h"

#include "platform/plist/PlistValue.h"

class PVPSWriteAccessoryView : public PVVectorWriteAccessoryView {
public:
  PVPSWriteAccessoryView();
  ~PVPSWriteAccessoryView() override;

  // The writer arguments of the record, added into the view's own
  // dictionary, which the caller may add to.
  platform::PlistDictionary& getPSWriterArgs();

private:
  platform::PlistDictionary writerArgs_;
};
