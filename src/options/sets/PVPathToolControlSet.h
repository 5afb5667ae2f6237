#pragma once
// The one panel of the six path tools (tool types 28 to 33). Under its
// title it always shows the path-tool chooser; below that, what the path
// tool last chosen uses (the context's lastPathToolType): the pen's whole
// drawing panel with an example, the keep-join switch for the edit tool,
// nothing more for the others. It owns the path tools' dictionary.

#include "options/sets/PVTitledControlSet.h"
#include "platform/values/BezierPath.h"

#include <cstdint>
#include <map>

class PVPathToolControlSet : public PVExampleControlSet {
public:
  PVPathToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  // One arched curve with its handles, closed and filled while the context
  // closes paths.
  void drawExample(platform::GraphicsContext& context, const PVDrawOptions& options) override;

  const PVToolInfo& pathToolInfo() const { return pathToolInfo_; }

private:
  // The list for the path tool last chosen; configures the pen's rows.
  const ViewList& listFor(const PVToolContext* context);

  ViewList bezierPathOpen_;
  ViewList bezierPathClosedWithLineWidth_;
  ViewList bezierPathClosedNoLineWidth_;
  ViewList editControlPoints_;
  ViewList addControlPoint_;
  ViewList deleteControlPoint_;
  ViewList cutPath_;
  ViewList cornerTool_;
  // The editing tools' lists; the pen's (31) depends on closed and stroked.
  std::map<std::uint64_t, const ViewList*> controlViewsByPathToolType_;
  PVToolInfo pathToolInfo_;
  platform::BezierPath openPath_;
  platform::BezierPath closedPath_;
};
