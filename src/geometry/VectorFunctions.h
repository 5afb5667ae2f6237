#pragma once
// Stateless point, vector and rectangle helpers shared by graphics, tools,
// the canvas and the writers, plus the small vector kit of the curve fitter
// and the nearest-point solver. Thresholds below are model units and part of
// the contract: callers rely on exactly these values.

#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <string_view>
#include <vector>

// --- Rectangles ----------------------------------------------------------------

// Origin moved by -d on both axes, size grown by 2d (a negative d shrinks).
platform::Rect outsetRect(const platform::Rect& r, double d);
platform::Rect outsetRectCopy(const platform::Rect& r, double d);
// Size multiplied by f about the unchanged centre.
platform::Rect rectScaledAboutCenter(const platform::Rect& r, double f);
platform::Rect rectEnlargedByTenPercent(const platform::Rect& r);
// Origin and size all multiplied by f.
platform::Rect scaleRect(const platform::Rect& r, double f);
// Covers r and its copy shifted by (dx, dy): the bounds of a shadowed object.
platform::Rect rectCoveringOffsetCopy(const platform::Rect& r, double dx, double dy);
platform::Rect rectFromTwoPoints(const platform::Point& a, const platform::Point& b);
// Symmetric about c with one corner at p.
platform::Rect rectFromCenterAndCorner(const platform::Point& c, const platform::Point& p);
platform::Point rectCenter(const platform::Rect& r);
// Contains every drawing.
platform::Rect hugeRect();
// The smallest rectangle containing the points (a zero size for one point);
// the zero rectangle for none.
platform::Rect boundsOfPoints(const platform::Point* points, int n);
platform::Rect boundsOfPoints(const std::vector<platform::Point>& points);
platform::Rect boundsOfTransformedRect(const platform::AffineTransform& t, const platform::Rect& r);
// Every component scaled by dpi/72 and rounded half to even.
platform::Rect rectToPixelsAtResolution(const platform::Rect& r, double dpi);
// The factor fitting a's size into b's; 1 when a side of a is below 0.001.
double scaleToFitSize(const platform::Rect& a, const platform::Rect& b);

// --- Points and vectors ----------------------------------------------------------

double distanceBetweenPoints(const platform::Point& a, const platform::Point& b);
platform::Point addPoints(const platform::Point& p, const platform::Point& v);
// (x, y) of length 1; (1, 0) when the length is not above 1e-6.
platform::Point unitVector(double x, double y);
// Sine and cosine of the angle from u to v; sine 0, cosine 1 when either
// vector is (nearly) zero.
void sinCosBetweenVectors(double& sine, double& cosine, const platform::Point& u, const platform::Point& v);
// Angle in [-pi, pi] from the arm c->a to the arm c->b; 0 for an arm
// shorter than 1e-7.
double signedAngleAtVertex(const platform::Point& a, const platform::Point& c, const platform::Point& b);
// The point at distance d from q on the side away from p.
platform::Point pointAwayFrom(const platform::Point& p, const platform::Point& q, double d);
// p turned about c by the angle of the given sine and cosine (counter-clockwise
// for a positive sine).
platform::Point rotatePointAbout(const platform::Point& p, const platform::Point& c, double sine, double cosine);
// Edges count as inside.
bool pointWithinSquare(const platform::Point& p, const platform::Point& c, double halfSize);
// The two ends of the diameter at angle theta (radians) of the ellipse
// inscribed in r.
void ellipseDiameterAtAngle(platform::Point& p1, platform::Point& p2, double theta, const platform::Rect& r);
// The transform without rotation or shear that maps p1 onto q1 and p2 onto
// q2, each axis on its own. An axis on which p1 and p2 agree is translated
// so that p1 lands on q1.
platform::TransformStruct transformMappingPointPair(const platform::Point& p1, const platform::Point& p2,
                                                    const platform::Point& q1, const platform::Point& q2);

// One cubic segment and the pieces of its de Casteljau split: the left part
// is p0, q0, q1, s and the right part s, r1, r2, p3.
struct BezierSegment {
  platform::Point p0, p1, p2, p3;
  platform::Point q0, q1, s, r1, r2;
};
void splitBezierSegmentAt(BezierSegment& segment, double t);

// The handles that make vertex v smooth between its neighbours p and n;
// symmetric handles share the mean length. The neighbours themselves when
// either is within 1e-6 of v.
void smoothControlPoints(bool symmetric, platform::Point& handle1, platform::Point& handle2,
                         const platform::Point& v, const platform::Point& p, const platform::Point& n);

// Interface-loading failures are passed here; they are not shown.
void debugLog(std::string_view message);

// --- Vector kit of the curve fitter and the nearest-point solver -------------

double vectorSquaredLength(const platform::Point& v);
// In place; a vector of length exactly 0 is left alone.
void normalizeVector(platform::Point& v);
void scaleVectorToLength(platform::Point& v, double length);
platform::Point addVectors(const platform::Point& a, const platform::Point& b);
platform::Point subtractVectors(const platform::Point& a, const platform::Point& b);
double dotProduct(const platform::Point& a, const platform::Point& b);
// alpha·a + beta·b.
platform::Point combineVectors(double alpha, const platform::Point& a, double beta, const platform::Point& b);
