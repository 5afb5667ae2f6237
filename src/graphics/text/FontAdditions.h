#pragma once
// What the text tools add to fonts.

#include "platform/text/Font.h"

// The font new text starts in: the installed font named "Times" at 36
// points, or the system font at 36 points when there is none. Only an
// installed font of that very name counts, not a look-alike substitute.
platform::Font initialFont();
