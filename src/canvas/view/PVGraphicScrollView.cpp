/*
 * Surrounds a canvas with two rulers by trading places with it in the view tree.
 * attachGraphicView() puts this view where the canvas was and the canvas inside clipView_;
 * detachGraphicView() reverses that. In between, notification observers keep the rulers' origin
 * and units current, and tile() lays out the three child views. A null graphicView_ marks the
 * detached state, in which windowResized() and resetRulerOrigin() do nothing.
 */
#include "canvas/view/PVGraphicScrollView.h"

#include "graphics/services/PVSettingsHub.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Window.h"

#include <algorithm>

using platform::Rect;
using platform::gui::View;

namespace {

// Posted by the canvas after its bounds changed.
constexpr const char* kBoundsChangedName = "PVGraphicViewBoundsChanged";

}  // namespace

PVGraphicScrollView::PVGraphicScrollView(const Rect& frame) : View(frame)
{
  horizontalRuler_ = new PVRulerView(PVRulerView::Orientation::Horizontal);
  verticalRuler_ = new PVRulerView(PVRulerView::Orientation::Vertical);
  clipView_ = new View();
  addSubview(clipView_);
  addSubview(horizontalRuler_);
  addSubview(verticalRuler_);
  // tile() works from these stored thicknesses, so they are read before its first run.
  verticalRuleThickness_ = verticalRuler_->ruleThickness();
  horizontalRuleThickness_ = horizontalRuler_->ruleThickness();
  tile();
}

PVGraphicScrollView::~PVGraphicScrollView()
{
  // A canvas still attached belongs to its document, not to this view.
  if (View* canvas = attachedCanvasView(); canvas && canvas->parentWidget() == clipView_)
    canvas->setParent(nullptr);
}

std::optional<std::string> PVGraphicScrollView::unitNameForSetting(std::int64_t units)
{
  switch (units) {
  case 0:
    return "Inches";
  case 1:
    return "Centimeters";
  case 2:
    return "Points";
  case 3:
    return "Millimeters";
  default:
    return std::nullopt;
  }
}

View* PVGraphicScrollView::attachedCanvasView() const
{
  return graphicView_ ? &graphicView_->rulerScrollClientView() : nullptr;
}

platform::Size PVGraphicScrollView::contentSize() const
{
  return clipView_->frame().size;
}

// With y running up, the horizontal ruler goes above the content. In a 500 by 400 frame with both
// rulers 20 thick, the content gets (20, 0, 480, 380), the horizontal ruler (20, 380, 480, 20) and
// the vertical one (0, 0, 20, 380).
void PVGraphicScrollView::tile()
{
  const platform::Size size = frame().size;
  // The limits keep the content's width and height from going negative in a frame smaller than a
  // ruler is thick.
  const double left = std::min(verticalRuleThickness_, size.width);
  const double top = std::min(horizontalRuleThickness_, size.height);
  const double width = size.width - left;
  const double height = size.height - top;
  horizontalRuler_->setFrame(Rect(left, height, width, top));
  verticalRuler_->setFrame(Rect(0, 0, left, height));
  clipView_->setFrame(Rect(left, 0, width, height));
}

void PVGraphicScrollView::resizeEvent(QResizeEvent* event)
{
  View::resizeEvent(event);
  tile();
}

void PVGraphicScrollView::drawRect(const Rect& dirtyRect)
{
  // The corner where the rulers meet.
  if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
    context->setFillColor(PVRulerView::backgroundColor());
    context->fillRect(dirtyRect);
  }
}

void PVGraphicScrollView::makeCanvasFirstResponder()
{
  // Needs an attached canvas, as the pointer is used unchecked: detachGraphicView() therefore
  // clears graphicView_ only after this call.
  View* canvas = attachedCanvasView();
  if (platform::gui::Window* window = canvas->window())
    window->makeFirstResponder(canvas);
  // The canvas builds its responder chain from its superview, so this must run after the canvas
  // has been moved.
  graphicView_->resetResponders();
}

void PVGraphicScrollView::attachGraphicView(PVRulerScrollClient& canvas)
{
  if (graphicView_)
    detachGraphicView();  // the canvas's place is the image area again
  graphicView_ = &canvas;
  View& view = canvas.rulerScrollClientView();
  setFrame(view.frame());
  // contentSize() reads the content view's frame, which has to match the new frame before the
  // canvas is sized from it below.
  tile();
  setUnits();

  // This view takes the canvas's place in the image area.
  View* imageArea = view.superview();
  view.removeFromSuperview();
  if (imageArea)
    imageArea->addSubview(this);
  clipView_->addSubview(&view);
  view.setFrame(Rect(platform::Point{}, contentSize()));
  makeCanvasFirstResponder();

  horizontalRuler_->setClientView(&view);
  verticalRuler_->setClientView(&view);
  resetRulerOrigin();

  auto& notifications = platform::NotificationCenter::defaultCenter();
  // The canvas posts as the whole object; one that posts as a view or
  // through another of its bases is recognised as well.
  boundsObserver_ = notifications.addObserver(kBoundsChangedName, nullptr, [this](const platform::Notification& n) {
    View* canvasView = attachedCanvasView();
    if (graphicView_ && (n.object == canvasView || n.object == graphicView_ ||
                         n.object == dynamic_cast<const void*>(canvasView)))
      resetRulerOrigin();
  });
  unitsObserver_ =
      notifications.addObserver(kPVUnitsChanged, nullptr, [this](const platform::Notification&) { setUnits(); });
}

void PVGraphicScrollView::detachGraphicView()
{
  View* view = attachedCanvasView();
  if (!view)
    return;
  // Read before the removals: once this view is out of its superview, nothing here would tell
  // where the canvas goes back to.
  View* imageArea = superview();
  view->removeFromSuperview();
  removeFromSuperview();
  if (imageArea) {
    imageArea->addSubview(view);
    // Filling the image area, where the document's next layout puts it.
    view->setFrame(Rect(platform::Point{}, imageArea->frame().size));
  }
  makeCanvasFirstResponder();
  horizontalRuler_->setClientView(nullptr);
  verticalRuler_->setClientView(nullptr);
  boundsObserver_.reset();
  unitsObserver_.reset();
  graphicView_ = nullptr;
}

void PVGraphicScrollView::windowResized()
{
  if (graphicView_)
    graphicView_->windowResized();
}

void PVGraphicScrollView::resetRulerOrigin()
{
  View* view = attachedCanvasView();
  if (!view)
    return;
  // The offset is where the model origin lies as seen from the corner of the visible bounds: with
  // bounds starting at (100, 50), zero is 100 units to the left and 50 below, hence -100 and -50.
  const platform::Point origin = view->bounds().origin;
  verticalRuler_->setOriginOffset(-origin.y);
  horizontalRuler_->setOriginOffset(-origin.x);
}

void PVGraphicScrollView::setUnits()
{
  // A setting without a known name leaves both rulers in the units they had.
  const std::optional<std::string> name = unitNameForSetting(PVSettingsHub::shared().units());
  if (!name)
    return;
  horizontalRuler_->setMeasurementUnits(*name);
  verticalRuler_->setMeasurementUnits(*name);
}
