#pragma once
// Angles in degrees as the drawing code and its files use them.

namespace platform {

// Sine and cosine of an angle in degrees, exact (0, 1, -1) at quarter turns
// so that rotated and arc geometry keeps whole coordinates instead of
// picking up 6e-17 residues that end up in stored files.
void sinCosDegrees(double degrees, double& sine, double& cosine);

}  // namespace platform
