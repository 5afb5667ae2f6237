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
