#pragma once
// What every tool's panel shares: its rows written once as a list, bottom
// row first, and the title it puts on its top row before the rows
// validate. A panel with an example hands the example row its drawing at
// every attach (the row is shared by every panel that shows one).

#include "graphics/display/PVDrawOptions.h"
#include "options/framework/PVToolControlSet.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/values/BezierPath.h"
#include "platform/values/Geometry.h"

#include <string>

class PVToolControlsView;

namespace platform {
class GraphicsContext;
}

class PVTitledControlSet : public PVToolControlSet {
public:
  // The title (the title row localizes it), then the segment texts of the
  // rows, then the rows.
  void validate() override;
  const std::string& titleText() const { return title_; }

protected:
  explicit PVTitledControlSet(std::string title);

  // Per-panel texts of shared rows, set just before they validate.
  virtual void setLabelTexts() {}
  // Makes `list` the one stacked. The context reaches the rows of the list
  // chosen last before this attach chooses another: rows that leave the
  // panel give it back, so that none keeps a context it no longer shows
  // (and may outlive).
  void chooseList(const ViewList& list);

  // Entries of a list: the shared row of class T, one rule, the example,
  // the title.
  template <class T>
  static PVToolControlsView* row()
  {
    return &T::sharedControlsView();
  }
  static PVToolControlsView* rule();
  static PVToolControlsView* example();
  static PVToolControlsView* title();
  // The list without the row of class T (the stroke row of an unstroked
  // panel).
  template <class T>
  static ViewList without(ViewList list)
  {
    std::erase(list, row<T>());
    return list;
  }

private:
  std::string title_;
};

// A panel that draws the shape its tool would make in the context's current
// attributes, always with a 6-point line. Its paths are built once for the
// example's size, read when the set is made.
class PVExampleControlSet : public PVTitledControlSet {
public:
  static constexpr double kExampleLineWidth = 6.0;

  // Hands the example row this panel's drawing, then stacks.
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  // In the example view's own coordinates.
  virtual void drawExample(platform::GraphicsContext& context, const PVDrawOptions& options) = 0;

protected:
  explicit PVExampleControlSet(std::string title);
  platform::Size exampleSize() const { return exampleSize_; }
  // Hand-drawn paths fill two thirds of the example from a margin of one
  // sixth, mirrored top to bottom (they were drawn y down). The control
  // point bounds keep a curve's handles inside too.
  enum class FitBy { Bounds, ControlPointBounds };
  platform::BezierPath fittedIntoExample(const platform::BezierPath& path, FitBy fitBy) const;
  // Draws with the context's attributes and a 6-point line.
  void drawClosed(platform::GraphicsContext& context, const PVDrawOptions& options, platform::BezierPath& path) const;
  void drawOpen(platform::GraphicsContext& context, const PVDrawOptions& options, platform::BezierPath& path) const;

private:
  platform::Size exampleSize_;
};

// Measurements the tools post, shown by the shared readout rows whichever
// panel is up. Posts without a finite number leave the readout as it was.
platform::ObserverToken forwardMeasuredAngles();
platform::ObserverToken forwardMeasuredDistances();
