#pragma once
// The program's own pasteboard type for a gradient fill dragged between
// colour wells, swatches and the canvas, within this process only.
//
// The dictionary holds an in-process token of the fill under
// "PVPboardGradientKey", never its address: data from another program could
// carry any number, and a fill freed during the drag would leave one that
// points nowhere. A token resolves only on the data of a drag this process
// started, and only while the fill lives; receivers copy the fill and never
// keep the dragged one.

#include "platform/gui/transfer/Pasteboard.h"

#include <cstdint>
#include <memory>
#include <optional>

class PVGradientFill;

inline constexpr char PVGradientPboardType[] = "PVGradientPboardType";
inline constexpr char PVPboardGradientKey[] = "PVPboardGradientKey";
// The swatch the dragged gradient came from, for the special-fill strip.
inline constexpr char PVPreviousSwatchIndex[] = "PVPreviousSwatchIndex";

class PVGradientPboard {
public:
  PVGradientPboard() = delete;

  // Declares the gradient type alone on `pasteboard` and writes the fill's
  // token (and the swatch index when given). False when it cannot be written.
  static bool writeGradient(platform::gui::Pasteboard& pasteboard, const std::shared_ptr<PVGradientFill>& fill,
                            std::optional<std::int64_t> previousSwatchIndex = std::nullopt);
  // The dragged fill: nothing for data of another process, a malformed
  // dictionary, or a fill that is gone.
  static std::shared_ptr<PVGradientFill> readGradient(const platform::gui::Pasteboard& pasteboard);
  static std::optional<std::int64_t> previousSwatchIndex(const platform::gui::Pasteboard& pasteboard);
};
