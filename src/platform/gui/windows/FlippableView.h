#pragma once
// A view whose orientation can be switched: an overlay's content view is
// flipped while a text editor draws into it with y running down.

#include "platform/gui/windows/View.h"

namespace platform::gui {

class FlippableView : public View {
public:
  using View::View;

  bool isFlipped() const override { return flipped_; }
  void setFlipped(bool flipped);

private:
  bool flipped_ = false;
};

}  // namespace platform::gui
