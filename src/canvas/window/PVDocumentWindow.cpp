/*
 * Takes each event through three steps in sendEvent: the title-area flags are updated, the
 * location is mapped if rewriting is on, and the platform window dispatches the result. The flags
 * and the notification on left mouse-up let the bar docking wait until a title-area press has
 * ended.
 */
#include "canvas/window/PVDocumentWindow.h"

#include "platform/runtime/NotificationCenter.h"

using platform::gui::Event;
using platform::gui::EventType;

namespace {

// Keys and modifier changes carry no meaningful location.
bool hasLocation(const Event& e)
{
  return !e.isKey() && e.type != EventType::FlagsChanged;
}

}  // namespace

PVDocumentWindow::PVDocumentWindow(const platform::Rect& contentRect)
    : Window(contentRect, platform::gui::WindowKind::Document)
{
}

PVDocumentWindow::~PVDocumentWindow() = default;

void PVDocumentWindow::startXformingEventsWithEventLocationXformer(const PVEventLocationXformer* xformer)
{
  eventLocationXformer_ = xformer;
  xformEventsFlag_ = true;
}

void PVDocumentWindow::stopXformingEvents()
{
  xformEventsFlag_ = false;
}

void PVDocumentWindow::setXformOnlyInView(platform::gui::View* view)
{
  viewToCheck_ = view;
  // Kept apart from the view pointer, which turns null when the view is destroyed: events are then
  // left unmapped, rather than all mapped.
  onlyInView_ = view != nullptr;
}

void PVDocumentWindow::xformEventLocation(Event& e) const
{
  if (!xformEventsFlag_ || !eventLocationXformer_ || !hasLocation(e))
    return;
  if (onlyInView_) {
    // The view's frame in window coordinates: the canvas does not sit at
    // the window's origin (the stripe lies beneath it).
    const platform::gui::View* view = viewToCheck_;
    if (!view)
      return;
    const platform::gui::View* parent = view->superview();
    const platform::Rect frame = parent ? parent->convertRectToView(view->frame(), nullptr) : view->frame();
    if (!platform::pointInRect(e.locationInWindow(), frame))
      return;
  }
  // Rewrites the event itself, so a second call would map the location again.
  e.setLocation(eventLocationXformer_->backwardXform(e.locationInWindow()));
}

void PVDocumentWindow::noteWindowStripe(const Event& e)
{
  switch (e.type) {
  case EventType::LeftMouseDown: {
    const platform::gui::View* content = contentView();
    // Without a content view, any left press counts as one in the title area.
    betweenWindowStripeMouseDownandUp_ = !content || !platform::pointInRect(e.locationInWindow(), content->frame());
    windowStripeDragOccurred_ = false;
    break;
  }
  case EventType::LeftMouseDragged:
    // A drag that began inside the content view does not count.
    if (betweenWindowStripeMouseDownandUp_)
      windowStripeDragOccurred_ = true;
    break;
  case EventType::LeftMouseUp:
    // Posted before the flags are cleared, because checkForDelayedToolbarDocking reads whether a
    // drag occurred.
    platform::NotificationCenter::defaultCenter().post(kPVDocumentWindowCompletedMouseUp,
                                                       static_cast<const platform::gui::Window*>(this));
    betweenWindowStripeMouseDownandUp_ = false;
    windowStripeDragOccurred_ = false;
    break;
  default:
    break;
  }
}

void PVDocumentWindow::sendEvent(Event& e)
{
  // The flags speak of where the press really was, before any mapping.
  noteWindowStripe(e);
  xformEventLocation(e);
  Window::sendEvent(e);
}
