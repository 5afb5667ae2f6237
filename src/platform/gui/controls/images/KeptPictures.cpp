#include "platform/gui/controls/images/KeptPictures.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <typeinfo>

namespace platform::gui {
namespace {

// Everything a control's drawing is made from that can change while it
// stays the same widget. Two equal looks draw the same pixels.
struct Look {
  QSize size;
  qreal ratio = 1;
  const QStyle* style = nullptr;
  QPalette palette;
  QFont font;
  QString styleSheet;
  std::array<bool, 6> states{};  // enabled, active window, under the mouse, focus, keyboard focus, right to left
  QString text;
  QString otherText;
  qint64 imageKey = 0;
  QSize imageSize;
  QMargins margins;
  std::array<int, 8> settings{};  // what each kind of control draws by

  bool operator==(const Look&) const = default;
};

Look commonLook(const QWidget& widget)
{
  Look look;
  look.size = widget.size();
  look.ratio = widget.devicePixelRatio();
  look.style = widget.style();
  look.palette = widget.palette();
  look.font = widget.font();
  look.styleSheet = widget.styleSheet();
  look.states = {widget.isEnabled(),
                 widget.isActiveWindow(),
                 widget.underMouse(),
                 widget.hasFocus(),
                 widget.window()->testAttribute(Qt::WA_KeyboardFocusChange),
                 widget.layoutDirection() == Qt::RightToLeft};
  return look;
}

std::optional<Look> lineEditLook(const QLineEdit& edit)
{
  // Focused, it blinks its cursor and scrolls as it is typed into.
  if (edit.hasFocus() || edit.hasSelectedText() || !edit.inputMask().isEmpty())
    return std::nullopt;
  Look look = commonLook(edit);
  look.text = edit.displayText();
  look.otherText = edit.placeholderText();
  look.margins = edit.textMargins();
  // Text wider than the field shows the part its cursor last scrolled to:
  // drawn twice at one cursor position it holds still.
  look.settings = {static_cast<int>(edit.alignment()), edit.hasFrame(), edit.isReadOnly(),
                   static_cast<int>(edit.echoMode()), edit.cursorPosition()};
  return look;
}

bool isPlainText(const QLabel& label)
{
  switch (label.textFormat()) {
  case Qt::PlainText:
    return true;
  case Qt::AutoText:
    return !Qt::mightBeRichText(label.text());
  default:
    return false;
  }
}

std::optional<Look> labelLook(const QLabel& label)
{
  // Rich text may hold links that light up under the mouse.
  if (!isPlainText(label) || label.movie() || !label.picture().isNull() || label.hasSelectedText() || label.hasFocus())
    return std::nullopt;
  Look look = commonLook(label);
  look.text = label.text();
  const QPixmap image = label.pixmap();
  look.imageKey = image.cacheKey();
  look.imageSize = image.size();
  look.margins = label.contentsMargins();
  look.settings = {static_cast<int>(label.alignment()),
                   label.wordWrap(),
                   label.indent(),
                   label.margin(),
                   label.frameStyle(),
                   label.lineWidth() * 1024 + label.midLineWidth(),
                   static_cast<int>(label.foregroundRole()),
                   label.hasScaledContents()};
  return look;
}

std::optional<Look> buttonLook(const QPushButton& button)
{
  Look look = commonLook(button);
  look.text = button.text();
  look.imageKey = button.icon().cacheKey();
  look.imageSize = button.iconSize();
  look.settings = {button.isDown(),      button.isChecked(), button.isCheckable(),    button.isDefault(),
                   button.autoDefault(), button.isFlat(),    button.menu() != nullptr};
  return look;
}

// The look of a control that may keep a picture of itself now, or nothing
// when it must be drawn in place.
std::optional<Look> lookOf(const QWidget& widget)
{
  const qreal ratio = widget.devicePixelRatio();
  // At a fractional scale a picture would not fall on the same device pixels
  // as drawing in place.
  if (ratio != std::floor(ratio) || widget.graphicsEffect())
    return std::nullopt;
  // Classes of their own may draw from more than these settings.
  const std::type_info& kind = typeid(widget);
  if (kind == typeid(QLineEdit))
    return lineEditLook(static_cast<const QLineEdit&>(widget));
  if (kind == typeid(QLabel))
    return labelLook(static_cast<const QLabel&>(widget));
  if (kind == typeid(QPushButton))
    return buttonLook(static_cast<const QPushButton&>(widget));
  return std::nullopt;
}

// Watches one control's paint events. A control is drawn in place until it
// comes back to one of the two looks it was last drawn in; then its picture
// is made once the event is handled (a widget cannot be rendered from inside
// its own paint event on every platform), and copied from then on while its
// look stays the same.
// Pictures of two looks are kept, for a button that alternates between
// two states; a line edit keeps one, as what it shows of text wider than
// itself depends on how it was drawn before.
class PictureKeeper final : public QObject {
public:
  explicit PictureKeeper(QWidget& widget) : QObject(&widget), widget_(widget)
  {
    setObjectName(QStringLiteral("PictureKeeper"));
    widget.installEventFilter(this);
  }

  // Whether the control's next paint copies a picture.
  bool hasPictureOfItsLook() const
  {
    const std::optional<Look> look = lookOf(widget_);
    return look && std::any_of(pictures_.begin(), pictures_.end(), [&](const Picture& picture) {
             return !picture.pixels.isNull() && picture.look == *look;
           });
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::Paint || watched != &widget_ || rendering_)
      return false;
    std::optional<Look> look = lookOf(widget_);
    if (look) {
      for (const Picture& picture : pictures_)
        if (!picture.pixels.isNull() && picture.look == *look) {
          QPainter(&widget_).drawPixmap(0, 0, picture.pixels);
          return true;
        }
    }
    if (!look || qobject_cast<QLineEdit*>(&widget_))
      pictures_ = {};
    if (look && (look == drawnInPlace_[0] || look == drawnInPlace_[1]))
      makePictureSoon();
    drawnInPlace_[1] = std::move(drawnInPlace_[0]);
    drawnInPlace_[0] = std::move(look);
    return false;
  }

private:
  struct Picture {
    Look look;
    QPixmap pixels;
  };

  void makePictureSoon()
  {
    if (pictureAsked_)
      return;
    pictureAsked_ = true;
    QMetaObject::invokeMethod(
        this, [this] { makePicture(); }, Qt::QueuedConnection);
  }

  void makePicture()
  {
    pictureAsked_ = false;
    std::optional<Look> look = lookOf(widget_);
    if (!look || !widget_.isVisible())
      return;
    QPixmap pixels(look->size * static_cast<int>(look->ratio));
    pixels.setDevicePixelRatio(look->ratio);
    pixels.fill(Qt::transparent);
    rendering_ = true;
    widget_.render(&pixels, QPoint(), QRegion(), QWidget::RenderFlags());
    rendering_ = false;
    // The newest first; the older of two goes.
    pictures_[1] = std::move(pictures_[0]);
    pictures_[0] = {std::move(*look), std::move(pixels)};
  }

  QWidget& widget_;
  std::array<Picture, 2> pictures_;
  std::array<std::optional<Look>, 2> drawnInPlace_;  // the looks last drawn in place, the newest first
  bool pictureAsked_ = false;
  bool rendering_ = false;
};

PictureKeeper* keeperOf(const QWidget& widget)
{
  return widget.findChild<PictureKeeper*>(QStringLiteral("PictureKeeper"), Qt::FindDirectChildrenOnly);
}

bool mayKeepPicture(const QWidget& widget)
{
  const std::type_info& kind = typeid(widget);
  return kind == typeid(QLineEdit) || kind == typeid(QLabel) || kind == typeid(QPushButton);
}

}  // namespace

void keepPicturesOfPlainControls(QWidget& root)
{
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.push_front(&root);
  for (QWidget* widget : widgets)
    if (mayKeepPicture(*widget) && !keeperOf(*widget))
      new PictureKeeper(*widget);
}

bool drawsFromPicture(const QWidget& widget)
{
  const PictureKeeper* keeper = keeperOf(widget);
  return keeper && keeper->hasPictureOfItsLook();
}

}  // namespace platform::gui
