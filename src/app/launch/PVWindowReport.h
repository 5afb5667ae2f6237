#pragma once
// What a window that has just come up shows, as one line of JSON, for
// tests that open every window, panel, sheet and dialog of the program on a
// desktop with a window manager and check that each one really reaches the
// screen and that none of its controls is hidden, squeezed, cut off or
// covered.
//
// Rectangles are [x, y, width, height] in the screen's pixels, y down:
//   {"available": RECT, "active": ID or null (the window with the keyboard),
//    "windows": [{"id": ID (the window system's), "title": TEXT,
//                 "class": TEXT, "frame": RECT, "content": RECT,
//                 "exposed": whether any of it is on the screen,
//                 "modal": whether it blocks other windows,
//                 "widgets": [{"name": TEXT, "class": TEXT, "text": TEXT,
//                              "rect": RECT, "shown": BOOL,
//                              "clipped": whether a parent cuts it off,
//                              "enabled": whether it takes input,
//                              "covered": the name or class of a later
//                                         sibling lying over it, or null},
//                             ...]}, ...]}
// Widgets are the named ones (as their interface files name them) and the
// unnamed buttons, fields, sliders and labels; a toolkit's own parts of a
// control are left out.

#include <string>
#include <vector>

class QWidget;

namespace PVWindowReport {

std::string json(const std::vector<QWidget*>& windows);

}  // namespace PVWindowReport
