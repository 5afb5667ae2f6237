#pragma once

#include <optional>

namespace platform::gui {

// Whether the window manager holds one of this program's windows active
// (_NET_ACTIVE_WINDOW on X11). The program loses the keyboard both when
// another program takes it and while the window manager moves or sizes one
// of its windows, or lets the user pick another program: only the window
// manager's word tells them apart. Nothing when it does not say (no X11,
// or a window manager without that property).
std::optional<bool> windowManagerHoldsOurWindowActive();

}  // namespace platform::gui
