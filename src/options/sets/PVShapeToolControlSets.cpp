/*
 * Builds the option panels of the box, oval, polygon or star, line, arc and freehand tools. The
 * constructors lay out the rows and, save for the polygon, prepare example paths to suit
 * exampleSize(). At attach a panel picks its list where it has several, configures the shared rows
 * and then lets the base class stack them; because other panels change the same rows, the settings
 * are made again each time. drawExample draws a path chosen by the context's flags where the shape
 * has variants, and the polygon panel gets its path from its shared row.
 */
#include "options/sets/PVShapeToolControlSets.h"

#include "geometry/PVBezierUtilities.h"
#include "model/PVToolContext.h"
#include "options/sets/PVSharedRowOptions.h"
#include "options/views/readouts/PVAngleReadoutControlsView.h"
#include "options/views/shapes/PVCenterCornerControlsView.h"
#include "options/views/shapes/PVConstrainAngleControlsView.h"
#include "options/views/shapes/PVConstrainProportionsControlsView.h"
#include "options/views/shapes/PVConstrainProportionsSingleSegmentControlsView.h"
#include "options/views/effects/PVEffectsControlsView.h"
#include "options/views/stroke/PVNewStrokeControlsView.h"
#include "options/views/shapes/PVOpenClosedControlsView.h"
#include "options/views/shapes/PVPolygonStarControlsView.h"
#include "options/views/shapes/PVRoundRectCornerControlsView.h"
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"
#include "options/views/shapes/PVSmoothingControlsView.h"
#include "options/views/color/PVStrokeOnlyColorControlsView.h"
#include "platform/values/AffineTransform.h"

#include <array>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

constexpr char kDrawFromCenter[] = "Draw From Center";

// Closed shapes leave the stroke row out while the context draws them
// unstroked.
const PVToolControlSet::ViewList& strokedOrNot(const PVToolContext* context, const PVToolControlSet::ViewList& with,
                                               const PVToolControlSet::ViewList& without)
{
  // Without a context the full list is used; only a context that says it is unstroked drops the
  // stroke row.
  return context && !context->isStroked() ? without : with;
}

void labelCenterCorner()
{
  // Three panels here list this one shared row, and each sets the label again when it is attached.
  PVCenterCornerControlsView::sharedControlsView().setLabel(kDrawFromCenter);
}

// One relative cubic segment of a hand-drawn path: its end and control
// points, each relative to the segment's start.
struct RelativeCurve {
  // The fields stand in the order in which curveTo takes its points, with the end first.
  Point end;
  Point control1;
  Point control2;
};

template <std::size_t N>
void appendRelativeCurves(BezierPath& path, const std::array<RelativeCurve, N>& curves)
{
  // The path needs a current point before the first segment, so callers start with moveTo.
  for (const RelativeCurve& c : curves) {
    // Read before curveTo moves it, since all three points are measured from it. The squiggle
    // starts at (68.15, 17.1), so its first end (-7.89, -6.51) lands at (60.26, 10.59), and the
    // second segment is measured from there.
    const Point start = path.currentPoint();
    const auto at = [start](Point p) { return Point{start.x + p.x, start.y + p.y}; };
    path.curveTo(at(c.end), at(c.control1), at(c.control2));
  }
}

// The freehand squiggle, drawn y down.
constexpr std::array<RelativeCurve, 15> kSquiggle = {{
    {{-7.89, -6.51}, {-2.81, -1.94}, {-5.34, -4.25}},
    {{-3.6, 8.54}, {-1.91, 0.34}, {-2.25, 7.51}},
    {{-4.5, -2.35}, {-1.35, 1.03}, {-2.85, -0.34}},
    {{-5.4, -9.73}, {-1.65, -2.01}, {-3.9, -7.66}},
    {{-3.6, -2.69}, {-1.5, -2.07}, {-2.25, -3.76}},
    {{-4.5, 9.13}, {-1.35, 1.07}, {-2.85, 6.02}},
    {{-5.4, 9.54}, {-1.65, 3.11}, {-3.9, 8.29}},
    {{-3.6, -2.02}, {-1.5, 1.25}, {-2.25, -0.06}},
    {{-4.5, -9.72}, {-1.35, -1.96}, {-2.85, -7.6}},
    {{-5.4, -3.01}, {-1.65, -2.12}, {-3.9, -3.99}},
    {{-3.6, 8.91}, {-1.5, 0.98}, {-2.25, 5.8}},
    {{-4.5, 9.73}, {-1.35, 3.11}, {-2.85, 8.39}},
    {{-5.4, -1.68}, {-1.65, 1.34}, {-3.9, 0.21}},
    {{-3.6, -9.69}, {-1.5, -1.89}, {-2.25, -7.52}},
    {{-4.5, -3.34}, {-1.35, -2.17}, {-3.75, -2.78}},
}};
// Every segment end lies to the left of its start, so the squiggle runs from right to left and
// ends near x = -1.84. The position is of no account, as the path is fitted into the example
// later.
constexpr Point kSquiggleStart{68.15, 17.1};

// The freehand blob, drawn y down; a straight line closes it.
constexpr std::array<RelativeCurve, 25> kBlob = {{
    {{6.1, -16.86}, {4.87, -7.84}, {3.9, -9.42}},
    {{-6.24, -0.5}, {-0.02, -2.89}, {-6.37, 0.2}},
    {{7.04, -3.68}, {0.13, -0.7}, {4.49, -2.98}},
    {{8.25, -0.51}, {2.55, -0.7}, {6.42, 1.53}},
    {{2.72, -11.72}, {1.83, -2.04}, {0.68, -10.92}},
    {{9.53, 6.94}, {2.04, -0.8}, {6.76, 5.77}},
    {{7.1, 0.07}, {2.77, 1.17}, {4.57, 0.09}},
    {{8.09, -0.21}, {2.53, -0.02}, {5.25, -0.4}},
    {{8.97, 1.34}, {2.84, 0.19}, {8.07, -0.71}},
    {{-3.59, 10.97}, {0.9, 2.05}, {-5, 8.9}},
    {{12.02, 1.46}, {1.41, 2.07}, {9.82, 0.07}},
    {{1.19, 6.87}, {2.2, 1.39}, {1.57, 4.65}},
    {{-3.49, 6.45}, {-0.38, 2.22}, {-2.18, 4.53}},
    {{-4.35, 5.09}, {-1.31, 1.92}, {-4.56, 2.55}},
    {{5.62, 10.14}, {0.21, 2.54}, {6.79, 8.53}},
    {{-12.66, -0.51}, {-1.17, 1.61}, {-9.64, -1.05}},
    {{-5.43, 3.78}, {-3.02, 0.55}, {-3.54, 2.27}},
    {{-5.89, 5.26}, {-1.89, 1.51}, {-3.55, 4.07}},
    {{-8.16, 1.88}, {-2.34, 1.19}, {-5.86, 3.08}},
    {{-5.63, -9.08}, {-2.3, -1.2}, {-2.96, -8.38}},
    {{-10.39, 4.85}, {-2.67, -0.7}, {-7.63, 4.82}},
    {{-6.19, -4.68}, {-2.76, 0.03}, {-4.99, -2.66}},
    {{-1.03, -7.46}, {-1.2, -2.02}, {-0.41, -5.31}},
    {{-2.67, -5.42}, {-0.62, -2.15}, {-0.55, -3.63}},
    {{-10.05, -5.34}, {-2.12, -1.79}, {-9.9, -4.6}},
}};
// Used twice: as the start of the curves and as the end of the line that closes them, so both must
// be the same point.
constexpr Point kBlobStart{11.9, 32.59};

}  // namespace

// --- Box ---------------------------------------------------------------------------

PVBoxToolControlSet::PVBoxToolControlSet() : PVExampleControlSet("Draw Box")
{
  // The lists in this file run from the bottom of the panel up, so the title is last and the
  // example comes just before it.
  withLineWidth_ = {row<PVCenterCornerControlsView>(),
                    row<PVConstrainProportionsControlsView>(),
                    rule(),
                    row<PVRoundRectCornerControlsView>(),
                    rule(),
                    row<PVEffectsControlsView>(),
                    rule(),
                    row<PVNewStrokeControlsView>(),
                    row<PVSFColorWellsAndButtonsControlsView>(),
                    rule(),
                    example(),
                    rule(),
                    title()};
  // Derived from the finished list, so a row added above shows in both variants.
  withoutLineWidth_ = without<PVNewStrokeControlsView>(withLineWidth_);
  const double w = exampleSize().width;
  const double h = exampleSize().height;
  // The middle third in both directions: an example of 90 × 90 gives 30 × 30 at (30, 30). The
  // sides come out equal when those of the example are.
  const Rect square(w / 3, h / 3, w / 3, h / 3);
  // As high as the square but three quarters of the width, with an eighth left free on either
  // side: a width of 80 gives 10 to 70.
  const Rect rectangle(w / 8, h / 3, 3 * w / 4, h / 3);
  squarePath_ = BezierPath::withRect(square);
  // The corner value h / 12 is a quarter of the shape's height h / 3, and the rectangle uses the
  // same one, so both examples have like corners.
  roundSquarePath_ = bezierPathWithRoundRect(square, h / 12);
  rectanglePath_ = BezierPath::withRect(rectangle);
  roundRectanglePath_ = bezierPathWithRoundRect(rectangle, h / 12);
}

platform::Size PVBoxToolControlSet::attachToSuperview(platform::gui::View& superview, Point point)
{
  // Chosen at each attach, so a change of the stroked flag changes the rows at the next layout and
  // not before.
  chooseList(strokedOrNot(toolContext(), withLineWidth_, withoutLineWidth_));
  labelCenterCorner();
  PVSharedRowOptions::editToolContext(true);
  PVSharedRowOptions::showEffects(true, true, true);
  // The first and third flags are off for the closed shapes and on for open ones, as the line and
  // arc panels show.
  PVSharedRowOptions::showStrokeRows(false, true, false);
  return PVExampleControlSet::attachToSuperview(superview, point);
}

void PVBoxToolControlSet::setLabelTexts()
{
  // The oval panel writes its own words on this same row, so the labels are those of the panel
  // that set them last.
  PVConstrainProportionsControlsView& proportions = PVConstrainProportionsControlsView::sharedControlsView();
  proportions.setFreeLabel("Rect");
  proportions.setConstrainedLabel("Square");
  proportions.setToolTip("Choose whether to draw square or rectangle.");
}

void PVBoxToolControlSet::drawExample(platform::GraphicsContext& context, const PVDrawOptions& options)
{
  const PVToolContext* tool = toolContext();
  // Without a context there are no flags to choose by, so no shape is drawn.
  if (!tool)
    return;
  // Two flags choose among four paths: with both on it is the rounded square, with both off the
  // plain rectangle.
  if (tool->roundRect())
    drawClosed(context, options, tool->constrainAspect() ? roundSquarePath_ : roundRectanglePath_);
  else
    drawClosed(context, options, tool->constrainAspect() ? squarePath_ : rectanglePath_);
}

// --- Oval --------------------------------------------------------------------------

PVEllipseToolControlSet::PVEllipseToolControlSet() : PVExampleControlSet("Draw Oval")
{
  // The box's list without the corner row and its rule, as an oval has no corners to round.
  withLineWidth_ = {row<PVCenterCornerControlsView>(),
                    row<PVConstrainProportionsControlsView>(),
                    rule(),
                    row<PVEffectsControlsView>(),
                    rule(),
                    row<PVNewStrokeControlsView>(),
                    row<PVSFColorWellsAndButtonsControlsView>(),
                    rule(),
                    example(),
                    rule(),
                    title()};
  withoutLineWidth_ = without<PVNewStrokeControlsView>(withLineWidth_);
  const double w = exampleSize().width;
  const double h = exampleSize().height;
  // The ovals fill the same two rectangles as the box example uses, so the two panels show shapes
  // of equal extent.
  circlePath_ = BezierPath::withOvalInRect(Rect(w / 3, h / 3, w / 3, h / 3));
  ellipsePath_ = BezierPath::withOvalInRect(Rect(w / 8, h / 3, 3 * w / 4, h / 3));
}

platform::Size PVEllipseToolControlSet::attachToSuperview(platform::gui::View& superview, Point point)
{
  chooseList(strokedOrNot(toolContext(), withLineWidth_, withoutLineWidth_));
  labelCenterCorner();
  PVSharedRowOptions::editToolContext(true);
  PVSharedRowOptions::showEffects(true, true, true);
  // The middle flag is off here but on for the box and the polygon, so it has to be set even when
  // one of those was shown just before.
  PVSharedRowOptions::showStrokeRows(false, false, false);
  return PVExampleControlSet::attachToSuperview(superview, point);
}

void PVEllipseToolControlSet::setLabelTexts()
{
  PVConstrainProportionsControlsView& proportions = PVConstrainProportionsControlsView::sharedControlsView();
  proportions.setFreeLabel("Oval");
  proportions.setConstrainedLabel("Circle");
  proportions.setToolTip("Choose whether to draw circle or oval.");
}

void PVEllipseToolControlSet::drawExample(platform::GraphicsContext& context, const PVDrawOptions& options)
{
  // With no context nothing is drawn, as in the box panel.
  if (const PVToolContext* tool = toolContext())
    drawClosed(context, options, tool->constrainAspect() ? circlePath_ : ellipsePath_);
}

// --- Polygon or star ---------------------------------------------------------------

PVPolygonStarToolControlSet::PVPolygonStarToolControlSet() : PVExampleControlSet("Polygon or Star")
{
  // Proportions are a single segment here, a different row from the one the box and oval share, so
  // its label and tool tip do not disturb theirs.
  withLineWidth_ = {row<PVCenterCornerControlsView>(),
                    row<PVConstrainProportionsSingleSegmentControlsView>(),
                    rule(),
                    row<PVEffectsControlsView>(),
                    rule(),
                    row<PVNewStrokeControlsView>(),
                    row<PVSFColorWellsAndButtonsControlsView>(),
                    rule(),
                    row<PVPolygonStarControlsView>(),
                    rule(),
                    example(),
                    rule(),
                    title()};
  withoutLineWidth_ = without<PVNewStrokeControlsView>(withLineWidth_);
  // This panel keeps no dictionary itself. It offers the one that belongs to the shared polygon
  // row, so that the row and the panel work on the same values.
  setOwnToolInfo(PVPolygonStarControlsView::sharedControlsView().ownToolInfo());
}

platform::Size PVPolygonStarToolControlSet::attachToSuperview(platform::gui::View& superview, Point point)
{
  chooseList(strokedOrNot(toolContext(), withLineWidth_, withoutLineWidth_));
  labelCenterCorner();
  PVSharedRowOptions::editToolContext(true);
  PVSharedRowOptions::showEffects(true, true, true);
  PVSharedRowOptions::showStrokeRows(false, true, false);
  // A quarter of the example's width, so a width of 100 gives a radius of 25. It is set at attach,
  // ahead of any drawing that asks the row for its path.
  PVPolygonStarControlsView::sharedControlsView().setRadius(exampleSize().width * 0.25);
  return PVExampleControlSet::attachToSuperview(superview, point);
}

void PVPolygonStarToolControlSet::setLabelTexts()
{
  PVConstrainProportionsSingleSegmentControlsView& proportions =
      PVConstrainProportionsSingleSegmentControlsView::sharedControlsView();
  proportions.setLabel("Equal W & H");
  proportions.setToolTip("Constrain figure to have equal width and height.");
}

void PVPolygonStarToolControlSet::drawExample(platform::GraphicsContext& context, const PVDrawOptions& options)
{
  const PVToolContext* tool = toolContext();
  if (!tool)
    return;
  // Moves the figure to the middle of the example, which takes the row's path to lie around the
  // origin.
  platform::AffineTransform transform = platform::AffineTransform::translation(exampleSize().width / 2,
                                                                               exampleSize().height / 2);
  // Stretches the unconstrained figure so that it looks different from the constrained one: a
  // radius of 25 becomes 37.5 across and 18.75 up.
  if (!tool->constrainAspect())
    transform.scaleBy(1.5, 0.75);
  // Asked for at each drawing and not stored, so the example follows the current state of the
  // polygon row.
  BezierPath path = transform.transformBezierPath(PVPolygonStarControlsView::sharedControlsView().getPath());
  drawClosed(context, options, path);
}

// --- Line --------------------------------------------------------------------------

PVLineToolControlSet::PVLineToolControlSet() : PVExampleControlSet("Draw Line")
{
  // One fixed list is enough: a line is open, so it has neither a fill colour nor a variant
  // without the stroke row, and attaching chooses nothing.
  setToolControlsViews({row<PVEffectsControlsView>(), rule(), row<PVNewStrokeControlsView>(),
                        row<PVStrokeOnlyColorControlsView>(), rule(), example(), rule(), title()});
  const double w = exampleSize().width;
  const double h = exampleSize().height;
  // Covers the middle two thirds at half height: an example of 60 × 40 gives a line from (10, 20)
  // to (50, 20).
  linePath_.moveTo({w / 6, h / 2});
  linePath_.lineTo({5 * w / 6, h / 2});
}

platform::Size PVLineToolControlSet::attachToSuperview(platform::gui::View& superview, Point point)
{
  // The line and the arc pass false, the other panels here true. The setting outlasts the panel,
  // so leaving it out would keep the value of the one shown before.
  PVSharedRowOptions::editToolContext(false);
  PVSharedRowOptions::showEffects(true, true, true);
  PVSharedRowOptions::showStrokeRows(true, false, true);
  return PVExampleControlSet::attachToSuperview(superview, point);
}

void PVLineToolControlSet::drawExample(platform::GraphicsContext& context, const PVDrawOptions& options)
{
  // Needs no context of its own here, since the path does not depend on one.
  drawOpen(context, options, linePath_);
}

// --- Arc ---------------------------------------------------------------------------

PVArcToolControlSet::PVArcToolControlSet() : PVExampleControlSet("Draw Arc"), measuredAngle_(forwardMeasuredAngles())
{
  // The readout row is served by the angle forwarding begun in the initializer list, and its token
  // is kept in measuredAngle_.
  setToolControlsViews({row<PVEffectsControlsView>(), rule(), row<PVNewStrokeControlsView>(),
                        row<PVStrokeOnlyColorControlsView>(), rule(), row<PVConstrainAngleControlsView>(),
                        row<PVAngleReadoutControlsView>(), rule(), example(), rule(), title()});
  // With both sides 80 the centre is (40, 10) and the radius 40. The arc goes clockwise from 135
  // degrees over the top at (40, 50) to 45 degrees, with its ends near (11.7, 38.3) and (68.3,
  // 38.3). Drawn the other way round it would be the three quarters below.
  const double w = exampleSize().width;
  const double h = exampleSize().height;
  // The upper part of a circle whose centre lies low in the example.
  arcPath_.appendArc({w / 2, h / 8}, h / 2, 135, 45, true);
}

platform::Size PVArcToolControlSet::attachToSuperview(platform::gui::View& superview, Point point)
{
  // The same settings as for the line, the other shape here that is always open.
  PVSharedRowOptions::editToolContext(false);
  PVSharedRowOptions::showEffects(true, true, true);
  PVSharedRowOptions::showStrokeRows(true, false, true);
  return PVExampleControlSet::attachToSuperview(superview, point);
}

void PVArcToolControlSet::drawExample(platform::GraphicsContext& context, const PVDrawOptions& options)
{
  drawOpen(context, options, arcPath_);
}

// --- Freehand ----------------------------------------------------------------------

PVFreehandToolControlSet::PVFreehandToolControlSet() : PVExampleControlSet("Draw Freehand")
{
  closedWithLineWidth_ = {row<PVEffectsControlsView>(),
                          rule(),
                          row<PVSmoothingControlsView>(),
                          rule(),
                          row<PVNewStrokeControlsView>(),
                          row<PVSFColorWellsAndButtonsControlsView>(),
                          rule(),
                          row<PVOpenClosedControlsView>(),
                          rule(),
                          example(),
                          rule(),
                          title()};
  // Only the closed form has a version without the stroke row.
  closedWithoutLineWidth_ = without<PVNewStrokeControlsView>(closedWithLineWidth_);
  // Differs from the closed list in the colour row alone, which offers no fill.
  open_ = {row<PVEffectsControlsView>(),
           rule(),
           row<PVSmoothingControlsView>(),
           rule(),
           row<PVNewStrokeControlsView>(),
           row<PVStrokeOnlyColorControlsView>(),
           rule(),
           row<PVOpenClosedControlsView>(),
           rule(),
           example(),
           rule(),
           title()};

  // Built in the coordinates of the tables and fitted once, so drawing does no scaling of its own.
  BezierPath squiggle;
  squiggle.moveTo(kSquiggleStart);
  appendRelativeCurves(squiggle, kSquiggle);
  // Fitted by the bounds of the curve, as no handles are drawn here; counting the control points
  // could leave the shape smaller than the space allows.
  openPath_ = fittedIntoExample(squiggle, FitBy::Bounds);

  BezierPath blob;
  blob.moveTo(kBlobStart);
  appendRelativeCurves(blob, kBlob);
  // The curves end near (2.76, 31.72), short of the start at (11.9, 32.59), and this line bridges
  // the gap.
  blob.lineTo(kBlobStart);
  // The line has already reached the start, so this adds no visible edge but makes the outline a
  // closed one.
  blob.closePath();
  closedPath_ = fittedIntoExample(blob, FitBy::Bounds);
}

platform::Size PVFreehandToolControlSet::attachToSuperview(platform::gui::View& superview, Point point)
{
  const PVToolContext* tool = toolContext();
  // No context counts as open, so strokedOrNot is asked only when there is a context to answer.
  const bool closed = tool && tool->closed();
  chooseList(closed ? strokedOrNot(tool, closedWithLineWidth_, closedWithoutLineWidth_) : open_);
  PVSharedRowOptions::editToolContext(true);
  PVSharedRowOptions::showEffects(true, true, true);
  // Uses the same value as the choice of list, so rows and settings agree: open gives true, false,
  // true and closed gives false three times.
  PVSharedRowOptions::showStrokeRows(!closed, false, !closed);
  return PVExampleControlSet::attachToSuperview(superview, point);
}

void PVFreehandToolControlSet::drawExample(platform::GraphicsContext& context, const PVDrawOptions& options)
{
  const PVToolContext* tool = toolContext();
  // Without a context the open squiggle is drawn, in keeping with the list picked at attach,
  // whereas the box, oval and polygon panels draw nothing then.
  if (tool && tool->closed())
    drawClosed(context, options, closedPath_);
  else
    drawOpen(context, options, openPath_);
}
