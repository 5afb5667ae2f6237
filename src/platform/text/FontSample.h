#pragma once
// Samples of faces for the font menus: a text drawn in the face on a clear
// background, kept as PNG bytes (grey with alpha) until a menu shows it.
// Samples are drawn at twice their size in points so they stay sharp on
// screens of one and two pixels a point.

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr double kFontSamplePixelsPerPoint = 2;
// The largest sample kept, in pixels; a larger one is cut to it when drawn
// and refused when read.
inline constexpr int kMaxFontSamplePixelsWide = 2048;
inline constexpr int kMaxFontSamplePixelsHigh = 256;

// `text` drawn in black in the face of that PostScript name at `size`
// points, at (0, 0); the image is as large as `measuredText` measures in
// that font (100 × 20 points when a measure is not positive), and the face
// is the system font when none has that name. Its device pixel ratio is
// kFontSamplePixelsPerPoint.
QImage drawFontSample(std::string_view postScriptName, std::string_view text, std::string_view measuredText,
                      double size);

// The sample as a grey-with-alpha PNG; empty when it cannot be encoded.
std::vector<std::uint8_t> encodeFontSamplePNG(const QImage& sample);
// The sample of PNG bytes, its device pixel ratio set; nothing when the
// bytes are not a PNG that decodes, or its header claims more than the
// largest sample (checked before any pixel is decoded).
std::optional<QImage> decodeFontSamplePNG(std::span<const std::uint8_t> png);

}  // namespace platform
