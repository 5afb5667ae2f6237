/*
 * Draws, stores and reads back one layer of a design, leaving the graphics themselves to the
 * display list it derives from. Drawing goes straight through unless opacity or blend mode calls
 * for a group. Both public loaders end in loadDesignLayer(), which replaces unusable stored values
 * with defaults.
 */
#include "model/PVDesignLayer.h"

#include "graphics/kinds/GraphicKeys.h"
#include "graphics/kinds/PVGraphic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// These strings are part of the file format, shared by writing and reading: with one changed,
// existing files would read as if the value were absent.
constexpr char kLockedKey[] = "k122";          // boolean: the layer is locked
constexpr char kVisibleKey[] = "k123";         // boolean: the layer is shown
constexpr char kLayerNameKey[] = "k124";       // string: the layer's name
constexpr char kLayerAlphaKey[] = "k127";      // real: the layer's opacity, 0 to 1
constexpr char kLayerBlendModeKey[] = "k128";  // integer: the layer's blend mode

}  // namespace

PVDesignLayer::PVDesignLayer(std::string name) : layerName_(std::move(name))
{
  // Loaded layers are made through this constructor too, so the index is enabled before their
  // graphics are read.
  enableSpatialIndex();
}

void PVDesignLayer::drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect)
{
  if (!drawsAsGroup()) {
    // The qualified name calls the list's own drawing; an unqualified call would come back here
    // without end.
    PVDisplayList::drawMe(context, options, rect);
    return;
  }
  // The layer composites once over what lies below. Its group is limited to
  // the area being drawn, the clip: graphics picked for `rect` may reach
  // past it and must not be cut there.
  context.saveGraphicsState();
  // Set before the group begins, so that they apply to the finished group: at opacity 0.5, two
  // overlapping opaque graphics do not show through each other.
  context.setAlpha(layerAlpha_);
  context.setBlendMode(layerBlendMode_);
  context.beginTransparencyLayer();
  PVDisplayList::drawMe(context, options, rect);
  context.endTransparencyLayer();
  context.restoreGraphicsState();
}

PVDesignLayer* PVDesignLayer::layerOf(const PVGraphic& graphic)
{
  // The cast gives null for a layer of another kind as well as for no layer. The caller does not
  // own the result.
  return dynamic_cast<PVDesignLayer*>(graphic.layer());
}

std::vector<PVDisplayList::GraphicPtr> PVDesignLayer::allSelectedGraphicsOnLayer() const
{
  std::vector<GraphicPtr> selected;
  // Looks only at the list's own entries, not inside groups. The result shares ownership of the
  // graphics, so it stays usable if the list changes afterwards.
  std::ranges::copy_if(graphicsList_, std::back_inserter(selected),
                       [](const GraphicPtr& g) { return g->isSelected(); });
  return selected;
}

platform::PlistRefDictionary PVDesignLayer::propertyListEntries(platform::PlistWriter& out,
                                                                PVContextInfo& context) const
{
  platform::PlistRefDictionary dict = PVDisplayList::propertyListEntries(out, context);
  dict[kLayerNameKey] = out.write(layerName_);
  dict[kLockedKey] = out.write(locked_);
  dict[kVisibleKey] = out.write(visible_);
  dict[kLayerAlphaKey] = out.write(layerAlpha_);
  dict[kLayerBlendModeKey] = out.write(layerBlendMode_);
  return dict;
}

std::shared_ptr<PVDesignLayer> PVDesignLayer::loadDesignLayerFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  // Wraps the graphics already decoded in the dictionary in a node, so that both loaders can share
  // one reader.
  return loadDesignLayer(dict, platform::PlistNode(dict.value(kGraphicsEntriesKey)), context);
}

std::shared_ptr<PVDesignLayer> PVDesignLayer::loadDesignLayerFromNode(const platform::PlistNode& stored,
                                                                      PVContextInfo& context)
{
  // The graphics entry is named here to keep it out of the decoded dictionary; it is passed on as
  // a node instead.
  return stored.readDictionary({kGraphicsEntriesKey}, [&](const platform::PlistDictionary& dict) {
    return loadDesignLayer(dict, stored.entry(kGraphicsEntriesKey), context);
  });
}

std::shared_ptr<PVDesignLayer> PVDesignLayer::loadDesignLayer(const platform::PlistDictionary& dict,
                                                              const platform::PlistNode& graphics,
                                                              PVContextInfo& context)
{
  const std::string* name = dict.string(kLayerNameKey);
  auto layer = std::make_shared<PVDesignLayer>(name ? *name : std::string());
  layer->readGraphicsFromPropertyListRepresentation(dict, graphics, context);
  layer->locked_ = dict.boolean(kLockedKey).value_or(false);
  // Differs from a newly made layer, which is visible: without a stored flag the layer is hidden.
  layer->visible_ = dict.boolean(kVisibleKey).value_or(false);
  const double alpha = dict.number(kLayerAlphaKey).value_or(1);
  // NaN needs its own test because clamp would let it through. Otherwise 1.7 becomes 1 and -0.2
  // becomes 0.
  layer->layerAlpha_ = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
  const std::int64_t mode = dict.integer(kLayerBlendModeKey).value_or(0);
  const bool fits =
      mode >= std::numeric_limits<std::int32_t>::min() && mode <= std::numeric_limits<std::int32_t>::max();
  // Checked before narrowing, since 4294967297 would otherwise turn into mode 1; out of range
  // gives 0, the mode that needs no group.
  layer->layerBlendMode_ = fits ? static_cast<std::int32_t>(mode) : 0;
  return layer;
}
