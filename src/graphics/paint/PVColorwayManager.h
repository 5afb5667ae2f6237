#pragma once
// The colour table of one design: the ordered colorway colours (an index is
// the number by which graphics refer to a colour in the document file), the
// number of colorways with their names, the colorway every colour is
// switched to, and the swatch images of the colorway menu.
//
// Changes are announced through the default notification centre with the
// table as object and no user information.

#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorTableIndex.h"
#include "graphics/services/PVUndoRecorder.h"

#include "platform/color/Color.h"
#include "platform/images/Image.h"
#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// After a colour was appended to, taken out of or put back into the table.
inline constexpr char PVGraphicColorwayResized[] = "PVGraphicColorwayResized";
// After the current colorway really changed.
inline constexpr char PVCurrentColorwayChanged[] = "PVCurrentColorwayChanged";
// Posted by the colour-chips palette with the edited PVColor as object after
// it changed a table colour, and on undo and redo of that edit.
inline constexpr char PVColorwayColorChanged[] = "PVColorwayColorChanged";

class PVColorwayManager {
public:
  static constexpr std::int64_t kNotFound = PVColorTableIndex::kNotFound;
  // Bound on a table read from a file, (colours + 1) × colorways: padding
  // short colour lists must not turn a small file into a huge table.
  static constexpr std::int64_t kMaxStoredColors = std::int64_t{1} << 20;
  // Colorways a table read from a file may claim beyond those it stores
  // (names, colour entries), which are made up when it is read. A few
  // kilobytes claiming a hundred thousand would fill out every colour to
  // each of them.
  static constexpr std::int64_t kMaxUnstoredColorways = 16;
  // Side of one colour's square in the menu images, in points.
  static constexpr int kMenuSwatchSide = 30;

  PVColorwayManager();
  // Colours still held elsewhere (undo history, clipboard) lose their owner.
  ~PVColorwayManager();
  PVColorwayManager(const PVColorwayManager&) = delete;
  PVColorwayManager& operator=(const PVColorwayManager&) = delete;

  // --- Finding and adding colours ------------------------------------------
  // The table colour for `color`: the first whose active colour equals it
  // (same space, same components), else a new colour appended at the end
  // (posting PVGraphicColorwayResized). The caller counts itself on it.
  std::shared_ptr<PVColor> pvColorForNSColor(const platform::Color& color);
  // The first table colour whose colour in `colorway` equals `color` and
  // whose active colour is in the same space; never creates one.
  std::shared_ptr<PVColor> pvColorForNSColor(const platform::Color& color, std::int64_t colorway) const;

  // Takes the colour out, recording its index with setPosition().
  void removePVColor(PVColor& color);
  // Puts the colour back at `position`, or at the end when the table has
  // grown shorter; it takes the table's colorways and current colorway.
  void insertPVColor(std::shared_ptr<PVColor> color, std::int64_t position);

  // A table colour tells its table after its active colour changed, so
  // that looking colours up by value finds it under the new one.
  void activeColorChanged(const PVColor& color) { colors_.refile(color); }

  std::int64_t numColorsInColorway() const { return colors_.size(); }
  // The colours in table order; the list is good until the table changes.
  const std::vector<std::shared_ptr<PVColor>>& getPVColorEnumerator() const { return colors_.inOrder(); }
  // Changes with every change to the table but a colour appended at its
  // end (see PVColorTableIndex::rearrangementCount).
  std::uint64_t rearrangementCount() const { return colors_.rearrangementCount(); }
  std::int64_t indexForPVColor(const PVColor& color) const { return colors_.indexOf(color); }
  // Nothing for an index outside the table (a damaged file's reference).
  std::shared_ptr<PVColor> pvColorForIndex(std::int64_t index) const;

  // --- Colorways -------------------------------------------------------------
  std::int64_t currentColorway() const { return currentColorway_; }
  // Switches every colour; posts PVCurrentColorwayChanged. Nothing happens
  // for the current colorway or an index outside the colorways.
  void setCurrentColorway(std::int64_t colorway);
  std::int64_t numColorways() const { return numColorways_; }
  // A new last colorway in which every colour starts as its active colour.
  void addNewColorway();
  // Drops the last colorway (never the only one). The current colorway is
  // left for the canvas to switch.
  void removeLastColorway();
  void setName(const std::string& name, std::int64_t colorway);
  // Empty for an index outside the colorways.
  std::string nameForColorway(std::int64_t colorway) const;

  // One swatch image per colorway, 30 points per colour wide and 30 high:
  // each colour's square filled with its colour in that colorway and
  // outlined in black.
  const std::vector<platform::Image>& colorwayMenuImages();

  // --- Colour spaces ---------------------------------------------------------
  void assignColorSpace(const platform::ColorSpacePtr& space);
  // Every colour records its own undo entry with the same undoer, so the
  // caller's one step restores them all.
  void matchToColorSpace(const platform::ColorSpacePtr& space, PVUndoRecorder& undoer,
                         platform::RenderingIntent intent = platform::RenderingIntent::Default);

  // --- Property list -----------------------------------------------------------
  // The colours in table order, the colorway names and the number of
  // colorways.
  platform::PlistDictionary propertyListRepresentation() const;
  // Replaces the table's contents with a stored table, posting nothing. A
  // table that cannot be read whole (no usable colorway count, a colour entry that
  // holds no colour, too many colours) is refused with false and the table
  // is left as it was. Missing or extra names are repaired; colour lists are
  // fitted to the colorways (see PVColor::fromPropertyListRepresentation).
  bool loadColorwayManagerFromPropertyListRepresentation(const platform::PlistDictionary& dict);

private:
  void post(const char* name);
  // Brings a colour that was out of the table in step with it.
  void adopt(PVColor& color) const;

  PVColorTableIndex colors_;
  std::int64_t currentColorway_ = 0;
  std::int64_t numColorways_ = 4;
  std::vector<platform::Image> colorwayMenuImages_;
  std::vector<std::string> colorwayNames_;
};
