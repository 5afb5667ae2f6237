#pragma once
// The content of palette panels and bars: the panel grey behind their
// controls. Dragging the background moves the panel; the layouts of the
// interface files are views of ours, so that a press between their controls
// reaches the background.

#include "platform/gui/windows/View.h"

class PVPaletteBackgroundView : public platform::gui::View {
public:
  static constexpr double kPanelGrey = 0.94;

  explicit PVPaletteBackgroundView(const platform::Rect& frame, QWidget* parent = nullptr);
  // Puts a layout from an interface file (a view of ours, or a plain
  // widget) with its lower-left corner at `origin` of its superview.
  static void placeLayout(QWidget& layout, platform::Point origin);

  void drawRect(const platform::Rect& dirtyRect) override;
  // The grey is set in the window's pixels directly where they are whole:
  // a subclass that draws more than the grey must not stamp.
  bool stampIntoWindow(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                       const platform::Rect& area) override;
  bool isOpaque() const override { return true; }
  // The grey is the same at each point whatever the size: a panel whose
  // views mark what a new size moves can keep its pixels when it resizes
  // (see View::setFrame). Off unless the panel asks.
  bool preservesContentDuringLiveResize() const override { return preservesContent_; }
  void setPreservesContentDuringLiveResize(bool flag) { preservesContent_ = flag; }
  bool acceptsFirstMouse(const platform::gui::Event*) override { return true; }
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;

private:
  platform::Point lastDragPoint_;  // screen points
  bool preservesContent_ = false;
};
