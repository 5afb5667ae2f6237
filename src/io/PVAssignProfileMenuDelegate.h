#pragma once
// Fills the Assign Profile submenu each time it opens: the installed display
// and output profiles of the document's model (RGB or CMYK), each item
// titled with the profile's description and carrying its path for
// assignProfile:. The item of the document's own profile is on; every item
// is off limits while the text or gradient tool is current. Without a
// current canvas the menu stays as it was.

#include "io/PVMatchDocumentToProfileMenuDelegate.h"

class PVAssignProfileMenuDelegate : public platform::gui::MenuDelegate {
public:
  using CanvasSource = PVMatchDocumentToProfileMenuDelegate::CanvasSource;

  // Where the menus code finds the submenu: item 1431 of the menu 3005.
  static constexpr int kMenuTag = 3005;
  static constexpr int kItemTag = 1431;

  explicit PVAssignProfileMenuDelegate(CanvasSource source) : source_(std::move(source)) {}

  void menuNeedsUpdate(platform::gui::Menu& menu) override;

private:
  CanvasSource source_;
};
