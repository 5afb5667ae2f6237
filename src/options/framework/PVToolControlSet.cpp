#include "options/framework/PVToolControlSet.h"

#include "model/PVToolContext.h"
#include "options/framework/PVRowLayoutPass.h"
#include "options/framework/PVToolControlsView.h"
#include "platform/gui/windows/View.h"

#include <algorithm>

using platform::gui::View;

namespace {

// The container the rows stack in. It draws nothing of its own and the rows
// hang from its bottom edge, so a new height leaves every point of it as it
// was; its widget keeps the tallest height it had, so that the rows' widgets
// stay put in it while rows come and go above them.
class RowStackView : public View {
public:
  explicit RowStackView(const platform::Rect& frame) : View(frame) { setKeepsTallestWidget(true); }
  bool preservesContentDuringLiveResize() const override { return true; }
  bool drawsContent() const override { return false; }
};

}  // namespace

PVToolControlSet::PVToolControlSet() = default;

PVToolControlSet::~PVToolControlSet()
{
  // The rows are shared: they must not stay in a container that goes.
  PVToolControlSet::detachFromSuperview();
  delete controlSetView_.data();
}

View& PVToolControlSet::controlSetView()
{
  // Made again should the palette that held it have gone with it.
  if (!controlSetView_)
    controlSetView_ = new RowStackView(platform::Rect(0, 0, 100, 100));
  return *controlSetView_;
}

void PVToolControlSet::setToolContext(PVToolContext* context)
{
  toolContext_ = context;
  for (PVToolControlsView* view : toolControlsViews_)
    view->setToolContext(context);
}

platform::Size PVToolControlSet::attachToSuperview(View& superview, platform::Point point)
{
  View& container = controlSetView();
  double y = 0;
  double width = 0;
  for (PVToolControlsView* view : toolControlsViews_) {
    view->setToolContext(toolContext_);
    const platform::Size size = view->attachToSuperview(container, {0, y});
    y += size.height;
    width = std::max(width, size.width);
  }
  PVRowLayoutPass::putOn(&container, superview, point);
  container.setFrameSize({width, y});
  return {width, y};
}

void PVToolControlSet::detachFromSuperview()
{
  // A detached panel holds no context: its rows still hear of unit and
  // bounds changes, and must not reach a document that has gone.
  setToolContext(nullptr);
  for (PVToolControlsView* view : toolControlsViews_)
    view->detachFromSuperview();
  PVRowLayoutPass::takeOff(controlSetView_);
}

void PVToolControlSet::validate()
{
  installToolInfo();
  for (PVToolControlsView* view : toolControlsViews_)
    view->validate();
}

void PVToolControlSet::deactivateColorWells()
{
  for (PVToolControlsView* view : toolControlsViews_)
    view->deactivateColorWells();
}

void PVToolControlSet::installToolInfo()
{
  if (!toolContext_)
    return;
  PVToolInfo* info = ownToolInfo_;
  for (auto it = toolControlsViews_.begin(); !info && it != toolControlsViews_.end(); ++it)
    info = (*it)->ownToolInfo();
  if (info)
    toolContext_->setToolInfo(info);
}
