#pragma once
// The text tool's panel (tool type 21): the font row, the text rows, the
// colour wells and effects, and a "T" in the context's font as its example.
// Text is filled with flat colour only: attaching turns a gradient fill
// into a flat one without announcing it, and the fill well takes no
// gradients while the panel is up.

#include "options/sets/PVTitledControlSet.h"
#include "platform/values/BezierPath.h"

class PVTextToolControlSet : public PVTitledControlSet {
public:
  PVTextToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  // The context's "T" at its size on the canvas at magnification 1,
  // centred, with the context's shadow, fill and real line width; blend
  // mode and opacity are left out.
  void drawExample(platform::GraphicsContext& context, const PVDrawOptions& options);

  const ViewList& listWithLineWidth() const { return toolControlsViewsWithLineWidth_; }
  const ViewList& listWithoutLineWidth() const { return toolControlsViewsWithoutLineWidth_; }
  const platform::BezierPath& textPath() const { return textPath_; }

private:
  void makeFillFlatQuietly();

  ViewList toolControlsViewsWithLineWidth_;
  ViewList toolControlsViewsWithoutLineWidth_;
  platform::BezierPath textPath_;
};
