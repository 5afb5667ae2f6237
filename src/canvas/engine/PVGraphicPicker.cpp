#include "canvas/engine/PVGraphicPicker.h"

#include "canvas/interfaces/PVGraphicPickerView.h"

#include "model/PVPlacementManager.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <optional>

using platform::Point;
using platform::Rect;

namespace {

constexpr std::uint32_t kObjectIDMask = PVObjectSerialNumRegistry::kObjectIDColorCount - 1;

// Fill types of a graphic.
constexpr std::uint64_t kFlatFill = 1;
constexpr std::uint64_t kSpecialFill = 2;

const PVDrawOptions kPickOptions{.suppressShadows = true, .suppressHilite = true};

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

  const PickSquare square{point, s, n};
  std::optional<std::vector<std::uint8_t>> rows;
  if (placement->objectIDCandidatesFrontFirst(square.rect(), candidates_))
    rows = frontFirstRows(square);
  else
    rows = drawnRows(square, [&](platform::GraphicsContext& bitmap) {
      placement->objectIDDrawMe(bitmap, kPickOptions, square.rect());
    });
  if (!rows || rows->empty())
    return;
  ids_ = objectIDsInPickOrder(*rows, n);
  if (ids_.empty())
    reportNothingHit(pick);
  else
    reportHit(pick);
}

Rect PVGraphicPicker::PickSquare::rect() const
{
  const double half = n / 2.0;
  return Rect(point.x - half * scale, point.y - half * scale, n * scale, n * scale);
}

std::optional<std::vector<std::uint8_t>> PVGraphicPicker::drawnRows(
    const PickSquare& square, const std::function<void(platform::GraphicsContext&)>& draw) const
{
  auto bitmap = platform::ImageContext::create({double(square.n), double(square.n)}, 1);
  if (!bitmap)
    return std::nullopt;
  {
    platform::GraphicsContext::CurrentScope current(*bitmap);
    bitmap->saveGraphicsState();
    // Edge pixels must never mix two IDs into a third.
    bitmap->setShouldAntialias(false);
    // The bitmap is drawn whole each time, never repaired in parts.
    bitmap->setCutShapesMatchUncut(false);
    const double half = square.n / 2.0;
    const double s = square.scale;
    platform::AffineTransform toBitmap =
        platform::AffineTransform::translation(half - square.point.x / s, half - square.point.y / s);
    toBitmap.scaleBy(1 / s);
    bitmap->concatTransform(toBitmap);
    draw(*bitmap);
    bitmap->restoreGraphicsState();
  }
  return bitmap->rgbaRows();
}

std::optional<std::vector<std::uint8_t>> PVGraphicPicker::frontFirstRows(const PickSquare& square) const
{
  // Each pixel keeps the first graphic that covers it fully: what the whole
  // pass, drawn back to front, leaves on top there. Once every pixel is
  // taken nothing further back can show, and the search stops.
  const int n = square.n;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4, 0);
  std::size_t open = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  for (PVGraphic* graphic : candidates_) {
    if (!reachesOpenPixel(square, graphic->totalBbox(), rows))
      continue;
    const std::optional<std::vector<std::uint8_t>> drawn = drawnRows(
        square, [&](platform::GraphicsContext& bitmap) { graphic->objectIDDrawMe(bitmap, kPickOptions, square.rect()); });
    if (!drawn)
      return std::nullopt;
    for (std::size_t at = 0; at + 3 < rows.size() && at + 3 < drawn->size(); at += 4) {
      if (rows[at + 3] == 255 || (*drawn)[at + 3] != 255)
        continue;
      std::copy_n(drawn->begin() + static_cast<std::ptrdiff_t>(at), 4, rows.begin() + static_cast<std::ptrdiff_t>(at));
      --open;
    }
    if (open == 0)
      break;
  }
  return rows;
}

bool PVGraphicPicker::reachesOpenPixel(const PickSquare& square, const Rect& box, const std::vector<std::uint8_t>& rows)
{
  // The box in bitmap pixels, a pixel wider on each side than any
  // rounding of the drawing could reach. A box that cannot be placed
  // (not finite) is drawn.
  const double half = square.n / 2.0;
  const double left = (box.minX() - square.point.x) / square.scale + half - 1;
  const double right = (box.maxX() - square.point.x) / square.scale + half + 1;
  const double bottom = (box.minY() - square.point.y) / square.scale + half - 1;
  const double top = (box.maxY() - square.point.y) / square.scale + half + 1;
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top))
    return true;
  const int last = square.n - 1;
  const int firstColumn = static_cast<int>(std::clamp(std::floor(left), 0.0, double(last)));
  const int lastColumn = static_cast<int>(std::clamp(std::floor(right), 0.0, double(last)));
  // Rows run from the top; y grows upwards.
  const int firstRow = last - static_cast<int>(std::clamp(std::floor(top), 0.0, double(last)));
  const int lastRow = last - static_cast<int>(std::clamp(std::floor(bottom), 0.0, double(last)));
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = firstColumn; column <= lastColumn; ++column)
      if (rows[(static_cast<std::size_t>(row) * static_cast<std::size_t>(square.n) + column) * 4 + 3] != 255)
        return true;
  return false;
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
