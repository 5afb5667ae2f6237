/*
 * Hands out horizontal rules from a pool, so that one shared instance can be listed several times
 * in a panel. numInUse_ is both the count of rules taken and the index of the next free one:
 * attaching raises it, detaching lowers it, so the two must pair up.
 */
#include "options/framework/PVSeparatorControlsView.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/windows/View.h"

using platform::gui::View;

namespace {

// A rule across the middle of its frame.
class PVSeparatorBox : public View {
public:
  using View::View;

  void drawRect(const platform::Rect&) override
  {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
      return;
    const platform::Rect b = bounds();
    context->setFillColor(platform::Color::calibratedWhite(0.6));
    // In bounds 100 wide and 10 high the rule starts at x 4, y 4.5 and is 92 wide and 1 high.
    context->fillRect(platform::Rect(b.minX() + 4, b.midY() - 0.5, b.width() - 8, 1));
  }
};

}  // namespace

PVSeparatorControlsView::PVSeparatorControlsView() : PVToolControlsView("PVSeparatorControlsView")
{
  static const bool registered = [] {
    platform::gui::InterfaceLoader::registerWidgetClass(
        "PVSeparatorBox", [](QWidget* parent) { return new PVSeparatorBox(platform::Rect(), parent); });
    return true;
  }();
  (void)registered;
  // Room only: the pool stays empty until the first attach.
  separators_.reserve(10);
}

const platform::gui::InterfaceOwner::OutletTable& PVSeparatorControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"prototype", [](InterfaceOwner& self, QObject* object) {
                                     static_cast<PVSeparatorControlsView&>(self).prototype_ =
                                         dynamic_cast<View*>(object);
                                   }}});
  return table;
}

platform::Size PVSeparatorControlsView::attachToSuperview(View& superview, platform::Point point)
{
  if (!prototype_)
    return {0, 0};
  if (numInUse_ >= static_cast<std::int64_t>(separators_.size()))
    separators_.emplace_back(new PVSeparatorBox(prototype_->frame()));
  // Taken after the pool may have grown, since growing can move its elements and leave a reference
  // dangling.
  QPointer<View>& separator = separators_[static_cast<std::size_t>(numInUse_)];
  // One whose superview went with it is made again.
  if (!separator)
    separator = new PVSeparatorBox(prototype_->frame());
  ++numInUse_;
  return addRow(separator, superview, point);
}

void PVSeparatorControlsView::detachFromSuperview()
{
  if (numInUse_ <= 0) {
    numInUse_ = 0;
    return;
  }
  // The rule stays in the pool. Three attaches use 0, 1 and 2, three detaches release 2, 1 and 0,
  // and the next layout gives each position its former rule.
  --numInUse_;
  removeRow(separators_[static_cast<std::size_t>(numInUse_)]);
}
