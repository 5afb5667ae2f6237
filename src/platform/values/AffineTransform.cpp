/*
 * Builds affine transforms and combines them by matrix product. The translate, rotate and scale
 * methods each make an elementary transform and prepend it, so the operation added last acts on a
 * point first. Inversion replaces the matrix in place, and points and sizes are mapped directly
 * from its entries.
 */
#include "platform/values/AffineTransform.h"

#include "platform/values/Angles.h"
#include "platform/values/BezierPath.h"

#include <cmath>

namespace platform {
namespace {

// Row-vector product: points go through `a` first, then `b`.
TransformStruct multiply(const TransformStruct& a, const TransformStruct& b)
{
  // Kept apart from both operands, so a transform can be appended or prepended to itself.
  TransformStruct r;
  r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
  r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
  r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
  r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
  r.tX = a.tX * b.m11 + a.tY * b.m21 + b.tX;
  r.tY = a.tX * b.m12 + a.tY * b.m22 + b.tY;
  return r;
}

TransformStruct rotationStruct(double s, double c)
{
  // Takes (1, 0) to (c, s): a quarter turn with s = 1, c = 0 gives (0, 1).
  return TransformStruct{c, s, -s, c, 0, 0};
}

}  // namespace

AffineTransform AffineTransform::translation(double dx, double dy)
{
  return AffineTransform(TransformStruct{1, 0, 0, 1, dx, dy});
}

AffineTransform AffineTransform::scaling(double sx, double sy)
{
  return AffineTransform(TransformStruct{sx, 0, 0, sy, 0, 0});
}

AffineTransform AffineTransform::rotationByDegrees(double degrees)
{
  double s = 0, c = 1;
  sinCosDegrees(degrees, s, c);
  return AffineTransform(rotationStruct(s, c));
}

AffineTransform AffineTransform::rotationByRadians(double radians)
{
  return AffineTransform(rotationStruct(std::sin(radians), std::cos(radians)));
}

void AffineTransform::translateBy(double dx, double dy)
{
  // The offset is measured in the existing coordinates: after scaling by 2, translating by (3, 0)
  // makes tX 6, and (1, 0) maps to (8, 0).
  prependTransform(translation(dx, dy));
}

void AffineTransform::rotateByDegrees(double degrees)
{
  prependTransform(rotationByDegrees(degrees));
}

void AffineTransform::rotateByRadians(double radians)
{
  prependTransform(rotationByRadians(radians));
}

void AffineTransform::scaleBy(double s)
{
  prependTransform(scaling(s, s));
}

void AffineTransform::scaleBy(double sx, double sy)
{
  prependTransform(scaling(sx, sy));
}

void AffineTransform::appendTransform(const AffineTransform& other)
{
  m_ = multiply(m_, other.m_);
}

void AffineTransform::prependTransform(const AffineTransform& other)
{
  m_ = multiply(other.m_, m_);
}

bool AffineTransform::invert()
{
  double det = m_.m11 * m_.m22 - m_.m12 * m_.m21;
  // Also turns away a determinant so small that its reciprocal overflows, not just an exact zero.
  if (det == 0 || !std::isfinite(det) || !std::isfinite(1.0 / det))
    return false;
  TransformStruct inv;
  inv.m11 = m_.m22 / det;
  inv.m12 = -m_.m12 / det;
  inv.m21 = -m_.m21 / det;
  inv.m22 = m_.m11 / det;
  // The offset that undoes the translation after the inverse matrix is applied. With scale 2 and
  // tX 6, det is 4 and this gives -12 / 4 = -3, so 8 maps back to 4 - 3 = 1.
  inv.tX = (m_.m21 * m_.tY - m_.m22 * m_.tX) / det;
  inv.tY = (m_.m12 * m_.tX - m_.m11 * m_.tY) / det;
  m_ = inv;
  return true;
}

Point AffineTransform::transformPoint(const Point& p) const
{
  return Point{m_.m11 * p.x + m_.m21 * p.y + m_.tX, m_.m12 * p.x + m_.m22 * p.y + m_.tY};
}

Size AffineTransform::transformSize(const Size& s) const
{
  return Size{m_.m11 * s.width + m_.m21 * s.height, m_.m12 * s.width + m_.m22 * s.height};
}

BezierPath AffineTransform::transformBezierPath(const BezierPath& path) const
{
  return path.transformed(*this);
}

}  // namespace platform
