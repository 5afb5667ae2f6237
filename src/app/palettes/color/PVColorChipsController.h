#pragma once
// The "Design Colors" palette: the colour table of the active document's
// design as a grid of colour wells in table order, 15 cells of 34 points a
// row, the label taking the first four cells of the top row. Editing a
// well through the colour panel recolours that table colour in the canvas's
// colorway at once; a burst of changes becomes one undo step, written when
// the burst's queued notification arrives (it waits while a button is
// held, so a whole colour-panel drag is one step).
//
// The grid follows the table: a change of the canvas's colorway and the
// documents' panel updates rebuild it at once. Colours entering or leaving
// the table leave it behind until the run loop comes round, so that a
// burst of events each adding a colour grows the grid once; whatever reads
// or shows the grid before then (its wells, the panel's size or pixels, a
// click or drop on it) catches it up first. While colour-interface updates
// are frozen (batch colour changes, undo) table changes are ignored;
// thawing rebuilds once.

#include "app/palettes/framework/PVPaletteController.h"

#include "platform/color/Color.h"
#include "platform/runtime/NotificationQueue.h"
#include "platform/runtime/RunLoop.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class PVColor;
class PVColorWell;
class PVColorwayManager;
class QLabel;
class QScrollBar;
namespace platform::gui {
class View;
}

inline constexpr char PVColorwayColorFinishedChanging[] = "PVColorwayColorFinishedChanging";

class PVColorChipsController : public PVPaletteController {
public:
  static constexpr double kCellSize = 34;
  static constexpr int kColumns = 15;
  // Cells of the top row the label takes.
  static constexpr int kLabelCells = 4;
  static constexpr int kInitialWells = 10;
  // Where wells beyond the table wait, outside the panel.
  static constexpr platform::Point kParkedOrigin{1000, 1000};

  static PVColorChipsController& sharedPalette();
  static bool exists();

  PVColorChipsController();
  ~PVColorChipsController() override;

  void validate() override;
  void orderFront() override;
  void orderOut() override;
  // Adopts the canvas even when it already is the owning one.
  void newOwningView(const PVActiveCanvas* canvas) override;
  void setColorUIUpdatesFrozen(bool frozen) override { setIgnoresColorChangeNotifications(frozen); }

  // Switched on, it catches the grid up first; switched off, it rebuilds
  // the grid.
  void setIgnoresColorChangeNotifications(bool ignores);
  bool ignoresColorChangeNotifications() const { return ignoresColorChangeNotifications_; }
  // The action of every well, for each change the colour panel makes.
  void setNewColor(platform::gui::ActionSender* sender);
  // Records the open burst as one undo step.
  void colorwayColorFinishedChanging();

  // The grid's frame for table colour `index`, in the grid (y down from
  // the label's row at the top).
  static platform::Rect wellFrame(std::size_t index);
  // The content size of a grid of `count` colours.
  static platform::Size contentSizeFor(std::size_t count);

  // These read the grid caught up with the table.
  const std::vector<PVColorWell*>& colorWells();
  QLabel* colorwayNameTextField();
  // The scroll bar shown when the grid is taller than the screen lets the
  // panel be; hidden otherwise.
  QScrollBar* gridScroller();
  // How many times the grid was rebuilt (each validation with a canvas).
  std::size_t rebuildCount();

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  PVColorWell* newColorWell();
  // A table change leaves the colours it did not move as they are; a
  // validation looks at every well's colour again.
  enum class Refresh { ChangedColors, AllColors };
  void rebuildGrid(PVActiveCanvas& canvas, Refresh refresh);
  // Parks the wells beyond a table of `count` colours; those before it
  // belong in their cells.
  void parkWellsFrom(std::size_t count);
  // Fits the grid of a table of `count` colours into the panel and places
  // the wells of the rows shown.
  void fitGridToTable(std::size_t count, Refresh refresh);
  // A well that belongs in a cell but has not been put there (its row was
  // not shown) takes its colour when it is.
  static bool waitsToBePlaced(const PVColorWell& well);
  // Puts the wells that belong in cells of the rows shown there.
  void placeShownWells();
  // Puts wells `from` to `to` that belong in cells there, with the colours
  // they waited for.
  void placeWellsInRange(std::size_t from, std::size_t to);
  // The rows of the grid its wells cover whole, as drawn now: the panel
  // need not paint its grey there first. Empty when there are none.
  platform::Rect areaCoveredByWells() const;
  // The wells that may draw in `area` of the grid, in drawing order.
  std::vector<platform::gui::View*> wellsMeeting(const platform::Rect& area) const;
  // Marks a cell of the grid for drawing with what lies under the wells.
  void markCellForRedrawing(const platform::Rect& cell);
  // Drops the drawing marks of wells `from` to `to` that lie outside the
  // part of the grid shown.
  void forgetMarksOutsideShownRows(std::size_t from, std::size_t to);
  void showColor(PVColorWell& well, const std::shared_ptr<PVColor>& color);
  void resizePanelToContent(platform::Size content);
  // Fits the grid of `grid` size into the panel: whole when the screen has
  // room, else as tall as the screen allows, with the scroll bar beside it.
  void fitGridIntoPanel(platform::Size grid);
  double tallestContentHeight() const;
  void scrollGrid(int value);
  // The grid of `grid` size in the clip view, scrolled `value` down.
  void placeGrid(platform::Size grid, int value);
  void postColorwayColorChangedNotification(const PVColor& color) const;
  // Table changes leave the grid behind until the loop comes round.
  void colorwayResized();
  // Brings a grid left behind up to date, in a shown palette.
  void catchUpWithTable();

  std::vector<PVColorWell*> colorWells_;
  // The table colour each well in a cell was last given, and how many wells
  // belong in cells (the others are parked; of these, those in rows not
  // shown may still wait at the parking place, or not be made yet).
  std::vector<std::weak_ptr<PVColor>> shownColors_;
  // The table they came from and its rearrangement count then: while both
  // stand, the table only grew at its end and only the new tail is looked at.
  std::weak_ptr<PVColorwayManager> shownTable_;
  std::uint64_t shownRearrangements_ = 0;
  std::size_t placedWells_ = 0;
  // Where the grid's top was last placed: the clip view's top in the
  // panel and the scroll value.
  std::optional<std::pair<double, int>> placedGridTop_;
  // The label's top within the top row (Qt's y, down from the row's top).
  int labelTopInRow_ = 0;
  // The grid size the panel was last fitted to.
  std::optional<platform::Size> fittedGrid_;
  bool ignoresColorChangeNotifications_ = false;
  QLabel* colorwayNameTextField_ = nullptr;
  // The wells and the label lie in the grid view, which the clip view shows
  // whole or, on a short screen, a panel's height of at a time.
  platform::gui::View* gridClipView_ = nullptr;
  platform::gui::View* gridView_ = nullptr;
  QScrollBar* gridScroller_ = nullptr;
  // The open burst: the colour edited, in which colorway, and its value
  // before the burst. The colour is held, so that undo restores it even
  // after it left the table.
  PVCanvasReference burstCanvas_;
  std::shared_ptr<PVColor> savedPVColorForCoalescedUndo_;
  std::int64_t savedColorway_ = 0;
  std::optional<platform::Color> savedOldNSColorForCoalescedUndo_;
  bool colorsSavedForCoalescing_ = false;
  // The table changed since the grid last followed it.
  bool gridBehind_ = false;
  platform::PerformId catchUpTurn_;
  std::size_t rebuildCount_ = 0;
  platform::NotificationQueue notificationQueue_;
  std::vector<platform::ObserverToken> observers_;
  // Undo entries hold this weakly: tests make and drop palettes.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};
