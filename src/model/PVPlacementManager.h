#pragma once
// Lays the design of a canvas out for drawing, for picking and for
// PostScript output. The canvas holds one: a simple placement manager
// normally, which draws the visible layers once, and a repeat placement
// manager in repeat mode. The base draws and writes nothing; it only passes
// the element count on to the visible layers.

#include "graphics/display/PVDrawOptions.h"
#include "graphics/services/PVPSContext.h"

#include "platform/color/RenderingIntent.h"
#include "platform/values/Geometry.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/plist/PlistValue.h"

#include <vector>

class PVDesign;
class PVGraphic;
class PVPSStream;
class PVSelectionList;

// What a placement manager needs of its canvas.
class PVPlacementView {
public:
  virtual ~PVPlacementView() = default;
  // The design shown; none draws nothing.
  virtual PVDesign* currentDesign() const = 0;
  virtual PVSelectionList* selectionList() const = 0;
};

// What writing the pages needs of the PostScript writer.
class PVPSPageWriter {
public:
  virtual ~PVPSPageWriter() = default;
  // The open output.
  virtual PVPSStream& filePointer() = 0;
  // The export options: "IncludeBackground", "OriginX", "OriginY", "Width",
  // "Height", "Overlap", "TilePrint", "TileWidth", "TileHeight".
  virtual const platform::PlistDictionary& arguments() const = 0;
  // Writes the form "designForm" holding the whole design; answers its box.
  virtual platform::Rect designToPS() = 0;
  // The colour space the file selects as "Cs0" and the intent colours are
  // converted into it with; none writes colours as they are.
  virtual platform::ColorSpacePtr documentColorSpace() const { return nullptr; }
  virtual platform::RenderingIntent renderingIntent() const { return platform::RenderingIntent::Default; }
};

class PVPlacementManager {
public:
  // The view is not owned; it owns the manager.
  explicit PVPlacementManager(PVPlacementView* view) : owningView_(view) {}
  virtual ~PVPlacementManager() = default;
  PVPlacementManager(const PVPlacementManager&) = delete;
  PVPlacementManager& operator=(const PVPlacementManager&) = delete;

  PVPlacementView* owningView() const { return owningView_; }

  virtual void drawMe(platform::GraphicsContext&, const PVDrawOptions&, const platform::Rect&) {}
  virtual void objectIDDrawMe(platform::GraphicsContext&, const PVDrawOptions&, const platform::Rect&) {}
  // The graphics objectIDDrawMe() draws for the rectangle, the frontmost
  // first, each to be drawn alone; false where the placement cannot list
  // them (a pick then draws the whole pass).
  virtual bool objectIDCandidatesFrontFirst(const platform::Rect&, std::vector<PVGraphic*>&) { return false; }
  // The visible layers of the canvas's design, bottom first, add their counts.
  void countElements(ElementCount& count) const;
  virtual void psDrawMe(PVPSPageWriter&) {}

protected:
  PVPlacementView* owningView_;
};
