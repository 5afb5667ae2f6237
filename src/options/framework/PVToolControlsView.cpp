/*
 * Loads a row's controls from its interface file, puts them on and takes them off a superview, and
 * ties them to a canvas through the tool context. loadControls fills controlsView_ by way of the
 * outlet table; attaching and detaching then hand that view to PVRowLayoutPass. The two
 * notifications carry the canvas of the current context, so they name one only while a context is
 * set.
 */
#include "options/framework/PVToolControlsView.h"

#include "options/framework/PVRowLayoutPass.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "model/PVToolContext.h"
#include "options/wells/PVColorWellClasses.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/windows/View.h"
#include "platform/runtime/NotificationCenter.h"

using platform::gui::View;

PVToolControlsView::PVToolControlsView(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}

PVToolControlsView::~PVToolControlsView() = default;

void PVToolControlsView::loadControls()
{
  if (controlsView_)
    return;
  // Done ahead of the load, since an interface file may name these classes.
  registerColorWellClasses();
  platform::gui::InterfaceLoader::loadInterface(interfaceName_, *this);
}

const platform::gui::InterfaceOwner::OutletTable& PVToolControlsView::outletTable() const
{
  // Chained to the parent's table, so the outlets of the base class still resolve.
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"controlsView", [](InterfaceOwner& self, QObject* object) {
                                     // An object that is not a View leaves the outlet null, and
                                     // the row then acts as one without an interface: attaching
                                     // adds nothing.
                                     static_cast<PVToolControlsView&>(self).controlsView_ = dynamic_cast<View*>(object);
                                   }}});
  return table;
}

platform::Size PVToolControlsView::addRow(View* row, View& superview, platform::Point point)
{
  if (!row)
    return {0, 0};
  PVRowLayoutPass::putOn(row, superview, point);
  // Read after the row is placed, so a frame changed by the placing is in the answer.
  return row->frame().size;
}

void PVToolControlsView::removeRow(View* row)
{
  PVRowLayoutPass::takeOff(row);
}

platform::Size PVToolControlsView::attachToSuperview(View& superview, platform::Point point)
{
  return addRow(controlsView_, superview, point);
}

void PVToolControlsView::detachFromSuperview()
{
  removeRow(controlsView_);
}

PVActiveCanvas* PVToolControlsView::canvasOf(const PVToolContext* context)
{
  // The cast answers nullptr both for a missing owning view and for one of another class.
  return context ? dynamic_cast<PVActiveCanvas*>(context->owningView()) : nullptr;
}

void PVToolControlsView::fillExampleBackground(platform::GraphicsContext& gc, const platform::Rect& area,
                                               const PVToolContext* context)
{
  if (!context) {
    gc.setFillColor(platform::Color::calibratedWhite(0.5));
  } else {
    const PVActiveCanvas* canvas = canvasOf(context);
    gc.setFillColor(canvas ? canvas->backgroundColor() : platform::Color::white());
  }
  gc.fillRect(area);
}

PVToolInfo* PVToolControlsView::toolInfo() const
{
  return toolContext_ ? toolContext_->toolInfo() : nullptr;
}

void PVToolControlsView::postNeedsLayout() const
{
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                     static_cast<const PVActiveCanvas*>(owningCanvas()));
}

void PVToolControlsView::postNeedsValidation() const
{
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsValidation,
                                                     static_cast<const PVActiveCanvas*>(owningCanvas()));
}
