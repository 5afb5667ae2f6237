#pragma once
// A view of interface files that lets the view containing it handle the
// mouse: moves, drags and mouse-ups go to the superview; a mouse-down takes
// the usual way up the responder chain.

#include "platform/gui/windows/View.h"

class PVPassMouseEventsView : public platform::gui::View {
public:
  using View::View;

  void mouseMoved(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;
};
