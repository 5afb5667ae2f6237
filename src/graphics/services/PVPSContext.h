#pragma once
// The state of one PostScript export, made by the PostScript writer and
// handed by reference to every graphic it writes, and the element counts
// from which the writer sizes its dictionaries before any text is written.
//
// Each graphic appends its definitions to `fp`, puts one procedure into the
// display array named `currentObjectArray` at slot `currentObjectCounter`
// and advances the counter and the indexes it used; a group makes a new
// array for its members and restores name and counter afterwards.

#include "geometry/PVPSStream.h"
#include "graphics/services/PVOwningView.h"
#include "graphics/services/PVProgress.h"
#include "platform/color/ColorSpace.h"
#include "platform/values/Geometry.h"

#include <cinttypes>
#include <cstdint>
#include <string>

struct PVPSContext {
  platform::Rect psRect;                    // the output area
  PVPSStream* fp = nullptr;                 // the output text, not owned
  std::string fileName;
  PVOwningView* owningView = nullptr;       // the canvas written, not owned
  platform::ColorSpacePtr documentColorSpace;  // renders images that are not bitmaps
  std::int32_t renderingIntent = 0;
  PVProgress* progressPanel = nullptr;      // not owned; none: no steps
  bool selectionOnly = false;               // display lists write only selected graphics
  std::string currentObjectArray = "displayArray";
  std::int64_t currentObjectCounter = 0;    // next slot of currentObjectArray
  std::int64_t objectIndex = 0;             // next "PROC" procedure
  std::int64_t pathIndex = 0;               // next "PATH"
  std::int64_t clipIndex = 0;               // next "CLIP"
  std::int64_t imageIndex = 0;              // next "ImageData"
  std::int64_t shadingIndex = 0;            // next "SHADING"
  std::int64_t formIndex = 0;               // next "FORM"
  std::int64_t arrayIndex = 0;              // next group display array

  // Puts procedure PROC<objectNumber> into the current display array at its
  // next slot, and counts the slot and the object.
  void placeProcedure(std::int64_t objectNumber)
  {
    fp->write("%s %" PRId64 " /PROC%" PRId64 " put\n", currentObjectArray.c_str(), currentObjectCounter, objectNumber);
    ++currentObjectCounter;
    ++objectIndex;
  }

  // One step of the progress panel per graphic written.
  void incrementProgressPanel()
  {
    if (progressPanel)
      progressPanel->incrementProgressPanel();
  }
};

// Every graphic adds its own counts in countElements(); display lists and
// placement managers only pass the record on.
struct ElementCount {
  std::int64_t numPaths = 0;
  std::int64_t numClips = 0;
  std::int64_t numImages = 0;
  std::int64_t numGroups = 0;
  std::int64_t numObjects = 0;
  std::int64_t numObjectBrushes = 0;
  std::int64_t numShadings = 0;
};
