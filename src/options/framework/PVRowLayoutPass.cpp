#include "options/framework/PVRowLayoutPass.h"

#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"

#include <QPointer>

#include <algorithm>
#include <vector>

using platform::gui::View;

namespace {

// A row taken off during a pass, and where it lay.
struct SetAside {
  QPointer<View> row;
  QPointer<View> superview;
  platform::Rect frame;
};

int openRowPasses = 0;
std::vector<SetAside>& rowsSetAside()
{
  static std::vector<SetAside> rows;
  return rows;
}

std::vector<SetAside>::iterator findSetAside(const View* row)
{
  std::vector<SetAside>& rows = rowsSetAside();
  return std::find_if(rows.begin(), rows.end(), [row](const SetAside& s) { return s.row == row; });
}

// Rows draw little of their own: the panel behind them shows through. Where
// a row left or now lies (`frame` in `superview`), the window's content
// view draws again, so that nothing of what was there stays in the pixels.
void redrawUnder(View* superview, const platform::Rect& frame)
{
  platform::gui::Window* window = superview ? superview->window() : nullptr;
  View* content = window ? window->contentView() : nullptr;
  if (!content || platform::isEmptyRect(frame))
    return;
  content->setNeedsDisplayInRect(superview->convertRectToView(frame, content));
}

}  // namespace

PVRowLayoutPass::PVRowLayoutPass()
{
  ++openRowPasses;
}

PVRowLayoutPass::~PVRowLayoutPass()
{
  if (--openRowPasses > 0)
    return;
  // Taken out first: removing a row may run code that opens a pass.
  std::vector<SetAside> rows;
  rows.swap(rowsSetAside());
  for (const SetAside& s : rows)
    if (s.row) {
      redrawUnder(s.superview, s.frame);
      s.row->removeFromSuperview();
    }
}

void PVRowLayoutPass::takeOff(View* row)
{
  if (!row)
    return;
  if (openRowPasses == 0) {
    row->removeFromSuperview();
    return;
  }
  if (row->superview() && findSetAside(row) == rowsSetAside().end())
    rowsSetAside().push_back({row, row->superview(), row->frame()});
}

void PVRowLayoutPass::putOn(View* row, View& superview, platform::Point origin)
{
  if (!row)
    return;
  const auto it = findSetAside(row);
  const bool wasSetAside = it != rowsSetAside().end();
  const SetAside before = wasSetAside ? *it : SetAside{};
  if (wasSetAside)
    rowsSetAside().erase(it);
  const bool inPlace = wasSetAside && before.superview == &superview && row->superview() == &superview;
  if (!inPlace)
    superview.addSubview(row);
  // A row kept out in place takes its origin while still out, and then
  // comes in where it lies.
  const bool shownAgain = inPlace && (row->isHidden() || row->isLeftOut());
  row->setFrameOrigin(origin);
  if (shownAgain) {
    row->setLeftOut(false);
    if (row->isHidden())
      row->show();
  }
  // A row back where it was leaves the pixels alone.
  if (openRowPasses == 0 || (inPlace && !shownAgain && row->frame() == before.frame))
    return;
  // A hidden row left nothing where it lay.
  if (!shownAgain)
    redrawUnder(before.superview, before.frame);
  redrawUnder(&superview, row->frame());
}

void PVRowLayoutPass::hideInPlace(View* row, View& superview)
{
  if (!row)
    return;
  const auto it = findSetAside(row);
  if (it == rowsSetAside().end() || it->superview != &superview || row->superview() != &superview)
    return;
  const platform::Rect frame = it->frame;
  rowsSetAside().erase(it);
  if (row->isHidden() || row->isLeftOut())
    return;
  // Left out rather than hidden: Qt keeps the widget shown, and taking the
  // row back in costs Qt nothing.
  row->setLeftOut(true);
  redrawUnder(&superview, frame);
}
