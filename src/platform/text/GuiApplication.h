#pragma once
// Fonts and text layout need Qt's GUI application object, also in processes
// that show no window (tests, document readers, command-line tools).

namespace platform {

// Makes sure a GUI application object exists, creating one for the rest of
// the process when there is no application object yet. Without a display
// (neither DISPLAY nor WAYLAND_DISPLAY set) and without an explicit
// QT_QPA_PLATFORM, the one made here uses the offscreen platform.
// Answers false when a plain (non-GUI) application object is already there:
// fonts cannot be used then. Main thread only.
bool ensureGuiApplication();

}  // namespace platform
