/*
 * Keeps an ordered colour table in step with its colorways: each colour carries one value per
 * colorway, and the names and menu images are parallel lists of numColorways_ entries. Lookup by
 * value goes through the table index, which answers for the active colour; a miss appends a new
 * colour. Taking a colour out notes its index on it, so it can be put back at that place, and a
 * returning colour is first fitted to the present colorways. Loading builds the new colours and
 * names aside and swaps them in only once all of them were read.
 */
#include "graphics/paint/PVColorwayManager.h"

#include "platform/images/Bitmap.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Image;
using platform::PlistArray;
using platform::PlistDictionary;

namespace {

constexpr char kNumColorwaysKey[] = "k004";  // integer: the number of colorways
constexpr char kNamesKey[] = "k005";         // array: the colorway names
constexpr char kColorsKey[] = "k006";        // array: the colours in table order, each its colorway list

constexpr int kSide = PVColorwayManager::kMenuSwatchSide;

// Numbers count from 1, so callers pass the colorway's index plus one. The result begins with a
// space, which becomes part of the name that is stored.
std::string defaultColorwayName(std::int64_t number)
{
  std::string name = " ";
  name += platform::localized("Colorway");
  name += ' ';
  name += std::to_string(number);
  return name;
}

Image blankSwatchImage(std::int64_t numColors)
{
  return Image(platform::Size{static_cast<double>(kSide * numColors), kSide});
}

// Clamping first keeps components beyond 0 to 1 from wrapping round in a byte: 1.2 gives 255, and
// 0.5 gives 127.5, rounded to 128.
std::uint8_t sample(double value)
{
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// The swatches drawn straight into RGBA pixels: each square filled with its
// colour and given a one-pixel black frame (the thinnest line, no smoothing).
Image swatchImage(const std::vector<Color>& colors)
{
  const auto count = static_cast<int>(colors.size());
  // An empty table asks for no bitmap; it and a failed creation both end in a blank image of the
  // same size.
  std::optional<platform::Bitmap> bitmap =
      count > 0 ? platform::Bitmap::create(kSide * count, kSide, platform::ColorSpace::genericRGB(), true)
                : std::nullopt;
  if (!bitmap)
    return blankSwatchImage(count);
  for (int y = 0; y < kSide; ++y) {
    std::uint8_t* pixel = bitmap->mutableRow(y);
    for (int x = 0; x < kSide * count; ++x, pixel += 4) {
      // With a side of 30, x = 64 is column 4 of square 2. Columns 0 and 29 are both frame, so two
      // neighbouring squares have two black pixels between them.
      const int inSquare = x % kSide;
      const bool frame = y == 0 || y == kSide - 1 || inSquare == 0 || inSquare == kSide - 1;
      const platform::RGBA fill =
          frame ? platform::RGBA{0, 0, 0, 1} : colors[static_cast<std::size_t>(x / kSide)].toRGBA();
      pixel[0] = sample(fill.red);
      pixel[1] = sample(fill.green);
      pixel[2] = sample(fill.blue);
      pixel[3] = sample(fill.alpha);
    }
  }
  return Image::withBitmap(std::move(*bitmap));
}

}  // namespace

PVColorwayManager::PVColorwayManager()
{
  // Both lists must hold numColorways_ entries, 4 from its initialiser, because later code indexes
  // them without a further check. The images are placeholders until colorwayMenuImages() draws
  // them.
  for (std::int64_t i = 0; i < numColorways_; ++i) {
    colorwayMenuImages_.push_back(blankSwatchImage(1));
    colorwayNames_.push_back(defaultColorwayName(i + 1));
  }
}

PVColorwayManager::~PVColorwayManager()
{
  for (const std::shared_ptr<PVColor>& color : colors_.inOrder())
    color->setOwner(nullptr);
}

void PVColorwayManager::post(const char* name)
{
  platform::NotificationCenter::defaultCenter().post(name, this);
}

// --- Finding and adding colours ----------------------------------------------

std::shared_ptr<PVColor> PVColorwayManager::pvColorForNSColor(const Color& color)
{
  if (std::shared_ptr<PVColor> found = colors_.firstWithActiveColor(color))
    return found;
  std::shared_ptr<PVColor> created = PVColor::create(color, this);
  // Switched before it is inserted, so the index files it under the colour it shows. Inserting at
  // size() leaves the indexes of the other colours as they are.
  created->setColorway(currentColorway_);
  colors_.insert(colors_.size(), created);
  post(PVGraphicColorwayResized);
  return created;
}

std::shared_ptr<PVColor> PVColorwayManager::pvColorForNSColor(const Color& color, std::int64_t colorway) const
{
  if (colorway < 0 || colorway >= numColorways_)
    return nullptr;
  // Only text carrying its colours to another colorway asks this, rarely
  // enough that a walk over the table does.
  for (const std::shared_ptr<PVColor>& entry : colors_.inOrder()) {
    if (entry->nsColorForColorway(colorway) == color &&
        platform::sameColorSpace(entry->nsColor().colorSpace(), color.colorSpace()))
      return entry;
  }
  return nullptr;
}

void PVColorwayManager::removePVColor(PVColor& color)
{
  const std::int64_t index = indexForPVColor(color);
  if (index == kNotFound)
    return;
  // Noted while the colour is still in the table, as its index cannot be found once it is out.
  color.setPosition(index);
  // Observers run while the colour is out; keep it alive until they are done.
  const std::shared_ptr<PVColor> removed = colors_.erase(color);
  post(PVGraphicColorwayResized);
}

void PVColorwayManager::insertPVColor(std::shared_ptr<PVColor> color, std::int64_t position)
{
  if (!color || colors_.contains(*color))
    return;
  // Done before the insertion, so the colour is filed under its value in the current colorway.
  adopt(*color);
  // Colours that left and return out of order can remember a position the
  // table no longer reaches.
  position = std::clamp<std::int64_t>(position, 0, numColorsInColorway());
  colors_.insert(position, std::move(color));
  post(PVGraphicColorwayResized);
}

void PVColorwayManager::adopt(PVColor& color) const
{
  // Colorways added or removed while the colour was out.
  while (color.numberOfColorways() < numColorways_)
    color.addNewColorway();
  // At most one of the two loops has work: in a table of 5 colorways, a colour with 3 gains two
  // and a colour with 6 loses its last.
  while (color.numberOfColorways() > numColorways_)
    color.removeLastColorway();
  color.setColorway(currentColorway_);
}

std::shared_ptr<PVColor> PVColorwayManager::pvColorForIndex(std::int64_t index) const
{
  if (index < 0 || index >= numColorsInColorway())
    return nullptr;
  return colors_.at(index);
}

// --- Colorways -----------------------------------------------------------------

void PVColorwayManager::setCurrentColorway(std::int64_t colorway)
{
  if (colorway == currentColorway_ || colorway < 0 || colorway >= numColorways_)
    return;
  // Colours and currentColorway_ are both switched before the post, so observers find them in
  // agreement.
  for (const std::shared_ptr<PVColor>& color : colors_.inOrder())
    color->setColorway(colorway);
  currentColorway_ = colorway;
  post(PVCurrentColorwayChanged);
}

void PVColorwayManager::addNewColorway()
{
  for (const std::shared_ptr<PVColor>& color : colors_.inOrder())
    color->addNewColorway();
  // Colours, images, names and count must grow together. The count is raised last, so with 4
  // colorways the new name gets number 5.
  colorwayMenuImages_.push_back(blankSwatchImage(numColorsInColorway()));
  colorwayNames_.push_back(defaultColorwayName(numColorways_ + 1));
  ++numColorways_;
}

void PVColorwayManager::removeLastColorway()
{
  if (numColorways_ <= 1)
    return;
  // currentColorway_ is not touched: going from 5 colorways to 4 while it is 4 leaves it out of
  // range until setCurrentColorway() is called with a valid index.
  for (const std::shared_ptr<PVColor>& color : colors_.inOrder())
    color->removeLastColorway();
  colorwayMenuImages_.pop_back();
  colorwayNames_.pop_back();
  --numColorways_;
}

void PVColorwayManager::setName(const std::string& name, std::int64_t colorway)
{
  if (colorway >= 0 && colorway < numColorways_)
    colorwayNames_[static_cast<std::size_t>(colorway)] = name;
}

std::string PVColorwayManager::nameForColorway(std::int64_t colorway) const
{
  if (colorway < 0 || colorway >= numColorways_)
    return {};
  return colorwayNames_[static_cast<std::size_t>(colorway)];
}

const std::vector<Image>& PVColorwayManager::colorwayMenuImages()
{
  // Every call redraws all the images, since edits to the colours do not update them. The returned
  // reference is to the member itself, so the next call replaces what it shows.
  for (std::int64_t colorway = 0; colorway < numColorways_; ++colorway) {
    std::vector<Color> colors;
    for (const std::shared_ptr<PVColor>& color : colors_.inOrder())
      colors.push_back(color->nsColorForColorway(colorway));
    colorwayMenuImages_[static_cast<std::size_t>(colorway)] = swatchImage(colors);
  }
  return colorwayMenuImages_;
}

// --- Colour spaces -------------------------------------------------------------

void PVColorwayManager::assignColorSpace(const platform::ColorSpacePtr& space)
{
  for (const std::shared_ptr<PVColor>& color : colors_.inOrder())
    color->assignColorSpace(space);
}

void PVColorwayManager::matchToColorSpace(const platform::ColorSpacePtr& space, PVUndoRecorder& undoer,
                                          platform::RenderingIntent intent)
{
  for (const std::shared_ptr<PVColor>& color : colors_.inOrder())
    color->matchToColorSpace(space, undoer, intent);
}

// --- Property list -------------------------------------------------------------

PlistDictionary PVColorwayManager::propertyListRepresentation() const
{
  PlistArray colors;
  for (const std::shared_ptr<PVColor>& color : colors_.inOrder())
    colors.emplace_back(color->propertyListRepresentation());
  PlistArray names(colorwayNames_.begin(), colorwayNames_.end());
  return PlistDictionary{
      {kColorsKey, std::move(colors)},
      {kNamesKey, std::move(names)},
      {kNumColorwaysKey, numColorways_},
  };
}

namespace {

// The most colorways the table stored in `dict` names or holds a colour for.
std::int64_t storedColorways(const PlistDictionary& dict)
{
  // The larger of the name count and the longest colour list: 6 names with colours of 4 values
  // give 6. Entries that are no dictionaries are passed over here and refused by the loader.
  const PlistArray* names = dict.array(kNamesKey);
  std::size_t stored = names ? names->size() : 0;
  if (const PlistArray* entries = dict.array(kColorsKey)) {
    for (const platform::PlistValue& entry : *entries) {
      if (const PlistDictionary* color = entry.asDictionary())
        stored = std::max(stored, PVColor::storedColorwayCount(*color));
    }
  }
  return static_cast<std::int64_t>(stored);
}

}  // namespace

bool PVColorwayManager::loadColorwayManagerFromPropertyListRepresentation(const PlistDictionary& dict)
{
  const std::optional<std::int64_t> colorways = dict.integer(kNumColorwaysKey);
  const PlistArray* entries = dict.array(kColorsKey);
  // Dividing the limit avoids the overflow that multiplying by a huge count could cause, and the
  // test for less than 1 comes first, so it never divides by zero. With 4 colorways the quotient
  // is 262144, which admits 262143 colours. The added 1 bounds the colorways even when there are
  // no colours.
  if (!colorways || *colorways < 1 || !entries ||
      static_cast<std::int64_t>(entries->size()) + 1 > kMaxStoredColors / *colorways)
    return false;

  // With 2 names and colours of 2 values, a count of 18 passes and 19 is refused, before any
  // colour is built.
  if (*colorways > storedColorways(dict) + kMaxUnstoredColorways)
    return false;

  // Everything is read before anything changes, so a refused table leaves
  // this one as it was.
  std::vector<std::shared_ptr<PVColor>> colors;
  for (const platform::PlistValue& entry : *entries) {
    const PlistDictionary* colorDict = entry.asDictionary();
    std::shared_ptr<PVColor> color =
        colorDict ? PVColor::fromPropertyListRepresentation(*colorDict, this, *colorways) : nullptr;
    // One unreadable entry refuses the whole table; skipping it would shift the index of every
    // colour after it.
    if (!color)
      return false;
    colors.push_back(std::move(color));
  }
  const PlistArray* storedNames = dict.array(kNamesKey);
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < *colorways; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const std::string* name = storedNames && index < storedNames->size() ? (*storedNames)[index].asString() : nullptr;
    names.push_back(name ? *name : defaultColorwayName(i + 1));
  }

  // Nothing below refuses the table any more. The old colours can be held elsewhere, so they must
  // stop pointing here.
  for (const std::shared_ptr<PVColor>& old : colors_.inOrder())
    old->setOwner(nullptr);
  numColorways_ = *colorways;
  colorwayNames_ = std::move(names);
  colorwayMenuImages_.assign(static_cast<std::size_t>(numColorways_), blankSwatchImage(1));
  // The current colorway is kept while it is in range: 3 stays 3 with four colorways and becomes 0
  // with three.
  if (currentColorway_ >= numColorways_)
    currentColorway_ = 0;
  // Switched before they are filed, so each is filed once, under the
  // colour it shows.
  for (const std::shared_ptr<PVColor>& color : colors)
    color->setColorway(currentColorway_);
  colors_.assign(std::move(colors));
  return true;
}
