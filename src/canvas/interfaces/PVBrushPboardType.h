#pragma once
// The program's own pasteboard type for brushes dragged between its brush
// views and palettes, and the notifications of a change of current brush.
// A drag carries an in-process token of the brush, never its address: a
// brush is found only from a drag this process started, and only while
// it lives. Data from another program, a token of a freed brush or a
// property list without the keys gives no brush.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PVBrush;

namespace platform::gui {
class Pasteboard;
}

inline constexpr char PVBrushPboardType[] = "PVBrushPboardType";
// The brush's token (integer), the class of the view it came from
// ("PVBrushButton", "PVBrushLibrary" or "PVToolControlPalette") and
// whether the brush is a copy (boolean).
inline constexpr char PVPboardBrushKey[] = "PVPboardBrushKey";
inline constexpr char PVPboardBrushSenderClassKey[] = "PVPboardBrushSenderClassKey";
inline constexpr char PVPboardBrushIsCopyKey[] = "PVPboardBrushIsCopyKey";

// Object: the canvas (a `const PVActiveCanvas*`) whose context took
// another current brush, or whose brush settings a panel changed.
inline constexpr char PVCurrentBrushDidChange[] = "PVCurrentBrushDidChange";
inline constexpr char PVBrushUISettingsChanged[] = "PVBrushUISettingsChanged";
// Object: the brush sample palette's panel, which was ordered out.
inline constexpr char PVBrushSampleOrderedOut[] = "PVBrushSampleOrderedOut";

namespace PVBrushPboard {

struct Contents {
  std::int64_t token = 0;
  std::string senderClass;
  bool isCopy = false;
};

// Declares the type on a drag pasteboard and writes the brush's token.
bool write(platform::gui::Pasteboard& pasteboard, const std::shared_ptr<PVBrush>& brush, const std::string& senderClass,
           bool isCopy);
// The keys; nothing when the type is absent or a key is missing or of
// another kind.
std::optional<Contents> contents(const platform::gui::Pasteboard& pasteboard);
// The brush of a drag of this process, while it lives; else nothing.
std::shared_ptr<PVBrush> brush(const platform::gui::Pasteboard& pasteboard, const Contents& contents);

}  // namespace PVBrushPboard
