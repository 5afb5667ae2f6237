#pragma once
// The angle constraint of the tools that measure an angle (arc, fan,
// shear): an angle goes to the nearest whole multiple of the step.

// `angle` to the nearest multiple of `step`, halves to the even multiple;
// unchanged for a step that is not positive or not finite. Degrees or
// radians alike, both in the same unit: a quotient within 1e-9 of a half
// counts as the half, so that 37.5° at 15° goes to 30° in radians too,
// where the conversion leaves the quotient a hair above 2.5.
double roundAngleToStep(double angle, double step);
