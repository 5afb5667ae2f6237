#pragma once
// The content of one document: the ordered layers of graphics (index 0 at
// the bottom), the layer that receives new graphics (the creation layer),
// the repeat settings, the design's own colour table and the background
// colour, which is one colour of that table and counted as one of its uses.
//
// The layers palette edits layers through the indexed setters, which tell
// the rest of the program what it must hear (notifications below, object:
// the design, no user information). An index that names no layer changes
// nothing.

#include "model/PVDocumentColorInfo.h"
#include "model/PVDesignLayer.h"
#include "model/PVSimpleRepeat.h"

#include "graphics/services/PVContextInfo.h"

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/values/Geometry.h"
#include "platform/plist/PlistNode.h"
#include "platform/plist/PlistValue.h"
#include "platform/plist/PlistWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PVColor;
class PVColorwayManager;
class PVGraphic;

// Before the creation layer is hidden or locked through the indexed
// setters, and before an unwriteable layer becomes the creation layer: the
// in-place text editor and the pen tool end their edit on it.
inline constexpr char PVCreationLayerWillBecomeUnwriteable[] = "PVCreationLayerWillBecomeUnwriteable";
// After setLayerAtIndexLayerName().
inline constexpr char PVLayerNameChanged[] = "PVLayerNameChanged";
// After setBackgroundColor().
inline constexpr char PVBackgroundColorChanged[] = "PVBackgroundColorChanged";

class PVDesign {
public:
  using LayerPtr = std::shared_ptr<PVDesignLayer>;
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  // No layers, no repeat settings, an empty colour table, no background.
  PVDesign();
  // A new document's design: one layer "Layer 1", which is the creation
  // layer, and one set of repeat settings.
  explicit PVDesign(PVDocumentColorInfo* document);
  // The background colour goes with the table, without counting its use down.
  ~PVDesign();
  PVDesign(const PVDesign&) = delete;
  PVDesign& operator=(const PVDesign&) = delete;

  PVDocumentColorInfo* owningDocument() const { return owningDocument_; }

  // --- Layers ------------------------------------------------------------------
  const std::vector<LayerPtr>& graphicsLayers() const { return graphicsLayers_; }
  std::int64_t numGraphicsLayers() const { return static_cast<std::int64_t>(graphicsLayers_.size()); }
  // None for an index that names no layer.
  LayerPtr graphicsLayer(std::int64_t index) const;
  // A new layer on top, named from the layer counter; the creation layer
  // stays.
  void addLayer();
  void removeLayer(const PVDesignLayer& layer);
  // Clamped to the layers.
  void insertLayer(LayerPtr layer, std::int64_t index);
  void removeLayerAtIndex(std::int64_t index);
  std::int64_t indexOfLayer(const PVDesignLayer& layer) const;

  const LayerPtr& creationLayer() const { return creationLayer_; }
  void setCreationLayer(LayerPtr layer);
  // No layer above the creation layer is visible.
  bool creationLayerIsTopVisibleLayer() const;

  void setLayerAtIndexLocked(std::int64_t index, bool locked);
  void setLayerAtIndexVisible(std::int64_t index, bool visible);
  void setLayerAtIndexLayerName(std::int64_t index, std::string name);
  void setLayerAtIndexLayerAlpha(std::int64_t index, double alpha);
  void setLayerAtIndexLayerBlendMode(std::int64_t index, std::int32_t mode);
  void postCreationLayerWillBecomeUnwriteableNotification() const;

  std::int64_t newLayerCounter() const { return newLayerCounter_; }
  // The undo of adding a layer.
  void decrementNewLayerCounter() { --newLayerCounter_; }

  // --- Repeat settings ---------------------------------------------------------
  const std::vector<std::shared_ptr<PVSimpleRepeat>>& repeats() const { return repeats_; }
  // None for an index outside the settings.
  std::shared_ptr<PVSimpleRepeat> repeat(std::int64_t index) const;

  // --- Colours -----------------------------------------------------------------
  const std::shared_ptr<PVColorwayManager>& colorwayManager() const { return colorwayManager_; }
  const std::shared_ptr<PVColor>& backgroundColor() const { return backgroundColor_; }
  // Converts the colour into the document's colour space, takes the table's
  // colour for it (adding one when none equals it) and counts on it.
  void setBackgroundColor(const platform::Color& color);
  // Gives the table and every gradient fill of every layer `space`.
  void assignColorSpaceToColors(const platform::ColorSpacePtr& space);

  // --- Contents ----------------------------------------------------------------
  // Every layer's, hidden ones included.
  std::int64_t primitiveCount() const;
  // Unions over the visible layers only.
  platform::Rect bbox() const;
  platform::Rect totalBbox() const;
  std::vector<GraphicPtr> flatListOfFullColorBitmapGraphics() const;
  std::vector<GraphicPtr> flatListOfGraphicsWithGradientFills() const;
  // The first text graphic under the point, visible layers from the top.
  GraphicPtr doTextPickAtPoint(platform::Point point) const;

  // --- Property list -----------------------------------------------------------
  // Creation layer index, layer count, repeat count, colour table, the
  // background's index in it, layers, repeat settings and layer counter.
  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const;
  // The same entries handed to `out`, the layers' graphics one at a time.
  platform::PlistRefDictionary propertyListEntries(platform::PlistWriter& out, PVContextInfo& context) const;
  // A design read from the document file's top-level dictionary. Stored
  // structure is checked: a value of the wrong kind reads as absent, entries
  // that cannot be read are skipped and reported in the context, a creation
  // layer index that names no layer makes the top layer the creation layer,
  // a design without layers gets one empty "Layer 1", and a background index
  // that names no table colour gives the "Background Color" preference.
  static std::unique_ptr<PVDesign> loadDesignFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                            PVContextInfo& context,
                                                                            PVDocumentColorInfo* document = nullptr);
  // The stored layers. A reader of a file read in place leaves them out of
  // the dictionary it decodes and hands their node to the reader below,
  // which decodes one graphic at a time.
  static constexpr char kLayersKey[] = "k008";  // array: the layers' dictionaries, bottom first
  // The same with the layers given apart from `dict` (which then need not
  // hold them).
  static std::unique_ptr<PVDesign> loadDesignFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                            const platform::PlistNode& layers,
                                                                            PVContextInfo& context,
                                                                            PVDocumentColorInfo* document = nullptr);
  // Whether a stored top-level dictionary holds a design's layers, in
  // either generation's layout. Every document file holds them, even of an
  // empty design: a property list without any is another program's file,
  // or a piece of a document, and reading it would give an empty design.
  static bool holdsStoredLayers(const platform::PlistNode& dict);

private:
  std::string nextLayerName();
  void post(const char* name) const;
  // The table's colour for `color` converted into `space` (when given).
  std::shared_ptr<PVColor> tableColorFor(const platform::Color& color, const platform::ColorSpacePtr& space);
  void holdBackgroundColor(std::shared_ptr<PVColor> color);
  void readLayers(const platform::PlistDictionary& dict, const platform::PlistNode& layers, PVContextInfo& context);
  void readOlderGenerationLayers(const platform::PlistDictionary& dict, const platform::PlistNode& layers,
                                 PVContextInfo& context);
  void readRepeats(const platform::PlistDictionary& dict, PVContextInfo& context);
  void readBackgroundColor(const platform::PlistDictionary& dict, PVContextInfo& context);
  std::vector<GraphicPtr> flatListOfAllLayers() const;
  // The graphics of every layer's flat list that `filter` passes.
  std::vector<GraphicPtr> flatListPassing(GraphicPtr (PVGraphicEnumerator::*filter)()) const;
  platform::Rect unionOverVisibleLayers(platform::Rect (PVDisplayList::*box)() const) const;

  // Declared first so that it goes last: graphics stop counting on its
  // colours while it still holds them.
  std::shared_ptr<PVColorwayManager> colorwayManager_;
  std::shared_ptr<PVColor> backgroundColor_;
  std::vector<LayerPtr> graphicsLayers_;
  std::vector<std::shared_ptr<PVSimpleRepeat>> repeats_;
  LayerPtr creationLayer_;
  PVDocumentColorInfo* owningDocument_ = nullptr;
  std::int64_t newLayerCounter_ = 1;
};
