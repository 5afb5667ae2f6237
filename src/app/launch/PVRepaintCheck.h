#pragma once
// Whether a document window shows on the screen what a fresh draw of it
// shows, for tests that run the real program on a desktop: the screen's
// pixels under the window's content are read back from the window system,
// the whole window is drawn anew from the document off the screen, and the
// pixels that differ are counted, but for those under other windows of the
// program (palettes, floating bars). Debris a drag or scroll left behind, a
// part it forgot to draw, and a stale native window left over the canvas
// all differ.
//
// Answered as one line of JSON:
//   {"window": TEXT or null,            the title of the window compared
//    "pixels": NUMBER,                  how many were compared (not
//                                       covered by other windows)
//    "differing": NUMBER,               how many differed
//    "box": [x, y, width, height] or null}   where they lie, in the screen's
//                                            pixels, y down
//
// With PELLMARK_FRESH_DEBUG naming a folder, the two readings are written
// there as shownN.png and freshN.png (N counting the checks), to look at.

#include <string>

namespace platform::gui {
class Application;
}

namespace PVRepaintCheck {

// Compares the main window, or the first shown document window.
std::string json(platform::gui::Application& app);

}  // namespace PVRepaintCheck
