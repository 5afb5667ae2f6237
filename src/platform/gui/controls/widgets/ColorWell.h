#pragma once
// A colour well: a control that shows a colour, takes colours dropped on it
// (from other programs too: a dropped colour carries its values) and, when
// active, follows the shared colour panel. Clicking toggles activation (an
// exclusive one unless Shift is held); dragging drags its colour out.
//
// The action goes out when the user changed the colour (through the panel
// or a drop), never for setColor() from code, and not for a colour equal to
// the one shown.
//
// The panel stands above the controls, so a well reaches it through the
// small interface below, which the panel installs.

#include "platform/color/Color.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/gui/transfer/DraggingDestination.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/windows/View.h"

#include <optional>

namespace platform::gui {

class ColorWell;

// What a well asks of the shared colour panel.
class ColorWellPanel {
public:
  virtual ~ColorWellPanel();
  // The panel takes the well's colour and comes front; an exclusive
  // activation deactivates every other active well.
  virtual void colorWellActivated(ColorWell& well, bool exclusive) = 0;
  virtual void colorWellDeactivated(ColorWell& well) = 0;
};

class ColorWell : public View, public Control, public DraggingDestination, public DraggingSource {
public:
  // Points the pointer moves before a press becomes a colour drag.
  static constexpr double kDragThreshold = 3;

  explicit ColorWell(const Rect& frame = Rect(), QWidget* parent = nullptr);
  ~ColorWell() override;

  // The panel, made on first use by whatever the installed function makes.
  static void setPanelSource(ColorWellPanel& (*source)());

  QWidget* widget() const override { return const_cast<ColorWell*>(this); }
  using QWidget::isEnabled;
  using QWidget::setEnabled;

  // --- Colour ---------------------------------------------------------------------
  // Nothing for a well that holds no colour of its own.
  virtual std::optional<Color> color() const { return color_; }
  // From code: shows the colour, sends nothing.
  virtual void setColor(const Color& color);
  // Shows the colour of another control (the sender of an action).
  virtual void takeColorFrom(const Color& color);
  // The panel's colour changed while this well is active: the well takes
  // it and, when it changed, sends its action.
  virtual void takeColorFromPanel(const Color& color);
  // A colour dropped at `point` (the well's coordinates): the well takes it
  // and, when it changed, sends its action.
  virtual void acceptColor(const Color& color, Point point);

  // --- Activation -------------------------------------------------------------------
  virtual void activate(bool exclusive);
  virtual void deactivate();
  bool isActive() const { return active_; }

  // --- Drawing ------------------------------------------------------------------------
  void drawRect(const Rect& dirtyRect) override;
  // The colour inside the border.
  virtual void drawWellInside(const Rect& inside);

  // --- Events ---------------------------------------------------------------------------
  void mouseDown(Event& e) override;
  void mouseDragged(Event& e) override;
  void mouseUp(Event& e) override;
  bool acceptsFirstMouse(const Event*) override { return true; }

  DragOperation draggingEntered(DraggingInfo& info) override;
  DragOperation draggingUpdated(DraggingInfo& info) override;
  bool performDragOperation(DraggingInfo& info) override;
  DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;

protected:
  // Fills `r` with `color`, over a black-and-white split when the colour is
  // translucent (upper-left black).
  static void fillShowingTransparency(const Color& color, const Rect& r);
  // Sets the colour of the well itself, bypassing subclasses' rules.
  void storeColor(const Color& color);
  ColorWellPanel& panel();
  // Marks the well active or not without telling the panel.
  void setActiveFlag(bool active);
  // Starts the colour drag of the platform well.
  void dragColor(const Event& e);

private:
  DragOperation colorDropOperation(const DraggingInfo& info) const;

  Color color_ = Color::white();
  bool active_ = false;
  Point mouseDownPoint_;
  bool dragged_ = false;
};

}  // namespace platform::gui
