#pragma once
// How a button looks in each state, apart from the widget that holds it:
// the buttons of our own drawing (PVCellButton) keep one and draw it into
// their window's retained image. Subclasses change the border or the
// interior; the base draws the image centred in the frame.

#include "platform/color/Color.h"
#include "platform/values/Geometry.h"

#include <QImage>

#include <string>

namespace platform::gui {

class View;

class PVButtonCell {
public:
  virtual ~PVButtonCell();

  // -1 mixed, 0 off, 1 on.
  int state() const { return state_; }
  void setState(int state) { state_ = state; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  // A transparent cell draws nothing of its own border.
  bool isTransparent() const { return transparent_; }
  void setTransparent(bool transparent) { transparent_ = transparent; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered) { bordered_ = bordered; }
  const QImage& image() const { return image_; }
  void setImage(const QImage& image) { image_ = image; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // The whole cell in `frame` (the view's bounds coordinates), drawn into
  // the current graphics context: background (unless transparent), then
  // interior; subclasses add their borders.
  virtual void drawWithFrame(const Rect& frame, View& view);
  virtual void drawInteriorWithFrame(const Rect& frame, View& view);
  // Where the image sits in `frame`: its size in points, centred.
  Rect imageRectForBounds(const Rect& frame) const;

  // Copies what a replacement cell takes over from the cell it replaces.
  void takeOverFrom(const PVButtonCell& other);

protected:
  // The panel grey; cells that show their state by the background change it.
  virtual Color backgroundColorForState() const;
  // Draws the image into `into`, at `fraction` opacity.
  void drawImage(const Rect& into, double fraction) const;

private:
  int state_ = 0;
  bool enabled_ = true;
  bool highlighted_ = false;
  bool transparent_ = false;
  bool bordered_ = true;
  QImage image_;
  std::string title_;
};

}  // namespace platform::gui
