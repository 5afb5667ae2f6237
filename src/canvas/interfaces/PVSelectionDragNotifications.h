#pragma once
// What the tools that move or scale the selection by dragging tell the
// panels while the drag runs (the transforms palette shows the box).

// Object: the owning canvas (a `const PVActiveCanvas*`); user info
// "PVTransformedSelectionRect": where the selection's box would be now
// (platform::Rect).
inline constexpr char PVSelectionScaledOrMovedByDrag[] = "PVSelectionScaledOrMovedByDrag";
inline constexpr char PVTransformedSelectionRectKey[] = "PVTransformedSelectionRect";
