#pragma once
// The window of every document. It adds three things to the platform window:
//
// - While in-place text editing shows a text object under a transform, it
//   maps the locations of the mouse events it dispatches back through the
//   editor's transformer, so that the hidden content sees the locations it
//   expects. With a view to check (the canvas), only events inside that view
//   are mapped. The platform has no nested tracking loops: every event the
//   window dispatches goes through this one place.
// - It tells the document whether the last left mouse-down went down outside
//   the content view (the title area) and whether a drag followed, so that
//   palette bars dock only after the user lets go of a dragged window. With
//   server-side window decorations title-bar clicks never reach the program;
//   then both flags stay false.
// - On every left mouse-up it posts kPVDocumentWindowCompletedMouseUp before
//   any view receives the event, so that the document's delayed docking acts
//   before a tool sees the mouse-up.

#include "canvas/window/PVEventLocationXformer.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"

#include <QPointer>

// Posted with the window (as a platform::gui::Window*) as object and no user
// information.
inline constexpr const char* kPVDocumentWindowCompletedMouseUp = "PVDocumentWindowCompletedMouseUp";

class PVDocumentWindow : public platform::gui::Window {
public:
  // `contentRect` in screen coordinates, as for every document window.
  explicit PVDocumentWindow(const platform::Rect& contentRect);
  ~PVDocumentWindow() override;

  // --- Rewriting event locations ---------------------------------------------
  // `xformer` is not owned: whoever passes it keeps it until it calls
  // stopXformingEvents(). The in-place text editor does not use this: it maps
  // its own clicks, drags and releases through its transform, so that it
  // works in any window; the text tool still stops rewriting when an edit
  // ends, so no edit can leave it on.
  void startXformingEventsWithEventLocationXformer(const PVEventLocationXformer* xformer);
  void stopXformingEvents();
  bool xformEventsFlag() const { return xformEventsFlag_; }
  // Only events inside `view` are mapped; none maps every event.
  void setXformOnlyInView(platform::gui::View* view);
  // Maps the event's location as the window would before dispatching it
  // (a no-op unless rewriting is on).
  void xformEventLocation(platform::gui::Event& e) const;

  // --- The title-area flags ----------------------------------------------------
  bool betweenWindowStripeMouseDownandUp() const { return betweenWindowStripeMouseDownandUp_; }
  bool windowStripeDragOccurred() const { return windowStripeDragOccurred_; }
  // The document calls it when the window is miniaturized.
  void clearBetweenWindowStripeMouseDownandUp() { betweenWindowStripeMouseDownandUp_ = false; }

  void sendEvent(platform::gui::Event& e) override;

private:
  void noteWindowStripe(const platform::gui::Event& e);

  const PVEventLocationXformer* eventLocationXformer_ = nullptr;
  bool xformEventsFlag_ = false;
  bool onlyInView_ = false;
  bool windowStripeDragOccurred_ = false;
  bool betweenWindowStripeMouseDownandUp_ = false;
  QPointer<platform::gui::View> viewToCheck_;
};
