#pragma once
// The Qt side of a menu item that shows a wide image at its own size: Qt
// draws item icons as small squares, so the item is a widget of its own
// that highlights under the pointer and is chosen by a click or Return.

#include <QImage>
#include <QWidgetAction>

#include <functional>

namespace platform::gui {

class ImageMenuAction : public QWidgetAction {
public:
  ImageMenuAction(QImage image, std::function<void()> choose, QObject* parent);

  // The size the image shows at, in device-independent pixels.
  QSize imageSize() const;

protected:
  QWidget* createWidget(QWidget* parent) override;

private:
  QImage image_;
  std::function<void()> choose_;
};

}  // namespace platform::gui
