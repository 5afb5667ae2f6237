#pragma once
// One layer of a design: a display list with a name, a visible and a locked
// flag, an opacity and a blend mode. The layer is composited as a whole
// with its opacity and blend mode, so its graphics mix among themselves
// normally. Only a writeable layer (visible and not locked) takes new
// graphics or edits.
//
// The setters post nothing: the design's indexed setters tell the rest of
// the program about the changes that matter.

#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVGraphicLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PVDesignLayer : public PVDisplayList, public PVGraphicLayer {
public:
  explicit PVDesignLayer(std::string name);

  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;

  bool visible() const { return visible_; }
  void setVisible(bool on) { visible_ = on; }
  bool locked() const { return locked_; }
  void setLocked(bool on) { locked_ = on; }
  double layerAlpha() const { return layerAlpha_; }
  void setLayerAlpha(double alpha) { layerAlpha_ = alpha; }
  std::int32_t layerBlendMode() const { return layerBlendMode_; }
  void setLayerBlendMode(std::int32_t mode) { layerBlendMode_ = mode; }
  bool writeable() const { return visible_ && !locked_; }
  // Composited over what lies below as one group (translucent or with a
  // blend mode), rather than drawn straight onto it.
  bool drawsAsGroup() const { return !(layerAlpha_ >= 1 && layerBlendMode_ == 0); }
  const std::string& layerName() const { return layerName_; }
  void setLayerName(std::string name) { layerName_ = std::move(name); }

  // The selected top-level graphics, bottom first.
  std::vector<GraphicPtr> allSelectedGraphicsOnLayer() const;

  // PVGraphicOwner: graphics find their layer and its lock through the list.
  PVGraphicLayer* graphicLayer() override { return this; }
  bool layerIsLocked() const override { return locked_; }
  // The design layer `graphic` lies in, through its owning groups; none
  // when it lies in no design layer.
  static PVDesignLayer* layerOf(const PVGraphic& graphic);

  // The list's keys and the layer's name, locked, visible, opacity and
  // blend mode.
  platform::PlistRefDictionary propertyListEntries(platform::PlistWriter& out, PVContextInfo& context) const override;
  // A stored value of the wrong kind reads as absent: no name, unlocked,
  // hidden, opaque, normal. An opacity outside 0 to 1 is brought into it.
  static std::shared_ptr<PVDesignLayer> loadDesignLayerFromPropertyListRepresentation(
      const platform::PlistDictionary& dict, PVContextInfo& context);
  // The same from a stored layer read through its node: a layer of a file
  // read in place decodes one graphic at a time, never its whole array.
  static std::shared_ptr<PVDesignLayer> loadDesignLayerFromNode(const platform::PlistNode& stored,
                                                                PVContextInfo& context);

private:
  static std::shared_ptr<PVDesignLayer> loadDesignLayer(const platform::PlistDictionary& dict,
                                                        const platform::PlistNode& graphics, PVContextInfo& context);

  bool visible_ = true;
  bool locked_ = false;
  std::string layerName_;
  double layerAlpha_ = 1;
  std::int32_t layerBlendMode_ = 0;
};
