/*
 * Runs one slot of the brush box: it shows a brush's thumbnail, a delayed tooltip with its stroke,
 * and is both source and target of brush drags. setNewBrush() and clearSlot() change the slot and
 * report to the brush manager, while setBrush() changes it silently. A press records where it
 * began, movement past the threshold starts a drag session, and draggedImageEndedAt() decides from
 * the outcome whether the slot keeps its brush. The slots share one tooltip window. awakeFromNib()
 * must run first, as it sets up the empty picture, the drop type and the tracking rectangle.
 */
#include "app/palettes/brushes/PVBrushButton.h"

#include "platform/gui/controls/images/PointSizedImages.h"
#include "app/palettes/brushes/PVBrushManager.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "canvas/view/PVOneShotEffectTimer.h"
#include "graphics/brushes/PVBrush.h"
#include "model/PVGraphicsDocument.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/DraggingInfo.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/gui/windows/Window.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/images/Bitmap.h"
#include "platform/runtime/RunLoop.h"
#include "platform/values/BezierPath.h"

#include <cmath>

using platform::gui::DragOperation;

namespace {

// The key of the delayed request: scheduling and cancelling must use the same one, or a tooltip
// would appear after the pointer has left.
constexpr char kToolTipAction[] = "getToolTipWindow";

// The empty slot when the interface file gave no image: a faint frame.
QImage emptySlotImage()
{
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Draws the four sides together: i runs from 2 to 29, giving a square 28 pixels wide with a
  // margin of 2 in the 32 pixel image.
  for (int i = 2; i < 30; ++i)
    for (const QPoint p : {QPoint(i, 2), QPoint(i, 29), QPoint(2, i), QPoint(29, i)})
      image.setPixel(p, qRgba(128, 128, 128, 128));
  return image;
}

// The content of the shared tooltip window: one image, filling it.
class BrushToolTipImageView : public platform::gui::View {
public:
  BrushToolTipImageView() : View(platform::Rect(0, 0, PVBrushButton::kToolTipWidth, PVBrushButton::kToolTipHeight)) {}
  void setImage(const QImage& image)
  {
    image_ = image;
    setNeedsDisplay(true);
  }
  void drawRect(const platform::Rect&) override
  {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
      return;
    // White goes down first, so it shows through the transparent parts of a stroke image and
    // covers the previous picture.
    context->setFillColor(platform::Color::white());
    context->fillRect(bounds());
    if (image_.isNull())
      return;
    // The bitmap is built from raw bytes in R, G, B, A order, so the image is brought to that
    // layout whatever its own format. The row length is passed along because rows may be padded.
    const QImage rgba = image_.convertToFormat(QImage::Format_RGBA8888);
    const auto bitmap = platform::Bitmap::fromRGBARows(
        rgba.constBits(), rgba.width(), rgba.height(), static_cast<std::size_t>(rgba.bytesPerLine()),
        platform::ColorSpace::genericRGB(), platform::RenderingIntent::Default, true);
    if (bitmap)
      context->drawBitmap(*bitmap, bounds(), 1.0);
  }

private:
  QImage image_;
};

// Filled in by sharedToolTipWindow() when it makes the window, and null until then, so that
// function must be called before this is used.
BrushToolTipImageView* sharedImageView = nullptr;

// The puff that marks a brush let go outside the box: a few rings that
// fade where the drag ended, in a small window of their own that goes
// when the fade is over.
class BrushRemovalPuff : public PVOneShotEffectDelegate {
public:
  static constexpr double kSide = 32;

  explicit BrushRemovalPuff(platform::Point centre)
      : window_(platform::Rect(centre.x - kSide / 2, centre.y - kSide / 2, kSide, kSide),
                platform::gui::WindowKind::Borderless)
  {
    view_ = new RingsView;
    window_.setContentView(view_);
    window_.orderFront();
  }

  static void show(platform::Point centre)
  {
    auto* puff = new BrushRemovalPuff(centre);  // deletes itself when the fade ends
    // The puff holds its timer for as long as the fade lasts, and the timer calls back into the
    // puff.
    puff->timer_ = PVOneShotEffectTimer::oneShotWithStandardFadeTimeForDelegate(puff);
  }

  void oneShotHasReached(double fraction) override
  {
    // The fraction counts up while the opacity falls: a quarter of the way through, the rings are
    // drawn at 0.75.
    view_->opacity = 1 - fraction;
    view_->display();
  }
  void oneShotComplete() override
  {
    window_.orderOut();
    // Has to stay the last statement, since the members, timer included, are gone after it. It
    // also means that a puff must be made with new, as show() does.
    delete this;
  }

private:
  class RingsView : public platform::gui::View {
  public:
    RingsView() : View(platform::Rect(0, 0, kSide, kSide)) {}
    void drawRect(const platform::Rect&) override
    {
      platform::GraphicsContext* context = platform::GraphicsContext::current();
      if (!context)
        return;
      context->setStrokeColor(platform::Color::calibratedRGB(0.4, 0.4, 0.4, opacity));
      for (const platform::Rect& ring :
           {platform::Rect(4, 10, 12, 12), platform::Rect(14, 6, 14, 14), platform::Rect(10, 16, 12, 12)}) {
        platform::BezierPath path = platform::BezierPath::withOvalInRect(ring);
        path.setLineWidth(1.5);
        context->strokePath(path);
      }
    }
    double opacity = 1;
  };

  platform::gui::Window window_;
  RingsView* view_ = nullptr;
  std::shared_ptr<PVOneShotEffectTimer> timer_;
};

}  // namespace

PVBrushButton::PVBrushButton(QWidget* parent) : PVHilitesByMovingImageButton(parent) {}

PVBrushButton::~PVBrushButton()
{
  // A pending tooltip request captures this button and would run on a destroyed object.
  platform::RunLoop::main().cancelAllPerformRequests(this);
  // The shared window outlives the button, so a tooltip it had put up would otherwise stay on
  // screen.
  hideToolTip();
}

void PVBrushButton::awakeFromNib()
{
  registerForDraggedTypes(*this, {PVBrushPboardType});
  // Read before a brush has replaced the picture, since this image is what an emptied slot goes
  // back to.
  defaultImage_ = cell().image().isNull() ? emptySlotImage() : cell().image();
  restoreDefaultImage();
  toolTipEnabled_ = false;
  toolTipImage_ = QImage();
  brush_.reset();
  startedDrag_ = false;
  toolTipImageStale_ = false;
  // The tag is kept so that mouseEntered() can tell this rectangle's events from others.
  trackingTag_ = addTrackingRect(bounds(), this, nullptr, false);
}

platform::gui::Window& PVBrushButton::sharedToolTipWindow()
{
  // The initializer runs once, making the window and its image view as a pair.
  static platform::gui::Window* shared = [] {
    auto* made = new platform::gui::Window(platform::Rect(0, 0, kToolTipWidth, kToolTipHeight),
                                           platform::gui::WindowKind::Borderless);  // kept for the process
    sharedImageView = new BrushToolTipImageView;
    made->setContentView(sharedImageView);
    return made;
  }();
  return *shared;
}

// --- The slot's brush -------------------------------------------------------------------------

void PVBrushButton::showBrushImages(bool strokeOnBackground)
{
  // Needs brush_ to be set. With strokeOnBackground the brush is told to make both images, the
  // stroke on this slot's background colour; without it, the images the brush hands out are shown.
  toolTipImage_ = platform::gui::qImageAtPointSize(
      strokeOnBackground ? brush_->makeStrokeImageWithBackgroundColor(backgroundColor_) : brush_->strokeImage());
  setImage(platform::gui::qImageAtPointSize(strokeOnBackground ? brush_->makeThumbnail() : brush_->thumbnail()));
  toolTipEnabled_ = true;
}

void PVBrushButton::setBrush(std::shared_ptr<PVBrush> brush)
{
  // Null is allowed and empties the slot. Unlike setNewBrush() and clearSlot(), this does not
  // report to the manager.
  brush_ = std::move(brush);
  toolTipImageStale_ = false;
  if (brush_) {
    showBrushImages(false);
    return;
  }
  restoreDefaultImage();
  toolTipImage_ = QImage();
  toolTipEnabled_ = false;
}

bool PVBrushButton::setNewBrush(std::shared_ptr<PVBrush> brush)
{
  // A null brush is refused before anything changes, so the slot keeps what it had.
  if (!brush)
    return false;
  brush_ = std::move(brush);
  toolTipImageStale_ = false;
  showBrushImages(true);
  reportToManager();
  return true;
}

void PVBrushButton::resetImages()
{
  if (!brush_)
    return;
  // Only the thumbnail is remade at once. The stroke image is marked stale and made when the
  // tooltip is about to appear.
  toolTipImageStale_ = true;
  setImage(platform::gui::qImageAtPointSize(brush_->makeThumbnail()));
}

void PVBrushButton::restoreDefaultImage()
{
  setImage(defaultImage_);
}

void PVBrushButton::clearSlot()
{
  restoreDefaultImage();
  toolTipEnabled_ = false;
  toolTipImage_ = QImage();
  brush_.reset();
  // The brush is reset before the report, so the manager receives null for this slot.
  reportToManager();
}

void PVBrushButton::reportToManager()
{
  // The button's tag serves as the slot's index in the manager, so it must be set to match and not
  // be negative.
  if (brushManager_)
    brushManager_->setBrushFromButtonAtIndex(static_cast<std::size_t>(tag()), brush_);
}

// --- Tooltip --------------------------------------------------------------------------------------

void PVBrushButton::getToolTipWindow()
{
  // This runs after a delay, in which the slot may have been emptied.
  if (!brush_)
    return;
  if (toolTipImageStale_)
    toolTipImage_ = platform::gui::qImageAtPointSize(brush_->makeStrokeImageWithBackgroundColor(backgroundColor_));
  if (toolTipImage_.isNull())
    return;
  platform::gui::Window& tip = sharedToolTipWindow();
  // The image counts device pixels but the window is sized in points: 400 pixels at a ratio of 2
  // make 200 points. A ratio that is not positive counts as 1.
  const double ratio = toolTipImage_.devicePixelRatio() > 0 ? toolTipImage_.devicePixelRatio() : 1;
  const platform::Size imageSize{toolTipImage_.width() / ratio, toolTipImage_.height() / ratio};
  sharedImageView->setFrame(platform::Rect(0, 0, imageSize.width, imageSize.height));
  sharedImageView->setImage(toolTipImage_);
  platform::gui::Window* own = window();
  if (!own)
    return;
  const platform::Point screen = own->convertBaseToScreen(convertPointToView(bounds().origin, nullptr));
  const platform::Rect before = tip.frame();
  // Centres the tip on the button horizontally, by the frame it had before the resize below: a tip
  // 132 wide over a button 32 wide starts 50 to the left of it.
  const platform::Point origin{screen.x - (before.size.width - bounds().size.width) / 2,
                               screen.y - (2 * before.size.height + 3)};
  tip.setContentSize(imageSize);
  tip.setFrameOrigin(origin);
  tip.orderFront();
  showingToolTip_ = true;
}

void PVBrushButton::cancelToolTipNow()
{
  platform::RunLoop::main().cancelPerformRequests(this, kToolTipAction);
}

void PVBrushButton::hideToolTip()
{
  // The window is shared, so only the button that put it up takes it down; otherwise leaving one
  // slot could hide the tooltip of another.
  if (showingToolTip_)
    sharedToolTipWindow().orderOut();
  showingToolTip_ = false;
}

void PVBrushButton::mouseEntered(platform::gui::Event& e)
{
  if (e.trackingNumber != trackingTag_ || toolTipImage_.isNull() || !toolTipEnabled_)
    return;
  // Drops a request still waiting, so that no more than one is pending for this button.
  cancelToolTipNow();
  platform::RunLoop::main().performAfterDelay(this, kToolTipAction, kToolTipDelay, [this] { getToolTipWindow(); });
}

void PVBrushButton::mouseExited(platform::gui::Event&)
{
  cancelToolTipNow();
  hideToolTip();
}

// --- Clicks and drags -------------------------------------------------------------------------

void PVBrushButton::mouseDown(platform::gui::Event& e)
{
  if (!brush_ || !QWidget::isEnabled())
    return;
  cancelToolTipNow();
  setHighlighted(true);
  startedDrag_ = false;
  initialPoint_ = e.locationInWindow();
  platform::gui::Window* own = window();
  // The start is kept twice: in window coordinates for the drag threshold, and in screen
  // coordinates for the distance measured when the drag ends, which may be outside the window.
  initialScreenPoint_ = own ? own->convertBaseToScreen(initialPoint_) : initialPoint_;
}

void PVBrushButton::mouseDragged(platform::gui::Event& e)
{
  // The highlight doubles as the sign of a press that may still become a drag. startDrag() clears
  // it, so a drag that failed to start is not tried again at the next move.
  if (!brush_ || startedDrag_ || !cell().isHighlighted())
    return;
  const platform::Point p = e.locationInWindow();
  if (std::abs(p.x - initialPoint_.x) < kDragThreshold && std::abs(p.y - initialPoint_.y) < kDragThreshold)
    return;
  startDrag(e);
}

void PVBrushButton::startDrag(const platform::gui::Event& e)
{
  cancelToolTipNow();
  hideToolTip();
  setHighlighted(false);
  toolTipEnabled_ = false;
  auto pasteboard = platform::gui::Pasteboard::forDrag();
  // The slot holds its brush for the whole drag, so the token stays good.
  if (!PVBrushPboard::write(*pasteboard, brush_, kSenderClass, false))
    return;
  // Set only once the pasteboard has been written; until then a release still counts as a click.
  startedDrag_ = true;
  const platform::Rect r = cell().imageRectForBounds(bounds());
  platform::gui::DragSession::dragImage(*this, cell().image(), platform::Point{r.minX(), r.maxY()}, e, pasteboard, this,
                                        false);
}

void PVBrushButton::mouseUp(platform::gui::Event& e)
{
  // A release after a drag, or on an empty slot, only removes the highlight and is not a click.
  if (!brush_ || startedDrag_) {
    setHighlighted(false);
    return;
  }
  finishClick(e);
}

DragOperation PVBrushButton::draggingSourceOperationMaskForLocal(bool isLocal)
{
  // A brush means something only inside this process.
  return isLocal ? platform::gui::kDragOperationMove | platform::gui::kDragOperationCopy
                 : platform::gui::kDragOperationNone;
}

void PVBrushButton::draggedImageEndedAt(const QImage&, platform::Point screenPoint, DragOperation operation)
{
  startedDrag_ = false;
  // Move is what another slot answers, so the brush now lives there and this slot is emptied.
  // After a copy the slot keeps its brush and gets its tooltip back.
  if (operation == platform::gui::kDragOperationMove) {
    clearSlot();
  } else if (operation == platform::gui::kDragOperationCopy) {
    toolTipEnabled_ = true;
  } else if (operation == platform::gui::kDragOperationNone) {
    // Straight line distance from the press: 30 across and 40 down make 50. A refused drop within
    // the limit leaves the brush where it was.
    const double distance = std::hypot(screenPoint.x - initialScreenPoint_.x, screenPoint.y - initialScreenPoint_.y);
    // Beyond the limit, being refused is enough to remove the brush, wherever the pointer was let
    // go.
    if (distance > kRemoveDistance) {
      BrushRemovalPuff::show(screenPoint);
      clearSlot();
    } else {
      toolTipEnabled_ = true;
    }
  }
}

// --- Drops ------------------------------------------------------------------------------------------

DragOperation PVBrushButton::draggingEntered(platform::gui::DraggingInfo& info)
{
  return draggingUpdated(info);
}

DragOperation PVBrushButton::draggingUpdated(platform::gui::DraggingInfo& info)
{
  // A filled slot takes nothing. That covers the slot a drag came from, which holds its brush
  // throughout, so letting go over it ends with no operation.
  if (brush_ || !info.draggingPasteboard)
    return platform::gui::kDragOperationNone;
  const std::optional<PVBrushPboard::Contents> contents = PVBrushPboard::contents(*info.draggingPasteboard);
  if (!contents || !PVBrushPboard::brush(*info.draggingPasteboard, *contents))
    return platform::gui::kDragOperationNone;
  // Between slots the brush moves, and the source empties itself on seeing that answer; from
  // anywhere else it is copied.
  return contents->senderClass == kSenderClass ? platform::gui::kDragOperationMove : platform::gui::kDragOperationCopy;
}

bool PVBrushButton::performDragOperation(platform::gui::DraggingInfo& info)
{
  // The same conditions are tested again, because the brush may have gone since the last hover.
  if (brush_ || !info.draggingPasteboard)
    return false;
  const std::optional<PVBrushPboard::Contents> contents = PVBrushPboard::contents(*info.draggingPasteboard);
  if (!contents)
    return false;
  std::shared_ptr<PVBrush> dropped = PVBrushPboard::brush(*info.draggingPasteboard, *contents);
  if (!dropped)
    return false;
  // A slot never shares a brush with the place it came from.
  if (!contents->isCopy)
    dropped = dropped->copyMe();
  // Matched to the document's colour space before setNewBrush(), which makes the images and
  // reports the brush. Without a manager, canvas or document the brush keeps its colours.
  if (PVActiveCanvas* canvas = brushManager_ ? brushManager_->currentView() : nullptr)
    if (PVGraphicsDocument* document = canvas->document())
      dropped->matchToColorSpace(document->documentColorSpace());
  return setNewBrush(std::move(dropped));
}
