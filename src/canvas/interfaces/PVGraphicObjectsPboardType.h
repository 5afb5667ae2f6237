#pragma once
// The program's own pasteboard type for graphics: copied graphics between
// documents, and graphics dragged by the copy tool within the program. The
// copy tool writes it here, below the commands that read it.

inline constexpr char PVGraphicObjectsPboardType[] = "PVGraphicObjectsPboardType";

// The keys of its dictionary. The clipboard holds the graphics' own
// dictionaries under the array key and the origin of the selection's box
// under the two position keys; a drag holds in-process tokens (never
// addresses) under the array key, the centre of the selection's total box
// under the position keys and its path box under the four box keys.
inline constexpr char PVPboardGraphicObjectsArrayKey[] = "PVPboardGraphicObjectsArrayKey";
inline constexpr char PVPboardXPositionKey[] = "PVPboardXPositionKey";
inline constexpr char PVPboardYPositionKey[] = "PVPboardYPositionKey";
inline constexpr char PVPboardBboxXKey[] = "PVPboardBboxXKey";
inline constexpr char PVPboardBboxYKey[] = "PVPboardBboxYKey";
inline constexpr char PVPboardBboxWidthKey[] = "PVPboardBboxWidthKey";
inline constexpr char PVPboardBboxHeightKey[] = "PVPboardBboxHeightKey";
