#pragma once
// The layout manager of both text stacks. Text objects end up as glyph
// outlines, so spaces, tabs and line ends must never show marks, whatever a
// view or the user's settings ask for.

#include "platform/text/LayoutManager.h"

class PVTextObjectLayoutManager : public platform::LayoutManager {
public:
  bool showsInvisibleCharacters() const override { return false; }
};
