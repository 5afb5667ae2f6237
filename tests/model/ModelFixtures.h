#pragma once
// Stand-ins for what the design model needs of the document, the canvas and
// the PostScript writer, and a counter of the model's notifications.

#include "model/PVDesign.h"
#include "model/PVPlacementManager.h"
#include "model/PVSelectionList.h"

#include "geometry/PVPSStream.h"

#include "platform/runtime/NotificationCenter.h"

#include <functional>
#include <string>

// A document whose colour space the test sets; none keeps colours as given.
class FakeDesignDocument : public PVDocumentColorInfo {
public:
  platform::ColorSpacePtr documentColorSpace() const override { return space; }
  std::int64_t documentColorModel() const override
  {
    return space && space->model() == platform::ColorSpaceModel::CMYK ? kCMYK : kRGB;
  }
  platform::ColorSpacePtr space;
};

class FakePlacementView : public PVPlacementView {
public:
  PVDesign* currentDesign() const override { return design; }
  PVSelectionList* selectionList() const override { return selection; }
  PVDesign* design = nullptr;
  PVSelectionList* selection = nullptr;
};

// Writes a marker where the real writer writes the design's form.
class FakePSWriter : public PVPSPageWriter {
public:
  PVPSStream& filePointer() override { return out; }
  const platform::PlistDictionary& arguments() const override { return options; }
  platform::Rect designToPS() override
  {
    out.writeText("<designForm>\n");
    return {};
  }
  PVPSStream out;
  platform::PlistDictionary options;
};

// Counts a notification from one sender; `onPost` runs as it arrives.
class NotificationCounter {
public:
  NotificationCounter(const char* name, const void* sender, std::function<void()> onPost = {})
      : token_(platform::NotificationCenter::defaultCenter().addObserver(
            name, sender, [this, onPost](const platform::Notification&) {
              ++count;
              if (onPost)
                onPost();
            }))
  {
  }
  int count = 0;

private:
  platform::ObserverToken token_;
};
