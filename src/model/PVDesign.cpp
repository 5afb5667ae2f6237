/*
 * Holds a design as an ordered list of layers, bottom first, with a colour table, a background
 * colour and repeat settings, and turns all of it into a property list and back. One layer is the
 * creation layer, which new graphics go to; a notification goes out before it is locked or hidden.
 * Colours are entries of the table, so the reader must load the table before the background and
 * the graphics that name entries by index. Damaged input is reported to the context and then
 * skipped or replaced by a default, so loading still gives a design.
 */
#include "model/PVDesign.h"

#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVGraphicEnumerator.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/plist/PlistTreeWriter.h"

#include <algorithm>

namespace {

constexpr char kLayerCountKey[] = "k001";            // integer: how many layers the array claims
constexpr char kColorTableKey[] = "k002";            // dictionary: the colour table
constexpr char kBackgroundColorIndexKey[] = "k003";  // integer: the background colour's index in the colour table
constexpr char kRepeatsKey[] = "k029";               // array: the repeat settings' dictionaries
constexpr char kRepeatCountKey[] = "k030";           // integer: how many repeat settings the array claims
constexpr char kOldOverlayListKey[] = "k039";        // dictionary: an older file's overlay list
constexpr char kOldBackgroundListKey[] = "k040";     // dictionary: an older file's background list
constexpr char kNewLayerCounterKey[] = "k125";       // integer: numbers new layers' names; written, not read
constexpr char kCreationLayerKey[] = "k126";         // integer: the index of the layer new graphics go to
// The layers' key is PVDesign::kLayersKey: a document's reader leaves it out too.

// Files of this generation and below keep their layers as three lists.
constexpr double kLastOlderGeneration = 2.0;
// The generation of a design read outside a document read.
constexpr double kCurrentGeneration = 2.1;

platform::Color defaultBackgroundColor()
{
  return PVSettingsHub::shared().defaults().color("Background Color").value_or(platform::Color::white());
}

// The stored count, kept within the `available` entries that are really there.
std::size_t storedEntryCount(const platform::PlistDictionary& dict, std::string_view countKey, std::size_t available,
                             PVContextInfo& context, const char* what)
{
  // A missing or negative count becomes 0 first, which keeps the unsigned casts below valid. With
  // 3 entries present, a stored 5 is reported and gives 3, while a stored 2 gives 2 and the third
  // entry stays unread.
  const std::int64_t stored = std::max<std::int64_t>(dict.integer(countKey).value_or(0), 0);
  if (static_cast<std::uint64_t>(stored) > available)
    context.reportProblem(std::string("The design claims more ") + what +
                          " than it holds; the missing ones were skipped.");
  return std::min<std::size_t>(static_cast<std::size_t>(stored), available);
}

}  // namespace

// Adds no layer, creation layer or repeat setting; the loader starts from this state and fills it
// in.
PVDesign::PVDesign() : colorwayManager_(std::make_shared<PVColorwayManager>()) {}

// A new design needs a layer to draw in, so one is made, and the same object becomes both the
// list's first entry and the creation layer. One default repeat setting is added as well.
PVDesign::PVDesign(PVDocumentColorInfo* document) : PVDesign()
{
  owningDocument_ = document;
  auto layer = std::make_shared<PVDesignLayer>(nextLayerName());
  graphicsLayers_.push_back(layer);
  creationLayer_ = std::move(layer);
  repeats_.push_back(std::make_shared<PVSimpleRepeat>());
}

PVDesign::~PVDesign() = default;

void PVDesign::post(const char* name) const
{
  platform::NotificationCenter::defaultCenter().post(name, this);
}

// --- Layers --------------------------------------------------------------------------------

std::string PVDesign::nextLayerName()
{
  return platform::localized("Layer") + " " + std::to_string(newLayerCounter_++);
}

PVDesign::LayerPtr PVDesign::graphicsLayer(std::int64_t index) const
{
  if (index < 0 || index >= numGraphicsLayers())
    return nullptr;
  return graphicsLayers_[static_cast<std::size_t>(index)];
}

void PVDesign::addLayer()
{
  graphicsLayers_.push_back(std::make_shared<PVDesignLayer>(nextLayerName()));
}

// Compares addresses, so a layer with the same contents is not taken for this one. For an unknown
// layer removeLayer passes the -1 on, and removeLayerAtIndex ignores it.
std::int64_t PVDesign::indexOfLayer(const PVDesignLayer& layer) const
{
  for (std::size_t i = 0; i < graphicsLayers_.size(); ++i) {
    if (graphicsLayers_[i].get() == &layer)
      return static_cast<std::int64_t>(i);
  }
  return -1;
}

void PVDesign::removeLayer(const PVDesignLayer& layer)
{
  removeLayerAtIndex(indexOfLayer(layer));
}

void PVDesign::insertLayer(LayerPtr layer, std::int64_t index)
{
  if (!layer)
    return;
  // An index outside the list moves to the nearest end: with 3 layers, 9 inserts at 3, on top, and
  // -1 inserts at 0, at the bottom.
  index = std::clamp<std::int64_t>(index, 0, numGraphicsLayers());
  graphicsLayers_.insert(graphicsLayers_.begin() + index, std::move(layer));
}

void PVDesign::removeLayerAtIndex(std::int64_t index)
{
  if (index < 0 || index >= numGraphicsLayers())
    return;
  graphicsLayers_.erase(graphicsLayers_.begin() + index);
}

void PVDesign::setCreationLayer(LayerPtr layer)
{
  // The notification concerns the incoming layer but goes out while the previous creation layer is
  // still set. Null is accepted and leaves the design without a creation layer.
  if (layer && !layer->writeable())
    postCreationLayerWillBecomeUnwriteableNotification();
  creationLayer_ = std::move(layer);
}

bool PVDesign::creationLayerIsTopVisibleLayer() const
{
  // Only the layers above the creation layer are tested, not whether it is visible itself: with
  // index 1 of 4 layers, 2 and 3 are looked at. Without a listed creation layer the search starts
  // at 0, so true then means that no layer is visible.
  const std::int64_t creation = creationLayer_ ? indexOfLayer(*creationLayer_) : -1;
  for (std::int64_t i = creation + 1; i < numGraphicsLayers(); ++i) {
    if (graphicsLayers_[static_cast<std::size_t>(i)]->visible())
      return false;
  }
  return true;
}

void PVDesign::setLayerAtIndexLocked(std::int64_t index, bool locked)
{
  LayerPtr layer = graphicsLayer(index);
  if (!layer)
    return;
  // Posted before the lock is set, while the layer still has its old state. Unlocking posts
  // nothing, and neither does locking another layer.
  if (locked && layer == creationLayer_)
    postCreationLayerWillBecomeUnwriteableNotification();
  layer->setLocked(locked);
}

void PVDesign::setLayerAtIndexVisible(std::int64_t index, bool visible)
{
  LayerPtr layer = graphicsLayer(index);
  if (!layer)
    return;
  if (!visible && layer == creationLayer_)
    postCreationLayerWillBecomeUnwriteableNotification();
  layer->setVisible(visible);
}

void PVDesign::setLayerAtIndexLayerName(std::int64_t index, std::string name)
{
  LayerPtr layer = graphicsLayer(index);
  if (!layer)
    return;
  layer->setLayerName(std::move(name));
  post(PVLayerNameChanged);
}

void PVDesign::setLayerAtIndexLayerAlpha(std::int64_t index, double alpha)
{
  if (LayerPtr layer = graphicsLayer(index))
    layer->setLayerAlpha(alpha);
}

void PVDesign::setLayerAtIndexLayerBlendMode(std::int64_t index, std::int32_t mode)
{
  if (LayerPtr layer = graphicsLayer(index))
    layer->setLayerBlendMode(mode);
}

void PVDesign::postCreationLayerWillBecomeUnwriteableNotification() const
{
  post(PVCreationLayerWillBecomeUnwriteable);
}

std::shared_ptr<PVSimpleRepeat> PVDesign::repeat(std::int64_t index) const
{
  if (index < 0 || index >= static_cast<std::int64_t>(repeats_.size()))
    return nullptr;
  return repeats_[static_cast<std::size_t>(index)];
}

// --- Colours -------------------------------------------------------------------------------

std::shared_ptr<PVColor> PVDesign::tableColorFor(const platform::Color& color, const platform::ColorSpacePtr& space)
{
  // Without a space, or when the conversion gives nothing, the colour is looked up as it came, so
  // the table is asked for a colour in either case.
  std::optional<platform::Color> converted;
  if (space)
    converted = color.colorUsingColorSpace(space);
  return colorwayManager_->pvColorForNSColor(converted.value_or(color));
}

// Keeps one count on the table colour that is held. Setting the colour already held, at count 1,
// goes 1, 2, 1; releasing first would pass through 0. Null only releases the old one.
void PVDesign::holdBackgroundColor(std::shared_ptr<PVColor> color)
{
  // Counted before the old one goes: they may be the same table colour.
  if (color)
    color->incrementRef();
  if (backgroundColor_)
    backgroundColor_->decrementRef();
  backgroundColor_ = std::move(color);
}

void PVDesign::setBackgroundColor(const platform::Color& color)
{
  holdBackgroundColor(tableColorFor(color, owningDocument_ ? owningDocument_->documentColorSpace() : nullptr));
  post(PVBackgroundColorChanged);
}

// Runs from the bottom layer up and includes hidden and locked layers, so work done over this list
// also reaches graphics that are not on display.
std::vector<PVDesign::GraphicPtr> PVDesign::flatListOfAllLayers() const
{
  std::vector<GraphicPtr> all;
  for (const LayerPtr& layer : graphicsLayers_) {
    std::vector<GraphicPtr> flat = layer->flatList(true);
    all.insert(all.end(), flat.begin(), flat.end());
  }
  return all;
}

// The table and the gradient fills are given the space separately. A graphic without a
// PVGradientFill is passed over, because the cast then gives null.
void PVDesign::assignColorSpaceToColors(const platform::ColorSpacePtr& space)
{
  colorwayManager_->assignColorSpace(space);
  for (const GraphicPtr& graphic : flatListOfAllLayers()) {
    if (auto gradient = std::dynamic_pointer_cast<PVGradientFill>(PVGraphicEnumerator::gradientFillOf(*graphic)))
      gradient->assignColorSpace(space);
  }
}

// --- Contents ------------------------------------------------------------------------------

std::int64_t PVDesign::primitiveCount() const
{
  std::int64_t total = 0;
  for (const LayerPtr& layer : graphicsLayers_)
    total += layer->primitiveCount();
  return total;
}

// The member pointer chooses which box each layer is asked for, so bbox and totalBbox share one
// rule: hidden layers add nothing, and a design with no visible layer gives the default rectangle.
platform::Rect PVDesign::unionOverVisibleLayers(platform::Rect (PVDisplayList::*box)() const) const
{
  platform::Rect united;
  for (const LayerPtr& layer : graphicsLayers_) {
    if (layer->visible())
      united = platform::unionRect(united, ((*layer).*box)());
  }
  return united;
}

platform::Rect PVDesign::bbox() const
{
  return unionOverVisibleLayers(&PVDisplayList::bbox);
}

platform::Rect PVDesign::totalBbox() const
{
  return unionOverVisibleLayers(&PVDisplayList::totalBbox);
}

std::vector<PVDesign::GraphicPtr> PVDesign::flatListPassing(GraphicPtr (PVGraphicEnumerator::*filter)()) const
{
  PVGraphicEnumerator walk(flatListOfAllLayers());
  std::vector<GraphicPtr> found;
  // Each call of the filter moves the walk on to its next match and null ends it, so the matches
  // keep the order of the flat list.
  while (GraphicPtr graphic = (walk.*filter)())
    found.push_back(std::move(graphic));
  return found;
}

std::vector<PVDesign::GraphicPtr> PVDesign::flatListOfFullColorBitmapGraphics() const
{
  return flatListPassing(&PVGraphicEnumerator::nextFullColorBitmapGraphic);
}

std::vector<PVDesign::GraphicPtr> PVDesign::flatListOfGraphicsWithGradientFills() const
{
  return flatListPassing(&PVGraphicEnumerator::nextGraphicWithGradientFill);
}

PVDesign::GraphicPtr PVDesign::doTextPickAtPoint(platform::Point point) const
{
  // Goes from the back of the list, so the topmost visible layer with a hit wins over those below
  // it. Locked layers are not skipped.
  for (auto it = graphicsLayers_.rbegin(); it != graphicsLayers_.rend(); ++it) {
    if (!(*it)->visible())
      continue;
    if (GraphicPtr found = (*it)->isPointInTextRectangle(point))
      return found;
  }
  return nullptr;
}

// --- Property list -------------------------------------------------------------------------

platform::PlistDictionary PVDesign::propertyListRepresentation(PVContextInfo& context) const
{
  return platform::PlistTreeWriter::dictionary(
      [&](platform::PlistWriter& out) { return propertyListEntries(out, context); });
}

platform::PlistRefDictionary PVDesign::propertyListEntries(platform::PlistWriter& out, PVContextInfo& context) const
{
  platform::PlistRefDictionary dict;
  if (creationLayer_) {
    // A creation layer that is not in the list has no index, and its key is left out. The reader
    // answers a missing key by reporting it and taking the top layer.
    const std::int64_t creation = indexOfLayer(*creationLayer_);
    if (creation >= 0)
      dict[kCreationLayerKey] = out.write(creation);
  }
  dict[kLayerCountKey] = out.write(numGraphicsLayers());
  dict[kRepeatCountKey] = out.write(static_cast<std::int64_t>(repeats_.size()));
  dict[kColorTableKey] = out.write(colorwayManager_->propertyListRepresentation());
  if (backgroundColor_) {
    // Stored as an index, the background has a meaning only beside the table written above. A
    // colour the table does not hold leaves the key out, and reading then falls back to the
    // default.
    const std::int64_t index = colorwayManager_->indexForPVColor(*backgroundColor_);
    if (index >= 0)
      dict[kBackgroundColorIndexKey] = out.write(index);
  }
  std::vector<platform::PlistRef> layers;
  layers.reserve(graphicsLayers_.size());
  // Each layer goes to the writer in turn and only its reference is kept here. The references must
  // stay in list order, because the creation layer's index counts in it.
  for (const LayerPtr& layer : graphicsLayers_)
    layers.push_back(out.writeDictionary(layer->propertyListEntries(out, context)));
  dict[kLayersKey] = out.writeArray(layers);
  platform::PlistArray repeats;
  for (const auto& repeat : repeats_)
    repeats.emplace_back(repeat->propertyListRepresentation());
  dict[kRepeatsKey] = out.write(std::move(repeats));
  dict[kNewLayerCounterKey] = out.write(newLayerCounter_);
  return dict;
}

void PVDesign::readBackgroundColor(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  // The stored index names the table colour itself: matching its value
  // again could bind another entry that only looks the same.
  if (std::optional<std::int64_t> index = dict.integer(kBackgroundColorIndexKey)) {
    // Only an index without a table entry is reported; a missing key goes to the default silently.
    if (std::shared_ptr<PVColor> color = colorwayManager_->pvColorForIndex(*index)) {
      holdBackgroundColor(std::move(color));
      return;
    }
    context.reportProblem("The background colour names no colour of the colour table; the default was used.");
  }
  // The owning document's space comes first; a design read without a document uses the context's.
  platform::ColorSpacePtr space = owningDocument_ ? owningDocument_->documentColorSpace() : context.documentColorSpace;
  holdBackgroundColor(tableColorFor(defaultBackgroundColor(), space));
}

void PVDesign::readRepeats(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  const platform::PlistArray* entries = dict.array(kRepeatsKey);
  // Without an array the available count is 0, so the loop does not run and the null `entries` is
  // not dereferenced.
  const std::size_t count =
      storedEntryCount(dict, kRepeatCountKey, entries ? entries->size() : 0, context, "repeat settings");
  for (std::size_t i = 0; i < count; ++i) {
    if (auto repeat = PVSimpleRepeat::loadStoredRepeat((*entries)[i], context))
      repeats_.push_back(std::move(repeat));
  }
}

void PVDesign::readLayers(const platform::PlistDictionary& dict, const platform::PlistNode& layers,
                          PVContextInfo& context)
{
  // The layers come from the separate node, as `dict` may lack them; `dict` supplies the claimed
  // count and the creation layer's index.
  const std::size_t count = storedEntryCount(dict, kLayerCountKey, layers.count(), context, "layers");
  for (std::size_t i = 0; i < count; ++i) {
    platform::ProblemReport::Place inLayer(context.problems, "layer", i + 1);
    const platform::PlistNode entry = layers.element(i);
    if (!entry.isDictionary()) {
      context.reportProblem("A stored layer is not a dictionary and was skipped.");
      continue;
    }
    graphicsLayers_.push_back(PVDesignLayer::loadDesignLayerFromNode(entry, context));
  }
  // The creation layer stays unset here; the loader sees the empty list and adds a layer that
  // takes the role.
  if (graphicsLayers_.empty())
    return;
  const std::optional<std::int64_t> creation = dict.integer(kCreationLayerKey);
  // A missing key and an index out of range both give null and end in the report below, so once a
  // layer was read there is a creation layer too.
  if (LayerPtr layer = creation ? graphicsLayer(*creation) : nullptr) {
    creationLayer_ = std::move(layer);
    return;
  }
  context.reportProblem("The creation layer names no layer; the top layer was taken.");
  creationLayer_ = graphicsLayers_.back();
}

void PVDesign::readOlderGenerationLayers(const platform::PlistDictionary& dict, const platform::PlistNode& layers,
                                         PVContextInfo& context)
{
  // A list stored as anything but a dictionary reads as an empty one.
  const auto readList = [&](const platform::PlistNode& stored, const char* name) {
    LayerPtr layer = PVDesignLayer::loadDesignLayerFromNode(stored, context);
    // Whatever name, visibility and lock the list was stored with is overwritten, so the layer is
    // visible and can be edited, under a name in the language in use while reading.
    layer->setLayerName(platform::localized(name));
    layer->setVisible(true);
    layer->setLocked(false);
    return layer;
  };

  // The lists are added bottom to top: background, main, overlay. The first and last join only
  // when they hold a primitive, the main one even when empty, so an older file gives one to three
  // layers.
  LayerPtr background = readList(platform::PlistNode(dict.value(kOldBackgroundListKey)), "Background");
  if (background->primitiveCount() >= 1)
    graphicsLayers_.push_back(std::move(background));

  LayerPtr main = readList(layers.count() > 0 ? layers.element(0) : platform::PlistNode(), "Main Layer");
  graphicsLayers_.push_back(main);
  creationLayer_ = std::move(main);

  LayerPtr overlay = readList(platform::PlistNode(dict.value(kOldOverlayListKey)), "Overlay");
  if (overlay->primitiveCount() > 0) {
    // Only the overlay goes through this conversion. It is given the design's own table, which the
    // loader has filled by now.
    overlay->convertToColorwayWithColorwayManager(*colorwayManager_);
    graphicsLayers_.push_back(std::move(overlay));
  }
}

// Tests presence alone, for the current key and both older ones: an entry of the wrong type still
// counts as stored layers.
bool PVDesign::holdsStoredLayers(const platform::PlistNode& dict)
{
  return dict.entry(kLayersKey).exists() || dict.entry(kOldBackgroundListKey).exists() ||
         dict.entry(kOldOverlayListKey).exists();
}

std::unique_ptr<PVDesign> PVDesign::loadDesignFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                             PVContextInfo& context,
                                                                             PVDocumentColorInfo* document)
{
  // Serves callers whose dictionary still includes the layers; the other overload takes them as a
  // node of their own.
  return loadDesignFromPropertyListRepresentation(dict, platform::PlistNode(dict.value(kLayersKey)), context,
                                                  document);
}

std::unique_ptr<PVDesign> PVDesign::loadDesignFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                             const platform::PlistNode& layers,
                                                                             PVContextInfo& context,
                                                                             PVDocumentColorInfo* document)
{
  auto design = std::make_unique<PVDesign>();
  design->owningDocument_ = document;
  // Without a file generation the design counts as 2.1, which is above 2.0 and so selects the
  // current layer format; exactly 2.0 still selects the older one.
  const double generation = context.fileGeneration.value_or(kCurrentGeneration);

  // Graphic readers resolve colour indexes in this design's table.
  context.colorTable = design->colorwayManager_;
  if (const platform::PlistDictionary* table = dict.dictionary(kColorTableKey)) {
    if (!design->colorwayManager_->loadColorwayManagerFromPropertyListRepresentation(*table))
      context.reportProblem("The colour table could not be read; the design's colours were lost.");
  }
  // Comes after the table is loaded, because the stored background is an index into it. The layers
  // follow for the same reason, as their graphics resolve indexes through the context's table.
  design->readBackgroundColor(dict, context);
  design->readRepeats(dict, context);
  if (generation > kLastOlderGeneration)
    design->readLayers(dict, layers, context);
  else
    design->readOlderGenerationLayers(dict, layers, context);

  // Only the current format can arrive here with an empty list, since the older reader adds its
  // main layer in either case. Afterwards the design has at least one layer and a creation layer.
  if (design->graphicsLayers_.empty()) {
    context.reportProblem("The design holds no layer; an empty one was added.");
    auto layer = std::make_shared<PVDesignLayer>(design->nextLayerName());
    design->graphicsLayers_.push_back(layer);
    design->creationLayer_ = std::move(layer);
  }
  return design;
}
