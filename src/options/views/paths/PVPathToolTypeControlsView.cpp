/*
 * Turns clicks in a tagged button matrix into either a tool change or a path command, and marks
 * the cell of the tool last chosen. One table links tags to tool types: validate walks it to mark
 * cells, and the click handler searches it first, treating a tag it doesn't hold as a possible
 * command. The chosen tool lives in the tool context, so the view keeps no copy of it.
 */
#include "options/views/paths/PVPathToolTypeControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/interfaces/PVCanvasActions.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/Matrix.h"

#include <QAbstractButton>
#include <QToolButton>

#include <array>

using platform::gui::Matrix;

namespace {

// Cell tags 1400 to 1405 by the tool they choose.
constexpr std::array<std::pair<int, std::uint64_t>, 6> kToolCells = {{
    {1400, 31},  // Bézier path
    {1401, 29},  // edit control points
    {1402, 30},  // add control point
    {1403, 32},  // delete control point
    {1404, 28},  // cut path
    {1405, 33},  // corner
}};

// A marked cell shows its border.
void markCell(QAbstractButton* cell, bool marked)
{
  if (!cell)
    return;
  cell->setChecked(marked);
  // Auto-raise hides a tool button's frame until the mouse is over it, so a marked cell turns it
  // off. Other kinds of button get only the checked state.
  if (auto* button = qobject_cast<QToolButton*>(cell))
    button->setAutoRaise(!marked);
}

}  // namespace

PVPathToolTypeControlsView::PVPathToolTypeControlsView() : PVToolControlsView("PVPathToolTypeControlsView")
{
  // Listens to selection changes from any sender; validate then reads the selection of the owning
  // canvas.
  selectionChanged_ = platform::NotificationCenter::defaultCenter().addObserver(PVSelectionChanged, nullptr,
                                                                                [this](const auto&) { validate(); });
}

// Tag 1404 gives 28, while 1406 gives nothing, which sends the click handler on to the commands.
std::optional<std::uint64_t> PVPathToolTypeControlsView::toolTypeForTag(int tag)
{
  for (const auto& [cellTag, type] : kToolCells)
    if (cellTag == tag)
      return type;
  return std::nullopt;
}

const platform::gui::InterfaceOwner::OutletTable& PVPathToolTypeControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"pathToolTypeMatrix", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVPathToolTypeControlsView&>(self).pathToolTypeMatrix_ =
                                         dynamic_cast<Matrix*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVPathToolTypeControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handlePathToolTypeMatrix:", ActionTable::member(&PVPathToolTypeControlsView::handlePathToolTypeMatrix)}});
  return table;
}

void PVPathToolTypeControlsView::validate()
{
  if (!pathToolTypeMatrix_)
    return;
  PVToolContext* context = toolContext();
  // Comes before the early return, so a missing context still disables the whole matrix.
  pathToolTypeMatrix_->setEnabled(context != nullptr);
  if (!context)
    return;
  for (const auto& [tag, type] : kToolCells)
    markCell(pathToolTypeMatrix_->cellWithTag(tag), type == context->lastPathToolType());
  // The two commands are not lasting choices, so a mark left by a click is removed.
  markCell(pathToolTypeMatrix_->cellWithTag(kClosePathTag), false);
  markCell(pathToolTypeMatrix_->cellWithTag(kJoinPathsTag), false);
  const PVActiveCanvas* canvas = owningCanvas();
  const PVSelectionList* selection = canvas ? canvas->selectionList() : nullptr;
  // The two commands use different counts: with a flat count of 2 and a top-level count of 1,
  // closing is enabled and joining is not. Without a canvas or selection list both are disabled.
  if (QAbstractButton* close = pathToolTypeMatrix_->cellWithTag(kClosePathTag))
    close->setEnabled(selection && selection->flatListUnlockedPathCount() >= 1);
  if (QAbstractButton* join = pathToolTypeMatrix_->cellWithTag(kJoinPathsTag))
    join->setEnabled(selection && selection->topLevelUnlockedPathCount() >= 2);
}

void PVPathToolTypeControlsView::handlePathToolTypeMatrix(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  PVActiveCanvas* canvas = owningCanvas();
  if (!context || !canvas || !pathToolTypeMatrix_)
    return;
  const int tag = pathToolTypeMatrix_->selectedTag();
  if (const std::optional<std::uint64_t> type = toolTypeForTag(tag)) {
    // Stored before the engine switches, so a validate run during the switch already marks the new
    // cell.
    context->setLastPathToolType(*type);
    // The engine's tool change makes the palette stack the panel again.
    if (PVActiveToolEngine* engine = canvas->activeToolEngine())
      engine->setTool(static_cast<std::int64_t>(*type));
  } else if (PVCanvasActions* actions = canvas->canvasActions()) {
    // A tag that is neither a tool nor one of these two commands does nothing.
    if (tag == kClosePathTag)
      actions->closePathSelectedObjects();
    else if (tag == kJoinPathsTag)
      actions->joinSelectedPaths();
  }
}
