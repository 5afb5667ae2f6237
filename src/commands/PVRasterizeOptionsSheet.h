#pragma once
// The sheet that asks for a rasterize's options (full colour or stencil,
// the stencil's colour, the resolution, shadows) before the selection is
// turned into one bitmap. It lives in the application above the commands,
// which installs it; the rasterize command runs it and rasterizes when it
// ends with 1 (OK). The options are written into the tool context as they
// change, so they stay for the next time, also after Cancel.

#include <functional>
#include <memory>

class PVToolContext;

namespace platform::gui {
class Window;
}

class PVRasterizeOptionsSheet {
public:
  // 1 for OK, 0 for Cancel.
  using Completion = std::function<void(int returnCode)>;
  // Begins the sheet on `window` for `context`; false when there is no
  // sheet to show (then nothing runs and `done` is never called).
  using Runner =
      std::function<bool(const std::shared_ptr<PVToolContext>& context, platform::gui::Window& window, Completion done)>;

  static void install(Runner runner) { runner_ = std::move(runner); }
  static const Runner& installed() { return runner_; }

private:
  static inline Runner runner_;
};
