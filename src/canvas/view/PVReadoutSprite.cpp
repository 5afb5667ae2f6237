/*
 * Keeps a label placed, shown and faded inside the document window. Text and location changes both
 * update frame_, in window coordinates, and end in placeSurface(), which carries it over to the
 * surface and the content view. hide() starts a timer whose callbacks lower alpha_ and at last
 * hide the surface, while show() first stops such a fade. alpha_ is applied in paintSurface() when
 * the retained image is copied, so fading does not redraw the view.
 */
#include "canvas/view/PVReadoutSprite.h"

#include "canvas/view/PVReadoutSpriteView.h"

#include "graphics/paint/ColorAdditions.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Until the first text gives it its size.
const Rect kInitialFrame(0, 0, 10, 10);

}  // namespace

PVReadoutSprite::PVReadoutSprite(platform::gui::Window& documentWindow, platform::RunLoop& loop)
    : Window(documentWindow.surface(), kInitialFrame), loop_(loop), frame_(kInitialFrame)
{
  surface()->setAttribute(Qt::WA_TransparentForMouseEvents);
  surface()->setAttribute(Qt::WA_TranslucentBackground);
  setContentView(new PVReadoutSpriteView());
  placeSurface();
  surface()->hide();
}

PVReadoutSprite::~PVReadoutSprite()
{
  // A scheduled timer keeps itself alive and holds a plain pointer to this sprite, so it must be
  // stopped before the sprite goes.
  stopFade();
}

PVReadoutSpriteView* PVReadoutSprite::spriteView() const
{
  return static_cast<PVReadoutSpriteView*>(contentView());
}

void PVReadoutSprite::setSpriteBackgroundColor(const platform::Color& color)
{
  if (PVReadoutSpriteView* view = spriteView()) {
    view->setRoundRectColor(color);
    view->displayIfNeeded();
  }
}

void PVReadoutSprite::setSpriteText(const std::string& text)
{
  PVReadoutSpriteView* view = spriteView();
  if (!view)
    return;
  // The view must have the text before textSize() can measure it. A text 30 wide and 15 high then
  // gives a frame of 35 x 20.
  view->setText(text, contrastingUIColor(view->roundRectColor()));
  const Size textSize = view->textSize();
  const double inset = PVReadoutSpriteView::kTextInset;
  frame_.size = Size{textSize.width + 2 * inset, textSize.height + 2 * inset};
  placeSurface();
  view->display();
}

void PVReadoutSprite::setLocationBeforeOffset(Point point, const platform::gui::View& view)
{
  const Point inWindow = view.convertPointToView(point, nullptr);
  if (!std::isfinite(inWindow.x) || !std::isfinite(inWindow.y))
    return;
  frame_.origin = Point{inWindow.x + offset_.width, inWindow.y + offset_.height};
  placeSurface();
}

void PVReadoutSprite::placeSurface()
{
  // Window coordinates run up from the bottom of the document window; the
  // surface's geometry runs down from its top.
  // Gone with the document window's surface.
  QWidget* s = surface();
  if (!s || !s->parentWidget())
    return;
  // In a parent 600 high, a frame from y 100 to 120 has its top at 480.
  const double top = s->parentWidget()->height() - frame_.maxY();
  s->setGeometry(static_cast<int>(std::lround(frame_.minX())), static_cast<int>(std::lround(top)),
                 static_cast<int>(std::ceil(frame_.width())), static_cast<int>(std::ceil(frame_.height())));
  // A hidden surface hears of its new size only when shown; the view
  // draws at the new size now.
  if (platform::gui::View* content = contentView())
    content->setFrame(Rect(Point{}, frame_.size));
}

void PVReadoutSprite::show()
{
  stopFade();
  setAlphaValue(kShownAlpha);
  shown_ = true;
  if (QWidget* s = surface()) {
    s->show();
    s->raise();
    spriteView()->display();
  }
}

void PVReadoutSprite::hide()
{
  // A repeated hide() leaves the running fade alone instead of starting it over.
  if (!shown_ || isFading())
    return;
  fade_ = PVOneShotEffectTimer::oneShotWithStandardFadeTimeForDelegate(this, loop_);
}

void PVReadoutSprite::stopFade()
{
  if (fade_) {
    fade_->setDelegate(nullptr);
    fade_->invalidate();
  }
  fade_.reset();
}

void PVReadoutSprite::oneShotHasReached(double fraction)
{
  // A tick 1/48 s into the 0.15 s gives about 0.86, just below kShownAlpha.
  setAlphaValue(1 - fraction);
}

void PVReadoutSprite::oneShotComplete()
{
  // This may release the timer that is calling; its tick() uses none of its members after this
  // call.
  fade_.reset();
  shown_ = false;
  if (QWidget* s = surface())
    s->hide();
}

void PVReadoutSprite::setAlphaValue(double alpha)
{
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  if (QWidget* s = surface())
    s->update();
}

void PVReadoutSprite::paintSurface(QWidget& surface, const QRect& dirty)
{
  const QImage image = retainedImage();
  if (image.isNull())
    return;
  // The dirty rectangle is in widget units but the image is read in its own pixels: at a ratio of
  // 2, x 10 is read from pixel 20.
  const double s = image.devicePixelRatio();
  QPainter painter(&surface);
  painter.setOpacity(alpha_);
  painter.drawImage(QRectF(dirty), image, QRectF(dirty.x() * s, dirty.y() * s, dirty.width() * s, dirty.height() * s));
}
