#pragma once
// The parts of a design that one edit uncovered or covered, so that the
// canvas redraws only those. An edit fills one area, hands it to the undoer
// for its undo and redo, and posts it with the change notification.
//
// The area keeps at most ten rectangles. A new rectangle is merged into the
// kept one where that saves the most area; otherwise it is kept on its own.
// Once ten are kept, the area turns into their single union and only grows
// it from then on: a repair never redraws more than ten rectangles.
// Rectangles are never removed.

#include "platform/values/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

class PVGraphic;

class PVDamageArea {
public:
  static constexpr std::int64_t maxNumRects = 10;

  // An empty area, shared by the undo entries and notifications that carry it.
  static std::shared_ptr<PVDamageArea> damageArea();

  void addDamageRect(const platform::Rect& r);
  // The same, for a rectangle that only `graphic` changed. While every
  // rectangle comes with its graphic, the area knows which graphics the
  // edit changed: a view that keeps what lies below them need not draw
  // that again.
  void addDamageRectOfGraphic(const platform::Rect& r, const std::shared_ptr<PVGraphic>& graphic);
  // The graphics that changed, or none when some rectangle came without
  // its graphic (or none came).
  std::optional<std::vector<std::shared_ptr<PVGraphic>>> changedGraphics() const;
  // The same, for a rectangle where only the selection's highlights
  // changed: a graphic chosen or let go. While every rectangle comes that
  // way the drawing below the highlights stays as it was, and a view that
  // keeps it need only draw the highlights again.
  void addDamageRectOfHighlights(const platform::Rect& r);
  bool changesOnlyHighlights() const { return highlightsChanged_ && !drawingChanged_; }

  // The rectangles kept so far, in the order they were added (they stay
  // stored after the switch to the union, but are no longer used).
  std::span<const platform::Rect> damageRects() const
  {
    return {damageRects_.data(), static_cast<std::size_t>(numRects_)};
  }
  std::int64_t numRects() const { return numRects_; }
  bool useTotalDamageRect() const { return useTotalDamageRect_; }
  // The zero rectangle until the list fills up.
  const platform::Rect& totalDamageRect() const { return totalDamageRect_; }

  // What a repair redraws: the union once the list filled up, otherwise the
  // kept rectangles; each grown by `safetyMargin` on every side. The canvas
  // aligns them to its pixels and draws them.
  std::vector<platform::Rect> rectsToRepair(double safetyMargin = 0) const;

private:
  void addRect(const platform::Rect& r);
  // Index of the kept rectangle that absorbs r with the largest positive
  // saving of area (the earliest on a tie); -1 for none, -2 when a kept
  // rectangle already covers r.
  std::int64_t mergeCandidate(const platform::Rect& r) const;

  std::int64_t numRects_ = 0;
  std::array<platform::Rect, maxNumRects> damageRects_{};
  platform::Rect totalDamageRect_;
  bool useTotalDamageRect_ = false;
  std::set<std::weak_ptr<PVGraphic>, std::owner_less<>> changedGraphics_;
  bool changesKnown_ = true;
  bool highlightsChanged_ = false;
  bool drawingChanged_ = false;
};
