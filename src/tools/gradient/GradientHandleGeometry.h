#pragma once
// Where the gradient tool's handles lie and what a point on the canvas
// hits, as plain functions of the gradient line and the size of a screen
// pixel: the tool, its colour drops and the tests share them.
//
// The line runs from `start` along `delta` (end − start); a stop at t sits
// at start + t·delta. Lengths named in pixels are multiplied by the
// caller's pixel size (design units per screen pixel).

#include "platform/values/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace gradient_handles {

// Half the side of the box in which a press takes a handle.
inline constexpr double kHandleBoxPixels = 6;
// How far from the line a press still adds a stop, and beyond which a
// dragged stop shows the warning square.
inline constexpr double kLineReachPixels = 18;
// Beyond this a dragged stop is removed.
inline constexpr double kRemovalPixels = 54;
// The side of a drawn handle.
inline constexpr double kHandleSizePixels = 7;
// Stops added or dragged stay inside the ends' stops.
inline constexpr double kMinStopT = 0.05;
inline constexpr double kMaxStopT = 0.95;
// A dragged mix point stays this far inside its band.
inline constexpr double kMinMixFraction = 0.13;
inline constexpr double kMaxMixFraction = 0.87;
// Below these the line or a band has no direction to project on.
inline constexpr double kCoincidentDeltaSquared = 1e-12;
inline constexpr double kMinMixBand = 1e-9;

struct GradientLine {
  platform::Point start;
  platform::Point delta;
};

// A stop as the handles see it.
struct StopHandle {
  double t = 0;
  double equalMixFraction = 0.5;
};

platform::Point stopPosition(const GradientLine& line, double t);
// The mix point of stop i (i ≥ 1) between stop i−1 and stop i; stop 0 is
// taken at the start.
platform::Point mixPosition(const GradientLine& line, std::span<const StopHandle> stops, std::size_t i);

// Edges included.
bool inHandleBox(platform::Point p, platform::Point centre, double halfSide);

// The foot of `p` on the infinite line: its t and squared distance. None
// when start and end coincide.
struct Projection {
  double t = 0;
  double distanceSquared = 0;
};
std::optional<Projection> project(const GradientLine& line, platform::Point p);

// The line test: a point strictly within 18 px of the line and strictly
// between t −0.05 and 1.05 answers its t taken into [0.05, 0.95].
std::optional<double> lineHitT(const GradientLine& line, platform::Point p, double pixel);

// The first stop, from stop 0 on, whose handle box holds `p`; −1 for none.
std::int64_t stopHandleAt(const GradientLine& line, std::span<const StopHandle> stops, platform::Point p,
                          double pixel);

// What a press takes, tested in this order: the start handle, then for
// each stop i ≥ 1 its handle before its mix point.
struct HandleHit {
  enum Kind { None, Start, Stop, MixPoint };
  Kind kind = None;
  std::size_t index = 0;
};
HandleHit handleAt(const GradientLine& line, std::span<const StopHandle> stops, platform::Point p, double pixel);

// The fraction of the band from `lowerT` to `upperT` at the pointer's
// projection, kept within [0.13, 0.87]; none when the band or the line has
// no length.
std::optional<double> mixFractionAt(const GradientLine& line, platform::Point p, double lowerT, double upperT);

// The end stop's triangle of size `side` about the stop at `at`, pointing
// along the line (along +x when the line has no length).
std::array<platform::Point, 3> endTriangle(const GradientLine& line, platform::Point at, double side);

}  // namespace gradient_handles
