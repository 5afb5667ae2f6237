#pragma once
// An image in an interface file that is part of the view containing it
// rather than a target of its own: every mouse event goes to the superview,
// also the click that activates the window.
//
// The image is shown centred, made smaller to fit when it is larger than
// the view, never larger than it is.

#include "platform/gui/windows/View.h"
#include "platform/images/Image.h"

#include <optional>

class PVPassMouseEventsImageView : public platform::gui::View {
public:
  using View::View;

  void setImage(std::optional<platform::Image> image);
  const std::optional<platform::Image>& image() const { return image_; }

  bool acceptsFirstMouse(const platform::gui::Event* e) override;
  void mouseDown(platform::gui::Event& e) override;
  void mouseMoved(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;

  void drawRect(const platform::Rect& dirtyRect) override;

private:
  std::optional<platform::Image> image_;
};
