#include "canvas/engine/PVGraphicPicker.h"

#include "canvas/interfaces/PVGraphicPickerView.h"

#include "model/PVPlacementManager.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/ImageContext.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;

namespace {

constexpr std::uint32_t kObjectIDMask = PVObjectSerialNumRegistry::kObjectIDColorCount - 1;

// Fill types of a graphic.
constexpr std::uint64_t kFlatFill = 1;
constexpr std::uint64_t kSpecialFill = 2;

// The object ID of pixel (column, row), rows from the top; 0 for a pixel
// not fully covered (an edge that slipped through, or nothing at all).
std::uint32_t objectIDAt(const std::vector<std::uint8_t>& rgba, int n, int column, int row)
{
  const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(n) + column) * 4;
  if (rgba[at + 3] != 255)
    return 0;
  return (std::uint32_t{rgba[at]} << 16) | (std::uint32_t{rgba[at + 1]} << 8) | rgba[at + 2];
}

// The serial number of `graphic` drawn in object-ID colour `id`: past 2^24
// numbers the colour holds only the number's low bits.
std::uint32_t serialNumberFor(const PVGraphic* graphic, std::uint32_t id)
{
  if (!graphic)
    return id;
  if ((graphic->fillSerialNum() & kObjectIDMask) == id)
    return graphic->fillSerialNum();
  if ((graphic->strokeSerialNum() & kObjectIDMask) == id)
    return graphic->strokeSerialNum();
  return id;
}

// The last graphic reached up the owner chain: groups, text groups and
// instancing graphics hold their parts.
std::shared_ptr<PVGraphic> topLevelGraphicOf(const std::shared_ptr<PVGraphic>& graphic)
{
  PVGraphic* top = graphic.get();
  while (top->owner()) {
    PVGraphic* owner = top->owner()->ownerAsGraphic();
    if (!owner)
      break;
    top = owner;
  }
  return top->shared_from_this();
}

}  // namespace

std::vector<std::uint32_t> PVGraphicPicker::objectIDsInPickOrder(const std::vector<std::uint8_t>& rgbaRows, int n)
{
  std::vector<std::uint32_t> ids;
  if (n <= 0 || rgbaRows.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4)
    return ids;
  auto take = [&](int column, int row) {
    const std::uint32_t id = objectIDAt(rgbaRows, n, column, row);
    if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(id);
  };
  const int h = n / 2;
  take(h, h);
  for (int r = 1; r <= h; ++r) {
    const int lo = h - r;
    const int hi = h + r;
    for (int column = lo; column <= hi; ++column)
      take(column, lo);
    for (int column = lo; column <= hi; ++column)
      take(column, hi);
    for (int row = lo + 1; row < hi; ++row)
      take(lo, row);
    for (int row = lo + 1; row < hi; ++row)
      take(hi, row);
  }
  return ids;
}

void PVGraphicPicker::pickAtPoint(Point point, PVGraphicPickerPick& pick)
{
  const std::int64_t h = std::clamp<std::int64_t>(PVSettingsHub::shared().pickHalfTrap(), 0, 1000);
  const int n = static_cast<int>(2 * h + 1);
  const double s = owningView_.scale();
  PVPlacementManager* placement = owningView_.placementManager();
  if (!(s > 0) || !std::isfinite(s) || !std::isfinite(point.x) || !std::isfinite(point.y) || !placement) {
    ids_.clear();
    reportNothingHit(pick);
    return;
  }

  auto bitmap = platform::ImageContext::create({double(n), double(n)}, 1);
  if (!bitmap)
    return;
  {
    platform::GraphicsContext::CurrentScope current(*bitmap);
    bitmap->saveGraphicsState();
    // Edge pixels must never mix two IDs into a third.
    bitmap->setShouldAntialias(false);
    // The bitmap is drawn whole each time, never repaired in parts.
    bitmap->setCutShapesMatchUncut(false);
    const double half = n / 2.0;
    platform::AffineTransform toBitmap = platform::AffineTransform::translation(half - point.x / s, half - point.y / s);
    toBitmap.scaleBy(1 / s);
    bitmap->concatTransform(toBitmap);
    const Rect square(point.x - half * s, point.y - half * s, n * s, n * s);
    placement->objectIDDrawMe(*bitmap, PVDrawOptions{.suppressShadows = true, .suppressHilite = true}, square);
    bitmap->restoreGraphicsState();
  }
  const std::vector<std::uint8_t> rows = bitmap->rgbaRows();
  if (rows.empty())
    return;
  ids_ = objectIDsInPickOrder(rows, n);
  if (ids_.empty())
    reportNothingHit(pick);
  else
    reportHit(pick);
}

void PVGraphicPicker::reportNothingHit(PVGraphicPickerPick& pick) const
{
  pick.serialNum = 0;
  pick.color = owningView_.backgroundColor();
  pick.specialFill = nullptr;
  pick.maxLineWidth = 0;
  pick.primitiveGraphic = nullptr;
  pick.graphic = nullptr;
  pick.allPickedObjects.clear();
  pick.allPickedObjectsSerialNums.clear();
}

void PVGraphicPicker::reportHit(PVGraphicPickerPick& pick) const
{
  const std::shared_ptr<PVObjectSerialNumRegistry> registry = owningView_.objectSerialNumRegistry();
  auto graphicFor = [&registry](std::uint32_t id) {
    return registry ? registry->graphicForObjectIDColor(id) : nullptr;
  };

  pick.allPickedObjects.clear();
  pick.allPickedObjectsSerialNums.clear();
  for (std::uint32_t id : ids_) {
    std::shared_ptr<PVGraphic> found = graphicFor(id);
    pick.allPickedObjectsSerialNums.push_back(serialNumberFor(found.get(), id));
    pick.allPickedObjects.push_back(std::move(found));
  }

  const std::shared_ptr<PVGraphic>& g = pick.allPickedObjects.front();
  const std::uint32_t number = pick.allPickedObjectsSerialNums.front();
  pick.serialNum = number;
  if (!g) {
    // A number whose graphic has gone: nothing to read colours from.
    pick.color = owningView_.backgroundColor();
    pick.specialFill = nullptr;
    pick.maxLineWidth = 0;
    pick.primitiveGraphic = nullptr;
    pick.graphic = nullptr;
    return;
  }
  if (number == g->fillSerialNum()) {
    if (g->fillType() == kFlatFill) {
      pick.color = g->fillColor();
      pick.specialFill = nullptr;
    } else if (g->fillType() == kSpecialFill) {
      pick.color = std::nullopt;
      pick.specialFill = g->specialFill();
    }
  } else if (number == g->strokeSerialNum()) {
    pick.color = g->strokeColor();
    pick.specialFill = nullptr;
  } else {
    pick.color = owningView_.backgroundColor();
    pick.specialFill = nullptr;
  }
  pick.maxLineWidth = g->maxLineWidth();
  pick.primitiveGraphic = g;
  pick.graphic = topLevelGraphicOf(g);
}
