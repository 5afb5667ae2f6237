#pragma once
// Drags without a window system's drag loop (the offscreen platform has
// none): the drag events Qt would deliver, sent to the widget that takes
// drops under each point of a path through a window. Installed as the drag
// loop, it runs the drags this process starts; deliver() also brings data
// "from another program".

#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/windows/Window.h"

#include <QDrag>

#include <vector>

class QMimeData;

namespace pellmark::testing {

class ScriptedDrag {
public:
  // While it lives, drags started here move along `path` (window points of
  // `window`) and are let go at its end (over nothing when `drop` is false).
  ScriptedDrag(platform::gui::Window& window, std::vector<platform::Point> path, bool drop = true);
  ~ScriptedDrag();

  // Sends a drag of `data` along `path` and answers the action the widget
  // under the last point took.
  static Qt::DropAction deliver(platform::gui::Window& window, const std::vector<platform::Point>& path,
                                const QMimeData& data, Qt::DropActions actions, bool drop = true);

  int dragsRun() const { return dragsRun_; }

private:
  platform::gui::Window& window_;
  std::vector<platform::Point> path_;
  bool drop_;
  int dragsRun_ = 0;
};

}  // namespace pellmark::testing
