/*
 * Keeps one colour per colorway with an index to the active one, and tells the owning table when
 * an edit, switch or conversion may have changed the active colour. The list never becomes empty
 * and the index stays inside it; nsColor() relies on both, as it checks neither. Beside this runs
 * a count of users: its fall to zero takes the colour out of the table, and the next use puts it
 * back at position_.
 */
#include "graphics/paint/PVColor.h"

#include "graphics/paint/ColorAdditions.h"
#include "graphics/paint/PVColorwayManager.h"

#include "geometry/KeyedArchiving.h"

#include <algorithm>

using platform::Color;
using platform::PlistArray;
using platform::PlistDictionary;

namespace {

constexpr char kColorwayColorsKey[] = "k007";  // array: one colour archive per colorway

}  // namespace

std::shared_ptr<PVColor> PVColor::create(const Color& color, PVColorwayManager* owner)
{
  // An owner that reports no colorways still gives a list of one, so that nsColor() has an element
  // to read.
  const std::int64_t colorways = owner ? owner->numColorways() : 1;
  std::vector<Color> colors(static_cast<std::size_t>(std::max<std::int64_t>(colorways, 1)), color);
  return std::shared_ptr<PVColor>(new PVColor(std::move(colors), owner));
}

// Counts entries without decoding them, so one that holds no colour counts too; 0 when the array
// is missing.
std::size_t PVColor::storedColorwayCount(const PlistDictionary& dict)
{
  const PlistArray* archives = dict.array(kColorwayColorsKey);
  return archives ? archives->size() : 0;
}

std::shared_ptr<PVColor> PVColor::fromPropertyListRepresentation(const PlistDictionary& dict,
                                                                 PVColorwayManager* owner,
                                                                 std::int64_t numColorways)
{
  const PlistArray* archives = dict.array(kColorwayColorsKey);
  if (!archives || numColorways < 1)
    return nullptr;
  const auto count = static_cast<std::size_t>(numColorways);
  std::vector<std::optional<Color>> read(count);
  for (std::size_t i = 0; i < count && i < archives->size(); ++i) {
    if (const platform::PlistData* data = (*archives)[i].asData())
      read[i] = unarchiveColor(*data);
  }
  auto firstGood = std::find_if(read.begin(), read.end(), [](const auto& c) { return c.has_value(); });
  if (firstGood == read.end())
    return nullptr;
  // Gaps take the colour before them, so a short list repeats its last colour.
  std::vector<Color> colors;
  colors.reserve(count);
  // With four colorways and the entries unreadable, red, blue, the slots read are none, red, blue,
  // none; starting from red gives red, red, blue, blue.
  Color previous = **firstGood;
  for (const std::optional<Color>& color : read) {
    if (color)
      previous = *color;
    colors.push_back(previous);
  }
  return std::shared_ptr<PVColor>(new PVColor(std::move(colors), owner));
}

PlistDictionary PVColor::propertyListRepresentation() const
{
  PlistArray archives;
  for (const Color& color : colorwayColors_)
    archives.emplace_back(archiveColor(color));
  return PlistDictionary{{kColorwayColorsKey, std::move(archives)}};
}

const Color& PVColor::nsColorConsideringOveride() const
{
  return usesOverrideColor_ && overrideColor_ ? *overrideColor_ : nsColor();
}

const Color& PVColor::nsColorForColorway(std::int64_t colorway) const
{
  if (colorway < 0 || colorway >= numberOfColorways())
    return nsColor();
  return colorwayColors_[static_cast<std::size_t>(colorway)];
}

void PVColor::changeNSColor(const Color& color, std::int64_t colorway)
{
  if (colorway < 0 || colorway >= numberOfColorways())
    return;
  colorwayColors_[static_cast<std::size_t>(colorway)] = color;
  // Both the colour and the index are set before the table is told, so nsColor() already answers
  // the new colour during that call.
  activeColorway_ = colorway;
  activeColorChanged();
}

void PVColor::setColorway(std::int64_t colorway)
{
  if (colorway < 0 || colorway >= numberOfColorways() || colorway == activeColorway_)
    return;
  activeColorway_ = colorway;
  activeColorChanged();
}

void PVColor::addNewColorway()
{
  // The new colorway starts as a copy of the active colour. The active index stays put, so the
  // table need not be told.
  colorwayColors_.push_back(nsColor());
}

void PVColor::removeLastColorway()
{
  if (colorwayColors_.size() <= 1)
    return;
  colorwayColors_.pop_back();
  // The colorway shown may be the one removed; the table switches every
  // colour to a colorway that exists before it draws again.
  activeColorway_ = std::min(activeColorway_, numberOfColorways() - 1);
  activeColorChanged();
}

void PVColor::activeColorChanged() const
{
  if (owner_)
    owner_->activeColorChanged(*this);
}

void PVColor::incrementRef()
{
  // A colour not yet used has no refs but is not dead, so its first use inserts nothing; only one
  // that was taken out goes back.
  if (refs_ == 0 && dead_) {
    dead_ = false;
    if (owner_)
      owner_->insertPVColor(shared_from_this(), position_);
  }
  ++refs_;
}

void PVColor::decrementRef()
{
  // The table may hold the last owning reference.
  const std::shared_ptr<PVColor> keepAlive = shared_from_this();
  if (--refs_ > 0)
    return;
  // A surplus call stops at 0 rather than going negative, and dead_ keeps it from removing the
  // colour a second time.
  refs_ = 0;
  if (owner_ && !dead_)
    owner_->removePVColor(*this);
  dead_ = true;
}

std::int64_t PVColor::indexForPVColor() const
{
  return owner_ ? owner_->indexForPVColor(*this) : PVColorwayManager::kNotFound;
}

void PVColor::assignColorSpace(const platform::ColorSpacePtr& space)
{
  for (Color& color : colorwayColors_) {
    // The leading :: is needed, because inside the class the plain name finds this member function
    // instead of the free one.
    if (std::optional<Color> assigned = ::assignColorSpace(color, space))
      color = *assigned;
  }
  activeColorChanged();
}

void PVColor::matchToColorSpace(const platform::ColorSpacePtr& space, PVUndoRecorder& undoer,
                                platform::RenderingIntent intent)
{
  std::vector<Color> matched = colorwayColors_;
  for (Color& color : matched) {
    if (std::optional<Color> converted = color.colorUsingColorSpace(space, intent))
      color = *converted;
  }
  // Undo and redo hold the colour through self, so it outlives its last user for as long as the
  // entries exist.
  const std::shared_ptr<PVColor> self = shared_from_this();
  undoer.registerUndoRedo(
      this, [self, old = colorwayColors_] { self->setColorwayColors(old); },
      [self, matched] { self->setColorwayColors(matched); });
  setColorwayColors(std::move(matched));
}

void PVColor::setColorwayColors(std::vector<Color> colors)
{
  if (colors.empty())
    return;
  colorwayColors_ = std::move(colors);
  // Going from four colours to two with index 3 active leaves index 1 active.
  activeColorway_ = std::min(activeColorway_, numberOfColorways() - 1);
  activeColorChanged();
}
