#pragma once
// A display. Screen coordinates are points with y up from the bottom-left
// corner of the primary screen; Qt's run down from its top-left, so every
// conversion goes through here.

#include "platform/values/Geometry.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>
#include <vector>

class QScreen;

namespace platform::gui {

class DisplayScreen {
public:
  explicit DisplayScreen(QScreen* screen) : screen_(screen) {}

  // The primary screen (where the menus are), or nothing without a display.
  static std::optional<DisplayScreen> mainScreen();
  static std::vector<DisplayScreen> screens();
  // The main screen's device pixels per point; 1 without a display.
  static double mainScreenBackingScaleFactor();

  Rect frame() const;
  // Without the panels and docks the desktop keeps for itself.
  Rect visibleFrame() const;
  // Device pixels per point; whole numbers under Qt's rounding policy.
  double backingScaleFactor() const;
  QScreen* qtScreen() const { return screen_; }

  // Between Qt's global coordinates and screen coordinates.
  static Rect rectFromQt(const QRectF& r);
  static QRectF rectToQt(const Rect& r);
  static Point pointFromQt(const QPointF& p);
  static QPointF pointToQt(const Point& p);

private:
  QScreen* screen_;
};

}  // namespace platform::gui
