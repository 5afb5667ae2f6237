#pragma once
// A tool tip's text: an immutable copy of the string it was made with,
// answering its length and characters (UTF-16 units, as Qt's text does) and
// measured and drawn with the font and colour it is given, as the copy
// would be. Available to interface files and tool-tip providers.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace platform::gui {

class PVToolTipString {
public:
  struct Attributes {
    QFont font;
    QColor color = Qt::black;
  };

  explicit PVToolTipString(const QString& string) : string_(string) {}

  const QString& string() const { return string_; }
  qsizetype length() const { return string_.size(); }
  // Nothing (0) for an index outside the string.
  char16_t characterAtIndex(qsizetype index) const;

  QSizeF sizeWithAttributes(const Attributes& attributes) const;
  // `point` is the top left of the text.
  void drawAtPoint(QPainter& painter, QPointF point, const Attributes& attributes) const;
  // Wrapped at word boundaries within `rect`, clipped to it.
  void drawInRect(QPainter& painter, const QRectF& rect, const Attributes& attributes) const;

private:
  const QString string_;
};

}  // namespace platform::gui
