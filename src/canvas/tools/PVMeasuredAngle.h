#pragma once
// The notification through which tools that measure an angle (the arc,
// fan, shear and transform tools) tell their option panels the angle they
// show. Its object is the canvas (as a PVActiveCanvas); the user info holds
// the angle in radians under "angle".

#include "platform/runtime/NotificationCenter.h"

class PVToolOwner;

inline constexpr char PVMeasuredAngleeChanged[] = "PVMeasuredAngleeChanged";
// A double, radians.
inline constexpr char PVMeasuredAngleKey[] = "angle";

// Posts `radians` with `owner` as object: the canvas when the owner is one.
void postMeasuredAngle(const PVToolOwner* owner, double radians,
                       platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());
