#pragma once
// Notifications about views that only some views post.

namespace platform::gui {

// Posted with a view as object after its frame changed, by the views that
// tell of it: most change frames unobserved, and every post walks the
// observers.
inline const char* const kViewFrameDidChangeNotification = "NSViewFrameDidChangeNotification";

}  // namespace platform::gui
