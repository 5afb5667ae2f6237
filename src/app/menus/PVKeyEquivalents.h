#pragma once
// The keys the application takes before menus and windows see them: with
// Command, the view keys of the active canvas (view undo and redo on
// Shift-Z and Shift-Y, zoom on "-", "=" and "+", real size on "0", fit on
// "1", scrolling on the arrows); without, Tab (hide or show the palettes)
// and the tools' one-letter shortcuts. Every Command key first ends a tool
// pushed over the current one. Nothing is taken during a mouse gesture.

#include "platform/gui/events/Event.h"

class PVPaletteCommands;
class PVActiveCanvas;

class PVKeyEquivalents {
public:
  explicit PVKeyEquivalents(PVPaletteCommands& palettes) : palettes_(palettes) {}

  // True when the key was handled and goes no further.
  bool performCommandKeyEquivalent(platform::gui::Event& e);
  bool performNonCommandKeyEquivalent(platform::gui::Event& e);

private:
  PVPaletteCommands& palettes_;
};
