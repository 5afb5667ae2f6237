/*
 * Forwards three kinds of mouse event straight to the superview's handlers, and drops them when
 * there is no superview.
 */
#include "canvas/view/PVPassMouseEventsView.h"

void PVPassMouseEventsView::mouseMoved(platform::gui::Event& e)
{
  if (View* super = superview())
    super->mouseMoved(e);
}

void PVPassMouseEventsView::mouseDragged(platform::gui::Event& e)
{
  if (View* super = superview())
    super->mouseDragged(e);
}

void PVPassMouseEventsView::mouseUp(platform::gui::Event& e)
{
  if (View* super = superview())
    super->mouseUp(e);
}
