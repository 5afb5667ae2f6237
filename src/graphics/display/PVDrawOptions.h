#pragma once
// What one drawing is for: the switches that writers of PDF, bitmaps,
// prints and clipboard data choose, and the shadow scale. The options travel
// with the graphics context through every draw call, so drawing code reads
// them where it draws and two drawings with different options can run at
// once (an export beside a redraw, two designs on two threads).
//
// The shadow scale turns the shadow lengths stored in graphics (points)
// into device lengths for this drawing, so that shadows look the same at
// every magnification and in every output; 0 draws shadows without offset
// or blur.
//
// A view that keeps its drawing as it stood at one step (just below a
// graphic of one display list) names that step: the list tells it when the
// drawing reaches it, or, when the view put the kept pixels back, starts
// the drawing there and leaves out everything below. A view that keeps its
// drawing as it stood just below the selection's highlights names that
// step too: reached after the last layer, or, when put back, leaving out
// the background and every layer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class PVDisplayList;

// The graphics a pixel drawing draws of each display list, by position,
// lowest first: those wholly hidden under opaque graphics above them are
// left out. A list not named draws the graphics it picks.
struct PVDrawingPlan {
  std::vector<std::pair<const PVDisplayList*, std::vector<std::uint32_t>>> lists;

  const std::vector<std::uint32_t>* positionsFor(const PVDisplayList* list) const
  {
    for (const auto& [planned, positions] : lists)
      if (planned == list)
        return &positions;
    return nullptr;
  }
};

struct PVDrawingStep {
  const PVDisplayList* list = nullptr;
  // The graphics from this position on lie above the step.
  std::size_t position = 0;
  // Called once, before the first graphic above the step is drawn (or at
  // the end of the list when none is).
  std::function<void()> reached;
  // The drawing's target already holds everything below the step.
  bool startsHere = false;
};

struct PVDrawOptions {
  bool suppressShadows = false;
  bool suppressHilite = false;
  bool suppressPageBounds = false;
  // The canvas fills with clear colour instead of the background colour.
  bool suppressBackground = false;
  // Display lists draw only their selected graphics.
  bool selectedOnly = false;
  bool drawingToPDF = false;
  bool drawingToBitmap = false;
  double shadowScale = 0;
  const PVDrawingStep* step = nullptr;
  // Just below the selection's highlights; its list and position are unused.
  const PVDrawingStep* highlights = nullptr;
  const PVDrawingPlan* plan = nullptr;

  friend bool operator==(const PVDrawOptions&, const PVDrawOptions&) = default;
};
