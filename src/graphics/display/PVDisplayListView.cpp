/*
 * Keeps one process-wide, unowned pointer to the active canvas and answers the guideline question
 * with false while it is null.
 */
#include "graphics/display/PVDisplayListView.h"

namespace {

PVDisplayListView* gActiveView = nullptr;

}  // namespace

PVDisplayListView* PVDisplayListView::activeView()
{
  return gActiveView;
}

void PVDisplayListView::setActiveView(PVDisplayListView* view)
{
  gActiveView = view;
}

bool PVDisplayListView::activeViewShowsGuidelines()
{
  return gActiveView && gActiveView->guidelinesVisible();
}
