#pragma once
// The application's text stack without a view: text objects read from a
// document or made from PDF text lay out their strings here to rebuild their
// glyph outlines. Setting the storage's string lays the text out again when
// the layout manager is next asked. One per application, kept by the
// settings hub (fileReadTextSystem).

#include "graphics/text/TextStack.h"

class PVFileReadTextSystem {
public:
  PVFileReadTextSystem() = default;
  PVFileReadTextSystem(const PVFileReadTextSystem&) = delete;
  PVFileReadTextSystem& operator=(const PVFileReadTextSystem&) = delete;

  platform::TextStorage& textStorage() { return stack_.textStorage(); }
  PVTextObjectLayoutManager& layoutManager() { return stack_.layoutManager(); }
  platform::TextContainer& textContainer() { return stack_.textContainer(); }

private:
  TextStack stack_;
};
