#include "model/PVDamageArea.h"

#include "geometry/VectorFunctions.h"

namespace {

constexpr std::int64_t kAlreadyCovered = -2;
constexpr std::int64_t kNoCandidate = -1;

double area(const platform::Rect& r)
{
  return r.width() * r.height();
}

}  // namespace

std::shared_ptr<PVDamageArea> PVDamageArea::damageArea()
{
  return std::make_shared<PVDamageArea>();
}

void PVDamageArea::addDamageRect(const platform::Rect& r)
{
  // From now on the area cannot say which graphics changed, so it stops
  // keeping them.
  changesKnown_ = false;
  changedGraphics_.clear();
  drawingChanged_ = true;
  addRect(r);
}

void PVDamageArea::addDamageRectOfGraphic(const platform::Rect& r, const std::shared_ptr<PVGraphic>& graphic)
{
  if (!graphic) {
    addDamageRect(r);
    return;
  }
  // A set, not a list searched each time: an attribute change adds every
  // selected group, and a large selection must not cost its square.
  if (changesKnown_)
    changedGraphics_.insert(graphic);
  drawingChanged_ = true;
  addRect(r);
}

void PVDamageArea::addDamageRectOfHighlights(const platform::Rect& r)
{
  highlightsChanged_ = true;
  addRect(r);
}

std::optional<std::vector<std::shared_ptr<PVGraphic>>> PVDamageArea::changedGraphics() const
{
  if (!changesKnown_ || changedGraphics_.empty())
    return std::nullopt;
  std::vector<std::shared_ptr<PVGraphic>> graphics;
  for (const std::weak_ptr<PVGraphic>& g : changedGraphics_) {
    // A graphic gone since cannot say where it lay.
    std::shared_ptr<PVGraphic> graphic = g.lock();
    if (!graphic)
      return std::nullopt;
    graphics.push_back(std::move(graphic));
  }
  return graphics;
}

void PVDamageArea::addRect(const platform::Rect& r)
{
  if (useTotalDamageRect_) {
    totalDamageRect_ = platform::unionRect(totalDamageRect_, r);
    return;
  }
  std::int64_t candidate = mergeCandidate(r);
  if (candidate == kAlreadyCovered)
    return;
  if (candidate != kNoCandidate) {
    // The grown rectangle is not merged further with the others.
    damageRects_[candidate] = platform::unionRect(damageRects_[candidate], r);
    return;
  }
  damageRects_[numRects_++] = r;
  if (numRects_ == maxNumRects) {
    useTotalDamageRect_ = true;
    for (const platform::Rect& kept : damageRects_)
      totalDamageRect_ = platform::unionRect(totalDamageRect_, kept);
  }
}

std::int64_t PVDamageArea::mergeCandidate(const platform::Rect& r) const
{
  std::int64_t best = kNoCandidate;
  double bestSaving = -1;
  for (std::int64_t i = 0; i < numRects_; ++i) {
    const platform::Rect& kept = damageRects_[i];
    if (kept == r || platform::containsRect(kept, r))
      return kAlreadyCovered;
    double saving = area(kept) + area(r) - area(platform::unionRect(r, kept));
    if (saving > 0 && saving > bestSaving) {
      bestSaving = saving;
      best = i;
    }
  }
  return best;
}

std::vector<platform::Rect> PVDamageArea::rectsToRepair(double safetyMargin) const
{
  std::vector<platform::Rect> rects;
  if (useTotalDamageRect_) {
    rects.push_back(outsetRect(totalDamageRect_, safetyMargin));
    return rects;
  }
  for (const platform::Rect& kept : damageRects())
    rects.push_back(outsetRect(kept, safetyMargin));
  return rects;
}
