#pragma once
// A document's text stack for typing and editing text objects in place: the
// storage, layout manager and container of a TextStack, and the text view
// that edits them.
//
// The text view is a widget of the text tool's layer, which installs a maker
// for it at start-up (tests install a fake). Until a maker is installed,
// systems are made without a view.

#include "graphics/text/PVTextStackView.h"
#include "graphics/text/TextStack.h"

#include "platform/values/Geometry.h"

#include <functional>
#include <memory>

class PVTextObjectTextSystem {
public:
  // Makes the view on `container` with the frame `frame` and its unit square
  // scaled by `scale` (screen resolution / 72), so that its bounds coincide
  // with the container; answers nothing when the view cannot be made. The
  // system becomes the view's only owner and frees it before its container.
  using TextViewMaker = std::function<std::shared_ptr<PVTextStackView>(
      platform::TextContainer& container, const platform::Rect& frame, double scale)>;
  // An empty maker removes the installed one.
  static void installTextViewMaker(TextViewMaker maker);

  // A new system; nothing when its view could not be made.
  static std::unique_ptr<PVTextObjectTextSystem> create();

  PVTextObjectTextSystem(const PVTextObjectTextSystem&) = delete;
  PVTextObjectTextSystem& operator=(const PVTextObjectTextSystem&) = delete;
  ~PVTextObjectTextSystem();

  // Null while no maker is installed.
  PVTextStackView* textView() const { return textView_.get(); }
  platform::TextStorage& textStorage() { return stack_.textStorage(); }
  PVTextObjectLayoutManager& layoutManager() { return stack_.layoutManager(); }
  platform::TextContainer& textContainer() { return stack_.textContainer(); }

private:
  PVTextObjectTextSystem() = default;

  TextStack stack_;
  // Declared after the stack, so freed before the container it shows.
  std::shared_ptr<PVTextStackView> textView_;
};
