#include "app/palettes/color/PVColorChipsController.h"

#include "app/palettes/framework/PVPaletteBackgroundView.h"
#include "canvas/view/PVGraphicView.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorwayManager.h"
#include "model/PVDesignChanged.h"
#include "model/PVUndoer.h"
#include "options/wells/PVColorWell.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/windows/View.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

PVColorChipsController* sharedChips = nullptr;

// The index of the grid's last row for `count` colours (the label row
// counts as cells 0 to 3).
std::size_t lastRowFor(std::size_t count)
{
  return (count + PVColorChipsController::kLabelCells - 1) / PVColorChipsController::kColumns;
}

// The grid counts its rows from the top, where the label is: a colour added
// to the table takes the next cell and leaves every well in place. It draws
// nothing of its own, so a row added below what is shown draws only that row.
class TopDownGridView : public platform::gui::View {
public:
  using WellsMeeting = std::function<std::vector<platform::gui::View*>(const platform::Rect&)>;
  TopDownGridView(const platform::Rect& frame, std::function<platform::Rect()> coveredByWells,
                  WellsMeeting wellsMeeting)
      : View(frame), coveredByWells_(std::move(coveredByWells)), wellsMeeting_(std::move(wellsMeeting))
  {
    // Wells are opaque, and fill whole rows of cells: the panel's grey
    // under them is not painted only to be painted over.
    setSubviewsCoverOpaquely(true);
  }
  bool isFlipped() const override { return true; }
  bool preservesContentDuringLiveResize() const override { return true; }
  bool drawsContent() const override { return false; }
  platform::Rect areaCoveredBySubviews() const override { return coveredByWells_(); }
  std::vector<View*> subviewsMeeting(const platform::Rect& area) const override { return wellsMeeting_(area); }
  // Each well lies in its own cell or outside the grid: none overlaps
  // another, and those of the area are stamped in one loop, a device row
  // across each row of cells at a time.
  std::vector<View*> stampSubviews(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                                   const platform::Rect& area) override
  {
    return stampCellsSideBySide(wellsMeeting_(area), w, toWindow, area);
  }

private:
  std::function<platform::Rect()> coveredByWells_;
  WellsMeeting wellsMeeting_;
};

// The grid's scroll bar, as tall as the screen lets the panel be. Qt's
// raster engine hands each fill of many rows to its threads, in pieces,
// and waits for them: for a bar this narrow the hand-offs cost more than
// the painting. The bar paints what Qt's bar paints, with the same states,
// in bands too short to be handed over, and lays them where Qt would have
// painted. In each band it asks the style only for the parts that reach
// it: the groove everywhere, the slider and arrows where they lie.
class BandedScrollBar : public QScrollBar {
public:
  using QScrollBar::QScrollBar;

protected:
  void paintEvent(QPaintEvent* event) override
  {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = activeControl();
    // A pressed arrow or page area repeats its action while the pointer
    // stays on it; the slider is down until released.
    if (isSliderDown() || repeatAction() != SliderNoAction)
      option.state |= QStyle::State_Sunken;
    // Each band is painted into an image of its own: the style sets clips
    // of its own, so only the image's edges keep it within the band. The
    // bands meet at whole device pixels, at any scale.
    const double scale = devicePixelRatioF();
    const QRect dirty = event->rect();
    const int top = static_cast<int>(std::floor(dirty.top() * scale));
    const int bottom = static_cast<int>(std::ceil((dirty.bottom() + 1) * scale));
    const int bandHeight = bandPixels(scale);
    QImage band(static_cast<int>(std::ceil(width() * scale)), bandHeight, QImage::Format_ARGB32_Premultiplied);
    if (band.isNull())
      return;
    band.setDevicePixelRatio(scale);
    QPainter painter(this);
    const std::vector<std::pair<QStyle::SubControl, QRect>> parts = partRects(option);
    for (int y = top; y < bottom; y += bandHeight) {
      band.fill(Qt::transparent);
      option.subControls = partsMeeting(parts, y / scale, (y + bandHeight) / scale);
      {
        QPainter bandPainter(&band);
        bandPainter.translate(0, -y / scale);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &bandPainter, this);
      }
      painter.drawImage(QPointF(0, y / scale), band);
    }
  }

  void mousePressEvent(QMouseEvent* event) override
  {
    QScrollBar::mousePressEvent(event);
    pressed_ = isSliderDown() ? QStyle::SC_ScrollBarSlider : controlRepeating();
  }

  void mouseReleaseEvent(QMouseEvent* event) override
  {
    QScrollBar::mouseReleaseEvent(event);
    if (!(event->buttons() & ~event->button()))
      pressed_ = QStyle::SC_None;
  }

  void hideEvent(QHideEvent* event) override
  {
    QScrollBar::hideEvent(event);
    pressed_ = QStyle::SC_None;
  }

private:
  // A band's height in device pixels at `scale`. Qt's raster engine counts
  // the spans of a fill, and hands 96 or more to its threads: a filled
  // rectangle gives one a row and a few more, but an edge line wider than
  // a device pixel (any line of the style above scale 1) is filled as a
  // ring, two a row. Bands of 94 were handed over at scale 1, and of 48 at
  // scales 1.5 and 2.
  static int bandPixels(double scale) { return scale > 1 ? 40 : 80; }
  // How far past its rectangle a part may paint (a frame, a shadow), in
  // points: a band this near a part still asks for it.
  static constexpr int kPartReach = 4;

  // Each part the style paints on its own, with its rectangle, the groove
  // apart: it lies under everything and is painted in every band.
  std::vector<std::pair<QStyle::SubControl, QRect>> partRects(const QStyleOptionSlider& option) const
  {
    std::vector<std::pair<QStyle::SubControl, QRect>> parts;
    for (const QStyle::SubControl part :
         {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddPage,
          QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast,
          QStyle::SC_ScrollBarSlider})
      parts.emplace_back(part, style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this));
    return parts;
  }

  // The parts to ask for in a band from `top` to `bottom` (points): the
  // groove, and those that reach it. Asking for all in every band costs a
  // band as much as the whole bar.
  static QStyle::SubControls partsMeeting(const std::vector<std::pair<QStyle::SubControl, QRect>>& parts,
                                          double top, double bottom)
  {
    QStyle::SubControls wanted = QStyle::SC_ScrollBarGroove;
    for (const auto& [part, rect] : parts) {
      if (rect.isEmpty())
        continue;
      if (rect.top() - kPartReach < bottom && rect.bottom() + 1 + kPartReach > top)
        wanted |= part;
    }
    return wanted;
  }

  QStyle::SubControl controlRepeating() const
  {
    switch (repeatAction()) {
    case SliderSingleStepAdd:
      return QStyle::SC_ScrollBarAddLine;
    case SliderSingleStepSub:
      return QStyle::SC_ScrollBarSubLine;
    case SliderPageStepAdd:
      return QStyle::SC_ScrollBarAddPage;
    case SliderPageStepSub:
      return QStyle::SC_ScrollBarSubPage;
    case SliderToMinimum:
      return QStyle::SC_ScrollBarFirst;
    case SliderToMaximum:
      return QStyle::SC_ScrollBarLast;
    default:
      return QStyle::SC_None;
    }
  }

  // The pressed part while a button is held, whether or not the pointer is
  // still on it; else the part under the pointer.
  QStyle::SubControl activeControl() const
  {
    if (isSliderDown())
      return QStyle::SC_ScrollBarSlider;
    if (pressed_ != QStyle::SC_None)
      return pressed_;
    if (!underMouse())
      return QStyle::SC_None;
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, mapFromGlobal(QCursor::pos()), this);
  }

  QStyle::SubControl pressed_ = QStyle::SC_None;
};

}  // namespace

PVColorChipsController& PVColorChipsController::sharedPalette()
{
  if (!sharedChips)
    sharedChips = new PVColorChipsController;  // lives as long as the process
  return *sharedChips;
}

bool PVColorChipsController::exists()
{
  return sharedChips != nullptr;
}

PVColorChipsController::PVColorChipsController()
{
  platform::NotificationCenter& center = notificationCenter();
  observers_.push_back(center.addObserver(PVGraphicColorwayResized, nullptr, [this](const auto&) { colorwayResized(); }));
  observers_.push_back(center.addObserver(PVColorwayNumberChanged, nullptr, [this](const auto& n) {
    if (owningView() == n.object)
      validate();
  }));
  observers_.push_back(center.addObserver(PVColorwayColorFinishedChanging, this,
                                          [this](const auto&) { colorwayColorFinishedChanging(); }));
  loadPalette("PVColorChipsController");
}

void PVColorChipsController::orderFront()
{
  // It validates.
  gridBehind_ = false;
  PVPaletteController::orderFront();
}

PVColorChipsController::~PVColorChipsController()
{
  if (platform::gui::Window* panel = palettePanel())
    panel->setCatchUpHandler({});
  platform::RunLoop::main().cancel(catchUpTurn_);
  for (PVColorWell* well : colorWells_)
    well->deactivate();
}

void PVColorChipsController::awakeFromPalette()
{
  platform::gui::Window* panel = palettePanel();
  panel->setFrameAutosaveName("PVColorChipsController");
  // Colours pasted or dropped one event at a time grow the grid a row at
  // a time: the panel draws what they changed once the loop comes round.
  panel->setDisplaysOncePerLoopTurn(true);
  // Its height follows the table, up to the screen's.
  panel->setKeepsLargestBackingStore(true);
  // A row at a time, too: its frame is written once it holds still, not
  // at each row.
  panel->setSavesFrameWhenSettled(true);
  // Table changes wait for the loop to come round; the panel's size, its
  // pixels and the events it hands on must not see the grid behind.
  panel->setCatchUpHandler([this] { catchUpWithTable(); });
  platform::gui::View* content = panel->contentView();
  // Growing by rows, the panel keeps the pixels of what did not move: the
  // grid marks its part whenever it moves in the panel (see placeGrid).
  if (auto* background = dynamic_cast<PVPaletteBackgroundView*>(content))
    background->setPreservesContentDuringLiveResize(true);
  // The interface file's holder becomes the grid's clip view: the label
  // it holds moves into the grid below, and nothing is left lying under the
  // grid.
  gridClipView_ = paletteLayoutView();
  if (gridClipView_) {
    gridClipView_->setFrame(content->bounds());
  } else {
    gridClipView_ = new platform::gui::View(content->bounds());
    content->addSubview(gridClipView_);
  }
  gridView_ = new TopDownGridView(
      content->bounds(), [this] { return areaCoveredByWells(); },
      [this](const platform::Rect& area) { return wellsMeeting(area); });
  gridClipView_->addSubview(gridView_);
  // The grid and its wells draw into the panel's image, and nothing of Qt's
  // lives in it: Qt, painting the panel, would walk every well (each with
  // its updates off, see newColorWell) only to paint none.
  gridView_->setUpdatesEnabled(false);
  gridScroller_ = new BandedScrollBar(Qt::Vertical, content);
  gridScroller_->hide();
  QObject::connect(gridScroller_, &QScrollBar::valueChanged, [this](int value) { scrollGrid(value); });
  if (colorwayNameTextField_) {
    // The label moves with the top row and keeps its offset within it. It
    // lies over the grid, in the clip view: Qt paints nothing inside the
    // grid, the label's text neither.
    const QWidget* layout = colorwayNameTextField_->parentWidget();
    const int layoutHeight = layout ? layout->height() : 0;
    const int offsetInRow = layoutHeight - colorwayNameTextField_->y() - colorwayNameTextField_->height();
    labelTopInRow_ = static_cast<int>(kCellSize) - offsetInRow - colorwayNameTextField_->height();
    const int x = colorwayNameTextField_->x();
    colorwayNameTextField_->setParent(gridClipView_);
    colorwayNameTextField_->move(x, labelTopInRow_);
    colorwayNameTextField_->setText(QString::fromStdString(platform::localized("Design Colors")));
    colorwayNameTextField_->setAutoFillBackground(false);
    colorwayNameTextField_->setFrameShape(QFrame::NoFrame);
    colorwayNameTextField_->raise();
    colorwayNameTextField_->show();
  }
  for (int i = 0; i < kInitialWells; ++i)
    newColorWell();
  // Sized before it is first shown as for no colours (the label's row, as
  // wide as its title needs): first placed at the size it then has, it
  // does not widen over the palette placed beside it once it catches up.
  fitGridToTable(0, Refresh::AllColors);
}

const platform::gui::InterfaceOwner::OutletTable& PVColorChipsController::outletTable() const
{
  static const OutletTable table(
      &PVPaletteController::outletTable(),
      {{"colorwayNameTextField", OutletTable::member(&PVColorChipsController::colorwayNameTextField_)}});
  return table;
}

const platform::gui::ActionTable& PVColorChipsController::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(&PVPaletteController::actionTable(),
                                 {{"setNewColor:", ActionTable::member(&PVColorChipsController::setNewColor)}});
  return table;
}

PVColorWell* PVColorChipsController::newColorWell()
{
  auto* well = new PVColorWell(platform::Rect(kParkedOrigin, {kCellSize, kCellSize}));
  // Without a canvas the wells are disabled (see validate).
  well->setEnabled(owningView() != nullptr);
  well->enableToolTip();
  well->setTarget(this);
  well->setAction("setNewColor:");
  // Well i always comes back to cell i: parking leaves its widget there.
  well->setLeavesWidgetWhileOutside(true);
  // A well draws into the panel's image, which the panel hands to Qt whole
  // (see View): Qt has nothing to paint for it. Left to Qt, each well shown
  // would be marked for painting on its own, and Qt looks at every sibling
  // above each widget marked, so a grid of a thousand wells grown at once
  // would cost a million looks; a well hidden or moved still has Qt repaint
  // the panel where it lay.
  well->setUpdatesEnabled(false);
  if (gridView_)
    gridView_->addSubview(well);
  colorWells_.push_back(well);
  return well;
}

const std::vector<PVColorWell*>& PVColorChipsController::colorWells()
{
  catchUpWithTable();
  // Read, every well is made and where it belongs, shown or not.
  placeWellsInRange(0, placedWells_);
  return colorWells_;
}

QLabel* PVColorChipsController::colorwayNameTextField()
{
  catchUpWithTable();
  return colorwayNameTextField_;
}

QScrollBar* PVColorChipsController::gridScroller()
{
  catchUpWithTable();
  return gridScroller_;
}

std::size_t PVColorChipsController::rebuildCount()
{
  catchUpWithTable();
  return rebuildCount_;
}

// --- Geometry -----------------------------------------------------------------------

platform::Rect PVColorChipsController::wellFrame(std::size_t index)
{
  const std::size_t cell = index + kLabelCells;
  const std::size_t column = cell % kColumns;
  const std::size_t row = cell / kColumns;
  return platform::Rect(kCellSize * static_cast<double>(column), kCellSize * static_cast<double>(row), kCellSize,
                        kCellSize);
}

platform::Size PVColorChipsController::contentSizeFor(std::size_t count)
{
  const std::size_t cells = std::min<std::size_t>(count + kLabelCells, kColumns);
  return {kCellSize * static_cast<double>(cells), kCellSize * static_cast<double>(lastRowFor(count) + 1)};
}

// --- Validation -----------------------------------------------------------------------

void PVColorChipsController::validate()
{
  // It rebuilds every well.
  gridBehind_ = false;
  PVPaletteController::validate();
  PVActiveCanvas* canvas = owningView();
  if (!canvas) {
    for (PVColorWell* well : colorWells_)
      well->setEnabled(false);
    if (colorwayNameTextField_)
      colorwayNameTextField_->setEnabled(false);
    return;
  }
  rebuildGrid(*canvas, Refresh::AllColors);
}

void PVColorChipsController::rebuildGrid(PVActiveCanvas& canvas, Refresh refresh)
{
  ++rebuildCount_;
  const std::shared_ptr<PVColorwayManager> table = canvas.colorwayManager();
  const std::size_t count = table ? static_cast<std::size_t>(table->numColorsInColorway()) : 0;
  // Wells are made when their rows are first shown or the wells are read
  // (see placeWellsInRange): of a long table, most rows are not shown.

  // The wells this rebuild moves or recolours.
  const std::size_t firstMoved = std::min(placedWells_, count);
  const std::size_t endMoved = std::min(std::max(placedWells_, count), colorWells_.size());
  parkWellsFrom(count);
  if (colorwayNameTextField_ && !colorwayNameTextField_->isEnabled())
    colorwayNameTextField_->setEnabled(true);
  if (!table) {
    shownColors_.clear();
    shownTable_.reset();
    fitGridToTable(count, refresh);
    forgetMarksOutsideShownRows(firstMoved, endMoved);
    return;
  }
  if (const auto* view = dynamic_cast<const PVGraphicView*>(&canvas))
    table->setCurrentColorway(view->currentColorway());
  const std::vector<std::shared_ptr<PVColor>>& colors = table->getPVColorEnumerator();
  // Colours added one event at a time: only the new tail is looked at.
  const bool onlyAppended = refresh == Refresh::ChangedColors && shownTable_.lock() == table &&
                            shownRearrangements_ == table->rearrangementCount();
  const std::size_t first = onlyAppended ? std::min(shownColors_.size(), colors.size()) : 0;
  shownTable_ = table;
  shownRearrangements_ = table->rearrangementCount();
  shownColors_.resize(colors.size());
  for (std::size_t i = first; i < colors.size(); ++i) {
    // A table that only grew or shrank leaves the wells before the change
    // showing what they showed. Held weakly, a colour that left the table
    // is never mistaken for a new one made where it lay.
    const std::weak_ptr<PVColor>& shown = shownColors_[i];
    if (refresh == Refresh::ChangedColors && !shown.owner_before(colors[i]) && !colors[i].owner_before(shown))
      continue;
    if (i >= colorWells_.size() || waitsToBePlaced(*colorWells_[i])) {
      // Not made yet or waiting at the parking place: given its colour
      // when it is placed; a validation's colour too, as the colour it
      // shows may have changed since.
      if (refresh == Refresh::AllColors)
        shownColors_[i].reset();
      continue;
    }
    showColor(*colorWells_[i], colors[i]);
    shownColors_[i] = colors[i];
  }
  fitGridToTable(count, refresh);
  forgetMarksOutsideShownRows(std::min(firstMoved, first), std::max(endMoved, colors.size()));
}

void PVColorChipsController::fitGridToTable(std::size_t count, Refresh refresh)
{
  // Colours added one event at a time change the grid's size once a row:
  // in between, the panel, clip view and scroll bar stay as they are.
  const platform::Size grid = contentSizeFor(count);
  if (refresh == Refresh::AllColors || fittedGrid_ != grid)
    fitGridIntoPanel(grid);
  placeShownWells();
}

bool PVColorChipsController::waitsToBePlaced(const PVColorWell& well)
{
  // Nothing of Qt's reaches a well at the parking place, and it cannot be
  // seen; an active one is kept up to date, as the colour panel edits the
  // table colour it shows.
  return well.frame().origin == kParkedOrigin && !well.isActive();
}

void PVColorChipsController::forgetMarksOutsideShownRows(std::size_t from, std::size_t to)
{
  if (!gridClipView_ || !gridScroller_)
    return;
  // A well marked below the rows shown would wait in the panel's marks and
  // be looked at when the panel draws, to draw nothing. Whatever reveals
  // it (a scroll, a taller panel) draws the grid where it lies.
  // The clip view shows the grid from the scroll value down (see placeGrid).
  const platform::Size clip = gridClipView_->frame().size;
  const platform::Rect shown(0, static_cast<double>(gridScroller_->value()), clip.width, clip.height);
  for (std::size_t i = from; i < std::min(to, colorWells_.size()); ++i) {
    PVColorWell& well = *colorWells_[i];
    if (well.needsDisplay() && !platform::intersectsRect(well.frame(), shown))
      well.setNeedsDisplay(false);
  }
}

void PVColorChipsController::parkWellsFrom(std::size_t count)
{
  // Wells up to the count placed last belong in cells and the others are
  // parked: only those between the two counts change. A well that belonged
  // in a cell but was never put there is parked already.
  for (std::size_t i = count; i < std::min(placedWells_, colorWells_.size()); ++i) {
    PVColorWell& well = *colorWells_[i];
    if (well.frame().origin == kParkedOrigin)
      continue;
    // A well parked leaves its cell showing its colour until the panel's
    // background is drawn there again; the grid itself draws nothing.
    markCellForRedrawing(well.frame());
    well.setFrame(platform::Rect(kParkedOrigin, {kCellSize, kCellSize}));
  }
  placedWells_ = count;
}

void PVColorChipsController::placeShownWells()
{
  if (!gridClipView_ || !gridScroller_) {
    placeWellsInRange(0, placedWells_);
    return;
  }
  // Each well placed costs Qt's geometry work: of a grid taller than the
  // panel, only the rows the clip view shows are placed, and the others
  // when a scroll, a taller panel or a read of the wells reaches them. The
  // clip view shows the grid from the scroll value down (see placeGrid).
  const double top = static_cast<double>(gridScroller_->value());
  const double bottom = top + gridClipView_->frame().height();
  const auto firstRow = static_cast<std::size_t>(std::max(0.0, std::floor(top / kCellSize)));
  const auto endRow = static_cast<std::size_t>(std::max(0.0, std::ceil(bottom / kCellSize)));
  const auto firstIndexOfRow = [](std::size_t row) {
    const std::size_t cell = row * static_cast<std::size_t>(kColumns);
    return cell > static_cast<std::size_t>(kLabelCells) ? cell - kLabelCells : 0;
  };
  placeWellsInRange(firstIndexOfRow(firstRow), firstIndexOfRow(endRow));
}

void PVColorChipsController::placeWellsInRange(std::size_t from, std::size_t to)
{
  const std::shared_ptr<PVColorwayManager> table = shownTable_.lock();
  const std::vector<std::shared_ptr<PVColor>>* colors = table ? &table->getPVColorEnumerator() : nullptr;
  while (colorWells_.size() < std::min(to, placedWells_))
    newColorWell();
  // The cells put in place are marked in the grid a row's run at a time,
  // not each well for itself: a grid shown anew places hundreds.
  platform::Rect run;
  const auto markRun = [&] {
    if (!platform::isEmptyRect(run))
      gridView_->setNeedsDisplayInRect(run);
    run = platform::Rect();
  };
  for (std::size_t i = from; i < std::min(to, placedWells_); ++i) {
    PVColorWell& well = *colorWells_[i];
    const platform::Rect cell = wellFrame(i);
    if (well.frame() == cell)
      continue;
    if (gridView_ && well.superview() == gridView_) {
      if (!platform::isEmptyRect(run) && (run.minY() != cell.minY() || run.maxX() != cell.minX()))
        markRun();
      run = platform::isEmptyRect(run) ? cell : platform::unionRect(run, cell);
      well.setFrameMarkedBySuperview(cell);
    } else {
      well.setFrame(cell);
    }
    // A well that waited at the parking place takes the colour it missed.
    if (!colors || i >= shownColors_.size() || i >= colors->size())
      continue;
    const std::shared_ptr<PVColor>& color = (*colors)[i];
    const std::weak_ptr<PVColor>& shown = shownColors_[i];
    if (shown.owner_before(color) || color.owner_before(shown)) {
      showColor(well, color);
      shownColors_[i] = color;
    }
  }
  markRun();
}

std::vector<platform::gui::View*> PVColorChipsController::wellsMeeting(const platform::Rect& area) const
{
  // Well i lies in cell i or outside the grid (parked, or waiting for its
  // row to be shown), and the grid holds nothing else that draws: the wells
  // of the cells the area meets, in the order they were added, are all
  // that may draw there.
  std::vector<platform::gui::View*> wells;
  if (platform::isEmptyRect(area))
    return wells;
  const auto cellAt = [](double v) { return static_cast<long>(std::floor(v / kCellSize)); };
  const long firstColumn = std::max(0L, cellAt(area.minX()));
  const long lastColumn = std::min(long{kColumns} - 1, cellAt(area.maxX()));
  const long firstRow = std::max(0L, cellAt(area.minY()));
  const long lastRow = cellAt(area.maxY());
  for (long row = firstRow; row <= lastRow; ++row)
    for (long column = firstColumn; column <= lastColumn; ++column) {
      const long index = row * kColumns + column - kLabelCells;
      if (index < 0)
        continue;
      if (static_cast<std::size_t>(index) >= colorWells_.size())
        return wells;
      wells.push_back(colorWells_[static_cast<std::size_t>(index)]);
    }
  return wells;
}

platform::Rect PVColorChipsController::areaCoveredByWells() const
{
  platform::gui::Window* panel = palettePanel();
  if (!gridClipView_ || !gridView_ || !gridScroller_ || !panel)
    return {};
  // Each pixel is the well's own only where the cells' edges fall between
  // device pixels; else neighbouring wells blend their edges over what
  // lies under them.
  const double scale = panel->imageScale();
  const platform::AffineTransform toWindow = gridView_->boundsToWindowTransform();
  const platform::TransformStruct& t = toWindow.transformStruct();
  if (t.m11 != 1 || t.m12 != 0 || t.m21 != 0 || std::abs(t.m22) != 1 || !platform::isWholeNumber(kCellSize * scale) ||
      !platform::isWholeNumber(t.tX * scale) || !platform::isWholeNumber((panel->contentHeight() - t.tY) * scale))
    return {};
  // The whole rows below the label's, among the rows shown (the clip view
  // shows the grid from the scroll value down), whose wells lie in their
  // cells. Wells are placed and parked in runs (see placeWellsInRange and
  // parkWellsFrom): a row whose first and last wells lie in their cells
  // has all of its wells there.
  const double top = static_cast<double>(gridScroller_->value());
  const double bottom = top + gridClipView_->frame().height();
  const auto firstRow = static_cast<std::size_t>(std::max(1.0, std::floor(top / kCellSize)));
  const auto endShown = static_cast<std::size_t>(std::max(0.0, std::ceil(bottom / kCellSize)));
  const std::size_t endFull = (std::min(placedWells_, colorWells_.size()) + kLabelCells) / kColumns;
  const std::size_t endRow = std::min(endShown, endFull);
  const auto inCell = [&](std::size_t i) { return colorWells_[i]->frame() == wellFrame(i); };
  std::size_t row = firstRow;
  for (; row < endRow; ++row) {
    const std::size_t first = row * kColumns - kLabelCells;
    if (!inCell(first) || !inCell(first + kColumns - 1))
      break;
  }
  if (row <= firstRow)
    return {};
  return platform::Rect(0, kCellSize * static_cast<double>(firstRow), kCellSize * kColumns,
                        kCellSize * static_cast<double>(row - firstRow));
}

void PVColorChipsController::markCellForRedrawing(const platform::Rect& cell)
{
  platform::gui::Window* panel = palettePanel();
  platform::gui::View* content = panel ? panel->contentView() : nullptr;
  if (gridView_ && content)
    content->setNeedsDisplayInRect(gridView_->convertRectToView(cell, content));
}

void PVColorChipsController::showColor(PVColorWell& well, const std::shared_ptr<PVColor>& color)
{
  const platform::Color& shown = color->nsColor();
  if (!well.showsPVColor(color) || well.color() != shown || well.colorSpace() != shown.colorSpace()) {
    well.setColorSpace(shown.colorSpace());
    well.setColor(shown);
    well.setPVColor(color);
  }
  if (!well.isEnabled())
    well.setEnabled(true);
}

void PVColorChipsController::fitGridIntoPanel(platform::Size grid)
{
  if (!gridClipView_ || !gridView_ || !gridScroller_)
    return;
  fittedGrid_ = grid;
  const double tallest = tallestContentHeight();
  const bool scrolls = grid.height > tallest;
  const double shownHeight = scrolls ? tallest : grid.height;
  const double barWidth = scrolls ? gridScroller_->sizeHint().width() : 0;
  resizePanelToContent({grid.width + barWidth, shownHeight});
  // Each frame set re-places every well inside it: only what changed is set.
  const platform::Rect clip(0, 0, grid.width, shownHeight);
  if (gridClipView_->frame() != clip)
    gridClipView_->setFrame(clip);
  const int hidden = scrolls ? static_cast<int>(std::ceil(grid.height - shownHeight)) : 0;
  gridScroller_->setGeometry(static_cast<int>(grid.width), 0, static_cast<int>(barWidth),
                             static_cast<int>(shownHeight));
  gridScroller_->setPageStep(static_cast<int>(shownHeight));
  gridScroller_->setSingleStep(static_cast<int>(kCellSize));
  {
    // The range change may clamp the value; the grid is placed once below.
    const QSignalBlocker quiet(gridScroller_);
    gridScroller_->setRange(0, hidden);
  }
  if (scrolls && gridScroller_->isHidden()) {
    gridScroller_->show();
    // Qt asks for the shown bar's painting by a posted event: taken now,
    // the bar is painted with the grid it comes with, not once more after.
    QCoreApplication::sendPostedEvents(gridScroller_, QEvent::UpdateLater);
  } else if (!scrolls) {
    gridScroller_->hide();
  }
  placeGrid(grid, gridScroller_->value());
}

double PVColorChipsController::tallestContentHeight() const
{
  const auto screen = platform::gui::DisplayScreen::mainScreen();
  const platform::gui::Window* panel = palettePanel();
  if (!screen || !panel)
    return std::numeric_limits<double>::infinity();
  const double titleBar = panel->frame().height() - panel->contentSize().height;
  // Whole rows only, and always the label's row.
  const double rows = std::floor((screen->visibleFrame().height() - titleBar) / kCellSize);
  return kCellSize * std::max(1.0, rows);
}

void PVColorChipsController::scrollGrid(int value)
{
  if (gridView_)
    placeGrid(gridView_->frame().size, value);
}

void PVColorChipsController::placeGrid(platform::Size grid, int value)
{
  if (!gridClipView_ || !gridView_)
    return;
  // Value 0 shows the top rows, the label's among them; y runs up. Size
  // and place are set together: a grid grown below what is shown keeps its
  // top where it was, and only the new row is drawn.
  const double top = gridClipView_->frame().height() - grid.height;
  const platform::Rect frame(platform::Point(0, top + static_cast<double>(value)), grid);
  if (gridView_->frame() != frame)
    gridView_->setFrame(frame);
  if (colorwayNameTextField_)
    colorwayNameTextField_->move(colorwayNameTextField_->x(), gridView_->y() + labelTopInRow_);
  // Moved in the panel (scrolled, clamped by a shorter grid, or the panel
  // grown or shrunk), the wells are drawn where they now lie, but the grid
  // draws nothing of its own: the label's cells and the empty ones of the
  // last row need the panel's background again. A grid that only grew
  // below its top keeps its place.
  const std::pair<double, int> gridTop{gridClipView_->frame().maxY(), value};
  if (placedGridTop_ != gridTop) {
    placedGridTop_ = gridTop;
    if (platform::gui::View* content = gridClipView_->superview())
      content->setNeedsDisplayInRect(gridClipView_->frame());
  }
  placeShownWells();
}

void PVColorChipsController::resizePanelToContent(platform::Size content)
{
  platform::gui::Window* panel = palettePanel();
  if (!panel)
    return;
  // Never so narrow that the title bar cuts the panel's title.
  content.width = std::max(content.width, std::ceil(panel->contentWidthShowingTitle()));
  // Wells mark themselves when they change: redrawing the whole panel for
  // each table change would cost as much as the table is long.
  const platform::Size present = panel->contentSize();
  if (present.width == content.width && present.height == content.height)
    return;
  // The panel keeps its lower-left corner: the label's row grows upwards.
  // A frame still to be set once the window manager frames the panel
  // (restored at launch) keeps its top-left corner, as it was left; a
  // panel not placed yet has no corner to keep.
  const bool keepsLowerLeft = !panel->hasFrameAwaitingWindowManager() && !panel->placesItselfWhereFree();
  const platform::Point origin = panel->frame().origin;
  panel->setContentSize(content);
  if (keepsLowerLeft)
    panel->setFrameOrigin(origin);
}

void PVColorChipsController::newOwningView(const PVActiveCanvas* canvas)
{
  setView(canvas);
  validate();
}

void PVColorChipsController::orderOut()
{
  PVPaletteController::orderOut();
  // No well may stay connected to the colour panel while hidden. A grid
  // behind is left so: every well there is, placed or to be parked, lets
  // go, and showing the palette again validates.
  for (PVColorWell* well : colorWells_)
    well->deactivate();
}

// --- Following the table ------------------------------------------------------------------

void PVColorChipsController::colorwayResized()
{
  if (ignoresColorChangeNotifications_ || gridBehind_)
    return;
  // A paste that adds a thousand colours posts a thousand times in one
  // event, and colours added one event at a time come a burst to a turn:
  // the grid follows once, when the loop comes round. A hidden palette
  // waits: showing it validates.
  gridBehind_ = true;
  if (!catchUpTurn_ && isVisible())
    catchUpTurn_ = platform::RunLoop::main().performAfterDelay(0, [this] {
      catchUpTurn_ = platform::PerformId();
      catchUpWithTable();
    });
}

void PVColorChipsController::catchUpWithTable()
{
  if (!gridBehind_ || !isVisible())
    return;
  gridBehind_ = false;
  if (ignoresColorChangeNotifications_)
    return;
  PVPaletteController::validate();
  if (PVActiveCanvas* canvas = owningView())
    rebuildGrid(*canvas, Refresh::ChangedColors);
  else
    validate();
}

void PVColorChipsController::setIgnoresColorChangeNotifications(bool ignores)
{
  // Frozen, the grid stays as the changes before the freeze left it.
  if (ignores)
    catchUpWithTable();
  else
    validate();
  ignoresColorChangeNotifications_ = ignores;
}

// --- Recolouring ---------------------------------------------------------------------------------

void PVColorChipsController::setNewColor(platform::gui::ActionSender* sender)
{
  // The well edits the table colour it shows.
  catchUpWithTable();
  auto* well = dynamic_cast<PVColorWell*>(sender);
  PVActiveCanvas* canvas = owningView();
  if (!well || !canvas)
    return;
  const std::shared_ptr<PVColor> color = well->pvColor();
  const std::optional<platform::Color> newColor = well->color();
  if (!color || !newColor || color->nsColor() == *newColor)
    return;
  if (!colorsSavedForCoalescing_) {
    burstCanvas_ = PVCanvasReference(canvas);
    savedPVColorForCoalescedUndo_ = color;
    savedColorway_ = color->activeColorway();
    savedOldNSColorForCoalescedUndo_ = color->nsColor();
    colorsSavedForCoalescing_ = true;
  }
  color->changeNSColor(*newColor, color->activeColorway());
  notificationQueue_.enqueueWhenIdle({PVColorwayColorFinishedChanging, this, {}});
  postColorwayColorChangedNotification(*color);
  postDesignChanged(canvas->currentDesign(), PVDesignChangeGraphicsChanged);
}

void PVColorChipsController::colorwayColorFinishedChanging()
{
  const std::shared_ptr<PVColor> color = std::move(savedPVColorForCoalescedUndo_);
  const std::optional<platform::Color> oldColor = std::move(savedOldNSColorForCoalescedUndo_);
  const bool wasOpen = colorsSavedForCoalescing_;
  colorsSavedForCoalescing_ = false;
  savedPVColorForCoalescedUndo_.reset();
  savedOldNSColorForCoalescedUndo_.reset();
  // The step goes to the document the burst began in, while it lives.
  PVActiveCanvas* canvas = burstCanvas_.get();
  burstCanvas_ = PVCanvasReference();
  PVUndoer* undoer = canvas ? canvas->undoer() : nullptr;
  if (!wasOpen || !color || !oldColor || !undoer)
    return;

  const std::weak_ptr<char> alive = alive_;
  const std::int64_t colorway = savedColorway_;
  const platform::Color newColor = color->nsColorForColorway(colorway);
  const auto post = [this, alive, color] {
    if (!alive.expired())
      postColorwayColorChangedNotification(*color);
  };
  const auto rebuild = [this, alive] {
    if (!alive.expired())
      validate();
  };
  undoer->beginUndoGroupingWithFullRedraw();
  undoer->setActionName(platform::localized("Change Colorway Color"));
  undoer->recordUndo(post, {});
  undoer->recordUndo(rebuild, {});
  undoer->recordUndo([color, colorway, oldColor = *oldColor] { color->changeNSColor(oldColor, colorway); },
                     [color, colorway, newColor] { color->changeNSColor(newColor, colorway); });
  undoer->recordUndo({}, rebuild);
  undoer->recordUndo({}, post);
  undoer->endUndoGroupingWithFullRedraw();
}

void PVColorChipsController::postColorwayColorChangedNotification(const PVColor& color) const
{
  notificationCenter().post(PVColorwayColorChanged, &color);
}
