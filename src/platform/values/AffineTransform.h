#pragma once
// A 2-D affine transform. A point (x, y) maps to
//   (m11·x + m21·y + tX, m12·x + m22·y + tY).
// translate/rotate/scale change the coordinate system the way the drawing
// code expects: the new operation applies to points before the existing
// transform (they prepend).

#include "platform/values/Geometry.h"

namespace platform {

class BezierPath;

struct TransformStruct {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;
  friend bool operator==(const TransformStruct&, const TransformStruct&) = default;
};

class AffineTransform {
public:
  AffineTransform() = default;
  explicit AffineTransform(const TransformStruct& s) : m_(s) {}

  static AffineTransform translation(double dx, double dy);
  static AffineTransform scaling(double sx, double sy);
  static AffineTransform rotationByDegrees(double degrees);
  static AffineTransform rotationByRadians(double radians);

  const TransformStruct& transformStruct() const { return m_; }
  void setTransformStruct(const TransformStruct& s) { m_ = s; }

  void translateBy(double dx, double dy);
  void rotateByDegrees(double degrees);
  void rotateByRadians(double radians);
  void scaleBy(double s);
  void scaleBy(double sx, double sy);

  // this first, then `other`.
  void appendTransform(const AffineTransform& other);
  // `other` first, then this.
  void prependTransform(const AffineTransform& other);
  // Leaves a singular transform unchanged and answers false.
  bool invert();

  Point transformPoint(const Point& p) const;
  // Sizes are vectors: the translation does not apply.
  Size transformSize(const Size& s) const;
  // A copy of the path with every point mapped; line attributes are kept.
  BezierPath transformBezierPath(const BezierPath& path) const;

  bool isIdentity() const { return m_ == TransformStruct{}; }
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

private:
  TransformStruct m_;
};

}  // namespace platform
