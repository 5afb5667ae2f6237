#pragma once
// The system brush libraries the program ships ("Pell Brushes" among its
// resources), written from the program's own brushes: the tool in
// brushwriter/ runs this once and the files it makes are checked in.
// Needs the brush tools and a stroke image generator installed, so that
// every file stores its sample stroke.

#include "platform/runtime/Result.h"

#include <string>

// Writes the libraries into `folder` (made when missing), replacing brush
// files of the same names.
platform::Result<void> writeSystemBrushLibraries(const std::string& folder);
