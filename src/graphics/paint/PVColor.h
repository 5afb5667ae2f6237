#pragma once
// One colour of a design's colour table: a plain colour per colorway, of
// which the one of the colorway it was last switched to is active. Graphics,
// gradient stops, shadows and the background hold table colours, so that
// switching the colorway or editing a table colour recolours every user.
//
// Users count themselves on the colour (incrementRef/decrementRef). That
// count is separate from memory ownership (std::shared_ptr, which undo
// entries and the clipboard share too): a colour whose count falls to zero
// leaves its table and remembers where it was; used again, it goes back to
// that position. Copying a table colour means sharing the same object.

#include "graphics/services/PVUndoRecorder.h"

#include "platform/color/Color.h"
#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PVColorwayManager;

class PVColor : public std::enable_shared_from_this<PVColor> {
public:
  // A colour with `color` in every colorway of `owner` (one colorway without
  // an owner), no users, in no table yet: the table adds it.
  static std::shared_ptr<PVColor> create(const platform::Color& color, PVColorwayManager* owner);

  // A colour read from its property list (one colour archive per
  // colorway), with exactly `numColorways` colorways: a short list is
  // padded with its last colour, an entry that is no colour archive takes
  // the colour of the colorway before it (or of the first good one), and
  // extra entries are ignored. Nothing when no entry is a colour.
  // How many colorways the colour stored in `dict` holds entries for.
  static std::size_t storedColorwayCount(const platform::PlistDictionary& dict);
  static std::shared_ptr<PVColor> fromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                 PVColorwayManager* owner,
                                                                 std::int64_t numColorways);
  platform::PlistDictionary propertyListRepresentation() const;

  PVColor(const PVColor&) = delete;
  PVColor& operator=(const PVColor&) = delete;

  // --- Colours -------------------------------------------------------------
  // The colour of the active colorway.
  const platform::Color& nsColor() const { return colorwayColors_[static_cast<std::size_t>(activeColorway_)]; }
  // The override colour while it is in use, else the active colour.
  const platform::Color& nsColorConsideringOveride() const;
  // The active colour for an index outside the colorways.
  const platform::Color& nsColorForColorway(std::int64_t colorway) const;
  double alphaComponent() const { return nsColor().alphaComponent(); }
  const std::vector<platform::Color>& colorwayColors() const { return colorwayColors_; }
  std::int64_t numberOfColorways() const { return static_cast<std::int64_t>(colorwayColors_.size()); }
  std::int64_t activeColorway() const { return activeColorway_; }

  // Replaces the colour of `colorway` (the one the active canvas shows) and
  // makes that colorway active. Ignored for an index outside the colorways.
  void changeNSColor(const platform::Color& color, std::int64_t colorway);
  // Ignored for an index outside the colorways.
  void setColorway(std::int64_t colorway);

  void addNewColorway();
  // The last colorway is kept: a colour always has one.
  void removeLastColorway();

  void setOverrideColor(std::optional<platform::Color> color) { overrideColor_ = std::move(color); }
  void setUsesOverrideColor(bool uses) { usesOverrideColor_ = uses; }

  // --- Users ---------------------------------------------------------------
  void incrementRef();
  void decrementRef();
  std::int64_t numRefs() const { return refs_; }
  bool isDead() const { return dead_; }
  // Where the table held the colour when it last took it out.
  void setPosition(std::int64_t position) { position_ = position; }
  std::int64_t position() const { return position_; }

  PVColorwayManager* owner() const { return owner_; }
  void setOwner(PVColorwayManager* owner) { owner_ = owner; }
  // The colour's index in its table; PVColorwayManager::kNotFound outside one.
  std::int64_t indexForPVColor() const;

  // --- Colour spaces -------------------------------------------------------
  // Keeps the component values in `space`; a colorway colour of another
  // colour model stays as it is.
  void assignColorSpace(const platform::ColorSpacePtr& space);
  // Converts every colorway colour into `space` at `intent` as one undoable
  // change; a colour the engine cannot convert stays as it is.
  void matchToColorSpace(const platform::ColorSpacePtr& space, PVUndoRecorder& undoer,
                         platform::RenderingIntent intent = platform::RenderingIntent::Default);
  // Replaces the colorway colours, keeping the active colorway's index
  // (clamped to the new list). An empty list is ignored.
  void setColorwayColors(std::vector<platform::Color> colors);

private:
  // Tells the table, which finds its colours by their active colour.
  void activeColorChanged() const;

  explicit PVColor(std::vector<platform::Color> colors, PVColorwayManager* owner)
      : colorwayColors_(std::move(colors)), owner_(owner) {}

  std::optional<platform::Color> overrideColor_;
  std::int64_t activeColorway_ = 0;
  std::int64_t refs_ = 0;
  bool dead_ = false;
  bool usesOverrideColor_ = false;
  std::vector<platform::Color> colorwayColors_;  // never empty
  std::int64_t position_ = 0;
  PVColorwayManager* owner_ = nullptr;  // cleared by the table when it goes
};
