#pragma once
// The program's own pasteboard type for graphics: copied graphics between
// documents, and graphics dragged by the copy tool within the program.

inline constexpr char PVGraphicObjectsPboardType[] = "PVGraphicObjectsPboardType";
