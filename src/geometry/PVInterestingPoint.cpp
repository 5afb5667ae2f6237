/*
 * Centres the rectangle by stepping back half its size: point (10, 10) with size 4 starts at (8,
 * 8).
 */
#include "geometry/PVInterestingPoint.h"

PVInterestingPoint::PVInterestingPoint(platform::Point point, double size)
    : PVInterestingPoint(point, platform::Size{size, size})
{
}

PVInterestingPoint::PVInterestingPoint(platform::Point point, platform::Size size)
    : point_(point), rect_(point.x - size.width / 2, point.y - size.height / 2, size.width, size.height)
{
}
