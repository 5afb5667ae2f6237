#pragma once
// What a graphic needs of whatever holds it: a group or a layer's display
// list. A graphic keeps a plain pointer to its owner (the owner holds the
// graphic, not the other way round); an owner that lets a graphic go clears
// that pointer.

#include "graphics/kinds/PVGraphicLayer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class PVGraphic;

class PVGraphicOwner {
public:
  // Answered by positionOfGraphic() for a graphic the owner does not hold.
  static constexpr std::int64_t kNotFound = -1;
  // Where `graphic` stands in `graphics`; kNotFound when it is not there.
  static std::int64_t positionIn(const std::vector<std::shared_ptr<PVGraphic>>& graphics, const PVGraphic& graphic)
  {
    const auto found =
        std::find_if(graphics.begin(), graphics.end(), [&graphic](const auto& held) { return held.get() == &graphic; });
    return found == graphics.end() ? kNotFound : static_cast<std::int64_t>(found - graphics.begin());
  }

  virtual ~PVGraphicOwner() = default;

  virtual std::int64_t positionOfGraphic(const PVGraphic& graphic) const = 0;
  // Takes the graphic out and sets its owner to none.
  virtual void removeGraphic(PVGraphic& graphic) = 0;
  // Puts the graphic in at `position` and becomes its owner.
  virtual void insertGraphic(std::shared_ptr<PVGraphic> graphic, std::int64_t position) = 0;
  // Takes several graphics out at once, keeping the order of the rest, and
  // answers where each stood before any left (kNotFound for one it does
  // not hold), in the order given. Long lists override it to take them out
  // in one pass rather than a search and a shift each.
  virtual std::vector<std::int64_t> removeGraphics(const std::vector<PVGraphic*>& graphics);
  // Puts graphics back where removeGraphics() answered they stood.
  virtual void insertGraphicsAtPositions(std::vector<std::pair<std::int64_t, std::shared_ptr<PVGraphic>>> placed);
  // The owner's cached box no longer covers its graphics; owners pass it up.
  virtual void setBboxDirty() = 0;
  // `graphic`'s boxes changed (geometry, line width, shadow, members).
  // Graphics report every such change here themselves, so that an owner
  // that keeps anything by its graphics' boxes can follow; plain owners
  // only let their cached box go.
  virtual void graphicBoundsChanged(const PVGraphic& /*graphic*/) { setBboxDirty(); }

  // The owner as a graphic (a group), or none (a display list).
  virtual PVGraphic* ownerAsGraphic() { return nullptr; }
  // The layer a layer's display list is, or none.
  virtual PVGraphicLayer* graphicLayer() { return nullptr; }
};
