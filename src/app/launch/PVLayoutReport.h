#pragma once
// Where the program's windows and the parts of its document windows lie on
// the screen, as one line of JSON, for tests that run the real program on a
// desktop with a window manager and check that nothing covers anything.
//
// Rectangles are [x, y, width, height] in the screen's pixels, y down from
// the top of the screen, as the window system counts them:
//   {"available": RECT,               the screen's area for windows
//    "windows": [{"title": TEXT, "bar": whether it is a floating palette bar,
//                 "frame": RECT (title bar and border too),
//                 "content": RECT, "menubar": RECT or null,
//                 "canvas": RECT or null (the part of it that shows),
//                 "scale": NUMBER or null (screen points per drawing unit
//                          on the canvas),
//                 "key": whether it has the keyboard,
//                 "graphics": [RECT, ...] (the canvas's design's top-level
//                             graphics, layer by layer, back to front),
//                 with a canvas also "selected": [INDEX, ...] (of those
//                 graphics), "undo": TEXT or null (the step Undo takes
//                 back), "constrain", "addSelect": BOOL (the bottom
//                 stripe's switches),
//                 "bars": [{"name": TEXT, "rect": RECT,
//                           "controls": [RECT, ...]}, ...]}, ...]}
// Only shown windows are listed; "bars" are the palette bars docked into
// that window.

#include <string>

class QRect;

namespace platform::gui {
class Application;
}

namespace PVLayoutReport {

std::string json(const platform::gui::Application& app);

// The pieces of such a line: a text in quotes, escaped, and a rectangle.
std::string quoted(const std::string& text);
std::string rectText(const QRect& r);

}  // namespace PVLayoutReport
