#pragma once
// Apply brush: every selected path and brush stroke (group members too)
// is replaced by the strokes the shared brush applicator paints along it
// with the current brush and the graphic's own pressure curve, in its
// place in its owner and in the selection.
//
// While the user adjusts the brush in apply-brush-to-path mode it runs
// again and again; such a run of applications is one undo step "Apply
// Brush", recorded once the run loop is idle with no button held (the
// queued "finished changing" notification of the attribute changes). Each
// later application re-brushes the previous one's strokes; the step goes
// from the graphics the run first replaced straight to the latest strokes.
// The run keeps, for each graphic it first replaced, the strokes now
// standing for it: a stroke re-brushed hands its original on to the
// strokes made from it, so a graphic that gives more or fewer strokes from
// one application to the next is still recorded against its own original.
//
// A graphic the applicator paints nothing for (a subpath too short, a brush
// type without a tool) is kept as it is. Text glyphs and locked graphics
// keep their form. While a run is open the canvas shows the watch cursor
// and the colour palettes are frozen. With coalesced undos off, the
// strokes are made and nothing is recorded.

#include "platform/gui/windows/Cursor.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/NotificationQueue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class PVDamageArea;
class PVGraphic;
class PVGraphicViewActions;

namespace platform {
class RunLoop;
}

// The private notification that ends a run; the object is the command
// object, with no user information.
inline constexpr char PVGraphicViewActionsApplyBrushFinishedChanging[] =
    "PVGraphicViewActionsApplyBrushFinishedChanging";

class PVApplyBrushRuns {
public:
  // `actions` owns this object; the finishing notification is queued on
  // `loop` and carries `actions` as its object.
  PVApplyBrushRuns(PVGraphicViewActions& actions, platform::RunLoop& loop);
  ~PVApplyBrushRuns();
  PVApplyBrushRuns(const PVApplyBrushRuns&) = delete;
  PVApplyBrushRuns& operator=(const PVApplyBrushRuns&) = delete;

  // One application of the tool context's current brush.
  void applyCurrentBrushSelectedObjects();
  // Records the open run as one step and ends it.
  void applyBrushFinishedChanging();
  bool runOpen() const { return runOpen_; }

private:
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  // A graphic the run replaced first, and the strokes standing for it now.
  struct Original {
    GraphicPtr graphic;
    bool onSelectionList = false;
    std::vector<GraphicPtr> results;
  };
  struct Replacement {
    GraphicPtr graphic;
    bool onSelectionList = false;
    std::vector<GraphicPtr> strokes;
  };

  void openRun();
  void endRun();
  std::vector<GraphicPtr> eligibleGraphics() const;
  std::vector<Replacement> paintReplacements(const std::vector<GraphicPtr>& graphics) const;
  void replace(const Replacement& replacement, PVDamageArea& area);
  // The index in originals_ of the graphic `graphic` stands for, made an
  // original of its own when the run did not make it.
  std::size_t originalIndexOf(const Replacement& replacement);

  PVGraphicViewActions& actions_;
  platform::NotificationQueue queue_;
  platform::ObserverToken observer_;
  bool runOpen_ = false;
  std::vector<Original> originals_;
  std::unordered_map<const PVGraphic*, std::size_t> originalOfStroke_;
  std::shared_ptr<PVDamageArea> savedDamageArea_;
  std::optional<platform::gui::Cursor> savedCursor_;
};
