#include "options/framework/PVRowLayoutPass.h"

#include "platform/gui/windows/View.h"

#include <QPointer>

#include <algorithm>
#include <vector>

using platform::gui::View;

namespace {

int openRowPasses = 0;
std::vector<QPointer<View>>& rowsSetAside()
{
  static std::vector<QPointer<View>> rows;
  return rows;
}

// Forgets `row` if it was set aside; whether it was.
bool takeBackSetAside(View* row)
{
  std::vector<QPointer<View>>& rows = rowsSetAside();
  const auto it = std::find(rows.begin(), rows.end(), row);
  if (it == rows.end())
    return false;
  rows.erase(it);
  return true;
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
  std::vector<QPointer<View>> rows;
  rows.swap(rowsSetAside());
  for (const QPointer<View>& row : rows)
    if (row)
      row->removeFromSuperview();
}

void PVRowLayoutPass::takeOff(View* row)
{
  if (!row)
    return;
  if (openRowPasses == 0) {
    row->removeFromSuperview();
    return;
  }
  if (row->superview() && std::find(rowsSetAside().begin(), rowsSetAside().end(), row) == rowsSetAside().end())
    rowsSetAside().emplace_back(row);
}

void PVRowLayoutPass::putOn(View* row, View& superview, platform::Point origin)
{
  if (!row)
    return;
  const bool wasSetAside = takeBackSetAside(row);
  if (!wasSetAside || row->superview() != &superview)
    superview.addSubview(row);
  row->setFrameOrigin(origin);
}
