#pragma once
// The fonts the text tests rely on, registered from their files so that they
// are present whatever the machine's font configuration (scripts/setup
// installs them).

#include <string>

namespace testfonts {

inline constexpr char kSans[] = "DejaVu Sans";    // Book, Bold, Oblique, Bold Oblique
inline constexpr char kSerif[] = "DejaVu Serif";  // Book

// Registers the files once per process; fails the calling test when a file
// is missing.
void registerTestFonts();

}  // namespace testfonts
