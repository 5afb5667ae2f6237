#pragma once
// The program's own pasteboard type for graphics and the keys of its
// dictionary. They live with the copy tool, which writes the drag variant.

#include "canvas/interfaces/PVGraphicObjectsPboardType.h"
