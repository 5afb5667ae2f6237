/*
 * Shows an image as a menu item and reports when it is chosen. The widget turns a left release
 * inside it, or Return or Enter, into the action's trigger; the handler connected in the
 * constructor then closes the popups and queues the callback.
 */
#include "platform/gui/menus/ImageMenuAction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace platform::gui {

namespace {

constexpr int kImageItemMargin = 4;

class ImageMenuItemWidget : public QWidget {
public:
  ImageMenuItemWidget(const QImage& image, ImageMenuAction& action, QWidget* parent)
      : QWidget(parent), image_(image), action_(action)
  {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    const QSize size = action.imageSize();
    // The height gets one margin in all, half above and half below, to match paintEvent: a 100 by
    // 20 image makes a 108 by 24 widget, drawn at (4, 2).
    setFixedSize(size.width() + 2 * kImageItemMargin, size.height() + kImageItemMargin);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    if (underMouse() || hasFocus())
      painter.fillRect(rect(), palette().highlight());
    painter.drawImage(QPointF(kImageItemMargin, kImageItemMargin / 2.0), image_);
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent* event) override
  {
    // Letting go outside the widget chooses nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      action_.trigger();
  }
  void keyPressEvent(QKeyEvent* event) override
  {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
      action_.trigger();
    else
      QWidget::keyPressEvent(event);
  }

private:
  QImage image_;
  ImageMenuAction& action_;
};

}  // namespace

ImageMenuAction::ImageMenuAction(QImage image, std::function<void()> choose, QObject* parent)
    : QWidgetAction(parent), image_(std::move(image)), choose_(std::move(choose))
{
  connect(this, &QAction::triggered, this, [this] {
    // Choosing an item closes the open menus, as a click on a plain item
    // does; the choice runs once the click is over, since it may rebuild
    // the menu this widget is in.
    while (QWidget* popup = QApplication::activePopupWidget())
      popup->close();
    // With this as context, the queued call is dropped if the action is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (choose_)
            choose_();
        },
        Qt::QueuedConnection);
  });
}

QSize ImageMenuAction::imageSize() const
{
  // An image of 200 by 40 pixels with a ratio of 2 shows at 100 by 20.
  return (QSizeF(image_.size()) / image_.devicePixelRatio()).toSize();
}

QWidget* ImageMenuAction::createWidget(QWidget* parent)
{
  return new ImageMenuItemWidget(image_, *this, parent);
}

}  // namespace platform::gui
