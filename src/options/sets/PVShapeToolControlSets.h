#pragma once
// The panels of the tools that draw basic shapes: box (tool type 2), oval
// (4), line (5), freehand (12), arc (13) and polygon or star (14). Each
// shows the rows of the attributes its tool uses, chosen again at every
// attach (no stroke row while the context draws unstroked shapes; stroke
// and fill wells only for closed freehand paths), and an example of the
// shape in the context's current attributes.

#include "options/sets/PVTitledControlSet.h"
#include "platform/values/BezierPath.h"

class PVBoxToolControlSet : public PVExampleControlSet {
public:
  PVBoxToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void drawExample(platform::GraphicsContext& context, const PVDrawOptions& options) override;

protected:
  void setLabelTexts() override;

private:
  ViewList withLineWidth_;
  ViewList withoutLineWidth_;
  platform::BezierPath squarePath_;
  platform::BezierPath rectanglePath_;
  platform::BezierPath roundSquarePath_;
  platform::BezierPath roundRectanglePath_;
};

class PVEllipseToolControlSet : public PVExampleControlSet {
public:
  PVEllipseToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void drawExample(platform::GraphicsContext& context, const PVDrawOptions& options) override;

protected:
  void setLabelTexts() override;

private:
  ViewList withLineWidth_;
  ViewList withoutLineWidth_;
  platform::BezierPath circlePath_;
  platform::BezierPath ellipsePath_;
};

// Its dictionary is the polygon row's: the template path and its radius.
class PVPolygonStarToolControlSet : public PVExampleControlSet {
public:
  PVPolygonStarToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  // The polygon row's template, stretched 1.5 × 0.75 unless width and
  // height are kept equal.
  void drawExample(platform::GraphicsContext& context, const PVDrawOptions& options) override;

protected:
  void setLabelTexts() override;

private:
  ViewList withLineWidth_;
  ViewList withoutLineWidth_;
};

class PVLineToolControlSet : public PVExampleControlSet {
public:
  PVLineToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void drawExample(platform::GraphicsContext& context, const PVDrawOptions& options) override;

private:
  platform::BezierPath linePath_;
};

// Its angle readout shows the last angle any tool measured.
class PVArcToolControlSet : public PVExampleControlSet {
public:
  PVArcToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void drawExample(platform::GraphicsContext& context, const PVDrawOptions& options) override;

private:
  platform::BezierPath arcPath_;
  platform::ObserverToken measuredAngle_;
};

class PVFreehandToolControlSet : public PVExampleControlSet {
public:
  PVFreehandToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  // A hand-drawn squiggle, or a closed blob while the context closes paths.
  void drawExample(platform::GraphicsContext& context, const PVDrawOptions& options) override;

private:
  ViewList closedWithLineWidth_;
  ViewList closedWithoutLineWidth_;
  ViewList open_;
  platform::BezierPath openPath_;
  platform::BezierPath closedPath_;
};
