#pragma once
// What the gradient tool and its option panel tell each other. The panel
// shows the gradient the tool edits (the tool context's
// gradientToolGradientFill) and posts the user's choices, with the canvas
// as object; the tool applies them. The tool posts PVGradientFillChanged
// (no user info) when the edited gradient changed under the panel.

inline constexpr char PVGradientTypeChanged[] = "PVGradientTypeChanged";
// A std::int64_t: 0 axial, 1 radial.
inline constexpr char PVGradientTypeNumberKey[] = "GradientTypeNumber";
inline constexpr char PVGradientAngleChanged[] = "PVGradientAngleChanged";
// A double, radians counter-clockwise from +x.
inline constexpr char PVGradientAngleNumberKey[] = "GradientAngleNumber";
inline constexpr char PVGradientColorChanged[] = "PVGradientColorChanged";
// A std::int64_t, the stop's index, and a platform::Color.
inline constexpr char PVGradientColorNumberKey[] = "GradientColorNumber";
inline constexpr char PVGradientColorNewColorKey[] = "GradientColorNewColor";
inline constexpr char PVGradientFillChanged[] = "PVGradientFillChanged";
// What the tool queues to itself (object: the tool) while the panel's
// angle or a stop's colour changes, posted when the run loop idles: the
// whole run then becomes one step.
inline constexpr char PVGradientAngleFinishedChanging[] = "PVGradientAngleFinishedChanging";
inline constexpr char PVGradientColorFinishedChanging[] = "PVGradientColorFinishedChanging";
